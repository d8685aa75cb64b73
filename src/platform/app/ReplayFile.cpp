/*
 * Writes and reads recordings of a run: a magic line, a one-line JSON header, then length-prefixed
 * blocks, the last of which may be a closing one. ReplayWriter packs frames, digests and marks
 * into a block in memory and flushes it by frame count or age; finish adds the closing block.
 * ReplayReader::parse walks the blocks in order and rebuilds runs of frames in a ReplayData. A
 * block depends on earlier ones just for its first frame number, so a recording broken off midway
 * can be read up to its last whole block.
 */
#include "platform/app/ReplayFile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/app/Runner.h"
#include "platform/core/GameClock.h"
#include "platform/input/ByteCodec.h"

#ifndef KB_GAME_VERSION
// Used when the build does not define a version.
#define KB_GAME_VERSION "0"
#endif

namespace kb {

namespace {

// The trailing space matters: the format number follows directly, up to the end of the line.
constexpr std::string_view kMagic = "KERBSIDE-REPLAY ";
// Record tags inside a block. They are stored in files, so changing a value makes existing
// recordings unreadable.
constexpr std::uint8_t kInput = 1, kDt = 2, kRepeat = 3, kDigest = 4, kMark = 5;
// Tags in front of whole blocks: frames and the closing block.
constexpr char kBlock = 'B', kEnd = 'E';

// A steady clock, so that setting the system time does not disturb the age at which blocks are
// flushed.
std::int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string gameVersionText() { return std::string("kerbside ") + KB_GAME_VERSION; }

// [SECTION] header

std::string ReplayHeader::toJson() const {
  // Dumped without indentation, so line breaks inside strings come out escaped and the header
  // stays on one line. splitHead relies on that: it ends the header at the next newline.
  nlohmann::ordered_json j;
  j["game"] = game;
  j["content"] = contentHash;
  j["seed"] = seed;
  j["variant"] = variant;
  j["level"] = level;
  j["scene"] = scene;
  j["buildIndex"] = buildIndex;
  j["fighter"] = fighter;
  j["players"] = players;
  j["bot"] = bot;
  j["touch"] = touch;
  j["headless"] = headless;
  j["window"] = {windowWidth, windowHeight};
  j["digestEvery"] = digestEvery;
  j["store"] = store;
  j["script"] = script;
  // Text from a store or a script file need not be UTF-8: keep its bytes rather than fail.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Fields are stored as they pass, so after a failure the header may be partly filled. Fields it
// does not know are ignored.
bool ReplayHeader::fromJson(std::string_view text, std::string& error) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "the header is not a JSON object";
    return false;
  }
  // Every field is checked for its kind before it is read: a number of the wrong kind (a float for
  // an int) must not reach a conversion that cannot hold it.
  const auto str = [&](const char* name, std::string& out) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  const auto whole = [&](const nlohmann::json& v, std::int64_t lo, std::int64_t hi, int& out) {
    if (!v.is_number_integer()) return false;
    // Compared while still unsigned: 18446744073709551615 would turn into -1 as a signed number
    // and pass for a variant, whose lower bound is -1. This needs `hi` to be non-negative, as it
    // is in the calls below.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) return false;
    const std::int64_t n = v.get<std::int64_t>();
    if (n < lo || n > hi) return false;
    out = static_cast<int>(n);
    return true;
  };
  const auto integer = [&](const char* name, std::int64_t lo, std::int64_t hi, int& out) {
    auto it = j.find(name);
    return it != j.end() && whole(*it, lo, hi, out);
  };
  const auto flag = [&](const char* name, bool& out) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
  };
  const auto window = j.find("window");
  const auto seedIt = j.find("seed");
  // The chain stops at the first failure, so the window is known to be an array of two before its
  // elements are read.
  const bool ok =
      str("game", game) && str("content", contentHash) && seedIt != j.end() && seedIt->is_number_unsigned() &&
      integer("variant", -1, 1000, variant) && integer("level", 0, 1'000'000, level) && str("scene", scene) &&
      integer("buildIndex", -1, 1'000'000, buildIndex) && str("fighter", fighter) &&
      integer("players", 1, 1, players) && flag("bot", bot) && flag("touch", touch) &&
      flag("headless", headless) && window != j.end() && window->is_array() && window->size() == 2 &&
      whole((*window)[0], 0, 7680, windowWidth) && whole((*window)[1], 0, 7680, windowHeight) &&
      integer("digestEvery", 1, 1'000'000, digestEvery) && str("store", store) && str("script", script);
  if (!ok) {
    error = "the header lacks a field, or has one of the wrong kind or out of range";
    return false;
  }
  // Kept apart from the other integers because a seed may use the full 64 bits, which `whole`
  // cannot return.
  seed = seedIt->get<std::uint64_t>();
  return true;
}

// [SECTION] writer

ReplayWriter::~ReplayWriter() {
  // The file is still open here if finish was not called or create failed. Pending frames are
  // written but no closing block, so a reader sees the recording as unfinished.
  if (m_file) {
    flush();
    std::fclose(m_file);
  }
}

std::unique_ptr<ReplayWriter> ReplayWriter::create(const std::string& path, const ReplayHeader& header,
                                                   std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write replay file '" + path + "'";
    return nullptr;
  }
  std::unique_ptr<ReplayWriter> w(new ReplayWriter());
  // Handed over before the header is written, so that on a failed write the destructor closes the
  // file.
  w->m_file = f;
  w->m_path = path;
  const std::string head =
      std::string(kMagic) + std::to_string(ReplayHeader::kFormat) + "\n" + header.toJson() + "\n";
  if (std::fwrite(head.data(), 1, head.size(), f) != head.size() || std::fflush(f) != 0) {
    error = "cannot write replay file '" + path + "'";
    return nullptr;
  }
  return w;
}

// Forgets the previous frame time and input, because parseBlock starts a block without either. The
// block opens with the number of the frame it expects next.
void ReplayWriter::beginBlock() {
  m_block.clear();
  putVarint(m_block, static_cast<std::uint64_t>(m_lastFrame + 1));
  m_lastDt = -1;
  m_lastInput.clear();
  m_repeat = 0;
  m_blockFrames = 0;
  m_blockStartNs = steadyNs();
}

// Writes the pending repeat count. It has to run before another record goes in; otherwise the
// repeated frames would be read back after that record, with the wrong time or input.
void ReplayWriter::closeRun() {
  if (m_repeat == 0) return;
  m_block.push_back(static_cast<char>(kRepeat));
  putVarint(m_block, m_repeat);
  m_repeat = 0;
}

// Frames must come in sequence; one that does not directly follow the last is dropped. Four frames
// of equal length, the first three with the same input and the fourth with a new one, become:
// time, input, repeat 2, input.
void ReplayWriter::addFrame(std::int64_t frame, std::int64_t dtNs, const InputFrame& input) {
  if (!m_file || frame != m_lastFrame + 1) return;
  // A digest or mark may have opened the block already, so an empty frame count alone does not
  // mean a new block is needed.
  if (m_blockFrames == 0 && m_block.empty()) beginBlock();
  m_scratch.clear();
  input.encode(m_scratch);
  // The first frame of a block writes both its time and its input, whatever the block before ended
  // with.
  const bool fresh = m_blockFrames == 0;
  if (fresh || dtNs != m_lastDt) {
    closeRun();
    m_block.push_back(static_cast<char>(kDt));
    putVarint(m_block, static_cast<std::uint64_t>(std::max<std::int64_t>(dtNs, 0)));
    m_lastDt = dtNs;
  }
  if (fresh || m_scratch != m_lastInput) {
    closeRun();
    m_block.push_back(static_cast<char>(kInput));
    putText(m_block, m_scratch);
    // Swapping reuses both buffers; the old text left in m_scratch is cleared on the next call.
    m_lastInput.swap(m_scratch);
  } else {
    ++m_repeat;  // the input before, again (at the frame time in force)
  }
  m_lastFrame = frame;
  ++m_blockFrames;
  // The two limits bound how much play is lost if the process is killed.
  if (m_blockFrames >= kFlushFrames || steadyNs() - m_blockStartNs >= toNanos(kFlushSeconds)) flush();
}

void ReplayWriter::addDigest(std::int64_t frame, std::uint64_t hash) {
  if (!m_file) return;
  if (m_block.empty()) beginBlock();
  // The repeats go first, so that the reader has counted up to this frame when it meets the
  // digest; it refuses a digest for a frame it has not reached.
  closeRun();
  m_block.push_back(static_cast<char>(kDigest));
  putVarint(m_block, static_cast<std::uint64_t>(frame));
  putU64(m_block, hash);
}

void ReplayWriter::addMark(const ReplayMark& mark) {
  if (!m_file) return;
  if (m_block.empty()) beginBlock();
  closeRun();
  m_block.push_back(static_cast<char>(kMark));
  putVarint(m_block, static_cast<std::uint64_t>(mark.frame));
  m_block.push_back(static_cast<char>(mark.kind));
  // A negative level is stored as 0, since a varint here holds unsigned values.
  putVarint(m_block, static_cast<std::uint64_t>(std::max(mark.level, 0)));
}

// A block is one tag byte, a four-byte length and the payload. It is flushed at once so that it
// outlives a crash of the process. A failure is remembered in m_failed and does not stop the
// recording.
void ReplayWriter::writeBlock(char tag, const std::string& payload) {
  std::string out;
  out.push_back(tag);
  putU32(out, static_cast<std::uint32_t>(payload.size()));
  out += payload;
  if (std::fwrite(out.data(), 1, out.size(), m_file) != out.size() || std::fflush(m_file) != 0)
    m_failed = true;
}

// Leaves m_block empty, which is the sign for the next frame, digest or mark to begin a new block.
void ReplayWriter::flush() {
  if (!m_file || m_block.empty()) return;
  closeRun();
  writeBlock(kBlock, m_block);
  m_block.clear();
  m_blockFrames = 0;
}

std::string ReplayWriter::closingBlock(const ReplayEnd& end) {
  nlohmann::ordered_json j;
  j["frames"] = end.frames;
  j["outcome"] = end.outcome;
  // Left out when zero; the reader treats it as optional.
  if (end.watchFrom > 0) j["watchFrom"] = end.watchFrom;
  const std::string payload = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string out;
  out.push_back(kEnd);
  putU32(out, static_cast<std::uint32_t>(payload.size()));
  return out + payload;
}

void ReplayWriter::finish(const ReplayEnd& end) {
  if (!m_file) return;
  // The pending frames must precede the closing block, because the reader compares its frame count
  // with the frames read so far and refuses anything after it.
  flush();
  const std::string block = closingBlock(end);
  if (std::fwrite(block.data(), 1, block.size(), m_file) != block.size()) m_failed = true;
  // Closing can fail too, as buffered bytes may be written only now. With m_file null afterwards,
  // later calls and the destructor do nothing.
  if (std::fclose(m_file) != 0) m_failed = true;
  m_file = nullptr;
}

// [SECTION] reader

namespace {

// Decodes one block and appends to `out`. `fileOffset` is where the payload starts in the file, so
// recorded offsets and error texts count from the start of the file. On failure `out` keeps what
// was decoded before.
bool parseBlock(std::string_view payload, std::uint64_t fileOffset, ReplayData& out, std::string& error) {
  ByteReader r(payload);
  const std::uint64_t first = r.varint();
  // Blocks must join without a gap or overlap: after 300 frames the next block has to open with
  // 301.
  if (!r.ok || first != static_cast<std::uint64_t>(out.frameCount + 1)) {
    error = "a block does not follow the one before (frame " + std::to_string(first) + ")";
    return false;
  }
  std::int64_t dt = -1;
  bool haveInput = false;
  // Appends n frames with the time and input in force, lengthening the last run if both are
  // unchanged. An input followed by repeat 2 thus becomes a single run of 3. It needs at least one
  // stored input, which the callers ensure.
  const auto addFrames = [&](std::int64_t n) {
    if (out.frameCount + n > kMaxRunFrames) return false;
    ReplayFrames* back = out.frames.empty() ? nullptr : &out.frames.back();
    const auto input = static_cast<std::uint32_t>(out.inputs.size() - 1);
    if (back && back->dtNs == dt && back->input == input) {
      back->count += n;
    } else {
      out.frames.push_back(ReplayFrames{n, dt, input});
    }
    out.frameCount += n;
    return true;
  };
  while (!r.atEnd()) {
    const std::size_t at = r.offset();
    const std::uint8_t tag = r.byte();
    if (tag == kDt) {
      const std::uint64_t v = r.varint();
      // Ten seconds is the longest frame time accepted; the limit also makes the signed conversion
      // below lossless.
      if (!r.ok || v > 10ull * kNanosPerSecond) {
        error = "a frame time out of range";
        return false;
      }
      dt = static_cast<std::int64_t>(v);
    } else if (tag == kInput) {
      const std::uint64_t len = r.varint();
      const std::size_t start = r.offset();
      const std::string_view bytes = r.take(len);
      // dt is still -1 until the block's first time record, so an input before it is refused.
      if (!r.ok || dt < 0) {
        error = r.ok ? "an input before its frame time" : "an input record is cut short";
        return false;
      }
      InputFrame frame;
      std::string why;
      if (!frame.decode(bytes, why)) {
        error = "frame " + std::to_string(out.frameCount + 1) + ": " + why;
        return false;
      }
      // Stored before addFrames, which refers to the newest input by its index.
      out.inputs.push_back(std::move(frame));
      out.inputOffsets.push_back(fileOffset + start);
      haveInput = true;
      if (!addFrames(1)) {
        error = "more frames than a run can have";
        return false;
      }
    } else if (tag == kRepeat) {
      const std::uint64_t n = r.varint();
      // A repeat needs an input from this same block. The count is bounded before it becomes
      // signed, so adding it to the frame count cannot go negative.
      if (!r.ok || !haveInput || n == 0 || n > static_cast<std::uint64_t>(kMaxRunFrames)) {
        error = "a run of frames out of range";
        return false;
      }
      if (!addFrames(static_cast<std::int64_t>(n))) {
        error = "more frames than a run can have";
        return false;
      }
    } else if (tag == kDigest) {
      const std::uint64_t frame = r.varint();
      const std::uint64_t hash = r.u64();
      const std::int64_t last = out.digests.empty() ? 0 : out.digests.back().frame;
      // Digests must rise strictly, one per frame at most, and refer to frames already read.
      if (!r.ok || frame == 0 || frame > static_cast<std::uint64_t>(out.frameCount) ||
          static_cast<std::int64_t>(frame) <= last) {
        error = "a digest out of order";
        return false;
      }
      out.digests.push_back(ReplayDigest{static_cast<std::int64_t>(frame), hash});
    } else if (tag == kMark) {
      const std::uint64_t frame = r.varint();
      const std::uint8_t kind = r.byte();
      const std::uint64_t level = r.varint();
      const std::int64_t last = out.marks.empty() ? 0 : out.marks.back().frame;
      // Unlike digests, several marks may share a frame, for example a level's end and the next
      // one's start.
      if (!r.ok || frame == 0 || frame > static_cast<std::uint64_t>(out.frameCount) ||
          static_cast<std::int64_t>(frame) < last || kind < ReplayMark::LevelStart ||
          kind > ReplayMark::LevelLost || level > 1'000'000) {
        error = "a level mark out of range";
        return false;
      }
      out.marks.push_back(ReplayMark{static_cast<std::int64_t>(frame), static_cast<ReplayMark::Kind>(kind),
                                     static_cast<int>(level)});
    } else {
      error = "an unknown record at byte " + std::to_string(fileOffset + at);
      return false;
    }
  }
  if (!r.ok) {
    error = "a block is cut short";
    return false;
  }
  return true;
}

// Splits off the magic line and the header, and gives the position of the first block. `bytes` may
// be just the beginning of a file, as readHeader passes it.
bool splitHead(std::string_view bytes, std::string_view& headerText, std::size_t& bodyAt,
               std::string& error) {
  if (bytes.substr(0, kMagic.size()) != kMagic) {
    error = "not a replay file";
    return false;
  }
  const std::size_t eol = bytes.find('\n');
  // The first line is short, so a newline beyond position 32 means some other kind of file.
  if (eol == std::string_view::npos || eol > 32) {
    error = "not a replay file";
    return false;
  }
  const std::string_view version = bytes.substr(kMagic.size(), eol - kMagic.size());
  if (version != std::to_string(ReplayHeader::kFormat)) {
    error = "replay format '" + std::string(version.substr(0, 12)) + "'; this game reads format " +
            std::to_string(ReplayHeader::kFormat);
    return false;
  }
  const std::size_t eoh = bytes.find('\n', eol + 1);
  if (eoh == std::string_view::npos) {
    // With no newline found, the amount of data tells an overlong header from a file that stops
    // early.
    error = bytes.size() - eol > ReplayReader::kMaxHeaderBytes ? "the header is too long"
                                                               : "the file ends inside its header";
    return false;
  }
  if (eoh - eol > ReplayReader::kMaxHeaderBytes) {
    error = "the header is too long";
    return false;
  }
  headerText = bytes.substr(eol + 1, eoh - eol - 1);
  bodyAt = eoh + 1;
  return true;
}

// Reads at most `limit` bytes. With `allowLonger` a bigger file is cut to its beginning; without
// it the file is refused before anything is read.
bool readFile(const std::string& path, std::uint64_t limit, std::string& bytes, std::string& error,
              bool allowLonger) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = std::filesystem::exists(path, ec) ? "not a regular file" : "no such file";
    return false;
  }
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot read it";
    return false;
  }
  if (size > limit && !allowLonger) {
    error =
        "too large (" + std::to_string(size >> 20) + " MiB; at most " + std::to_string(limit >> 20) + " MiB)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read it";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(std::min(size, limit)));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Cut to what was really read, in case the file shrank or the read failed partway.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

}  // namespace

// Starts from an empty ReplayData. A recording cut off inside a block still succeeds, with
// cutBytes set and `end` empty; damage inside a whole block fails.
bool ReplayReader::parse(std::string_view bytes, ReplayData& out, std::string& error) {
  out = ReplayData{};
  std::string_view headerText;
  std::size_t at = 0;
  if (!splitHead(bytes, headerText, at, error)) return false;
  if (!out.header.fromJson(headerText, error)) return false;
  while (at < bytes.size()) {
    const char tag = bytes[at];
    if (tag != kBlock && tag != kEnd) {
      error = "garbage at byte " + std::to_string(at);
      return false;
    }
    // Checked at the top of the loop, so a second closing block is refused as well as a frame
    // block after the first.
    if (out.end) {
      error = "bytes after the closing block";
      return false;
    }
    ByteReader lenReader(bytes.substr(at + 1, 4));
    const std::uint32_t len = lenReader.u32();
    // Five bytes are the tag and the length. If the length could be read they are present, so the
    // subtraction does not wrap.
    if (!lenReader.ok || bytes.size() - at - 5 < len) {
      // A block the recording was killed while writing: everything before it stands.
      out.cutBytes = bytes.size() - at;
      break;
    }
    const std::string_view payload = bytes.substr(at + 5, len);
    if (tag == kBlock) {
      if (!parseBlock(payload, at + 5, out, error)) return false;
    } else {
      const nlohmann::json j = nlohmann::json::parse(payload, nullptr, false);
      ReplayEnd end;
      if (j.is_discarded() || !j.is_object() || !j.contains("frames") || !j["frames"].is_number_integer() ||
          !j.contains("outcome") || !j["outcome"].is_string()) {
        error = "a damaged closing block";
        return false;
      }
      end.frames = j["frames"].get<std::int64_t>();
      end.outcome = j["outcome"].get<std::string>();
      // Optional, and clamped to the frames present, so it cannot point past the end of the
      // recording.
      if (j.contains("watchFrom") && j["watchFrom"].is_number_integer())
        end.watchFrom = std::clamp<std::int64_t>(j["watchFrom"].get<std::int64_t>(), 0, out.frameCount);
      if (end.frames != out.frameCount) {
        error = "the closing block counts " + std::to_string(end.frames) + " frames, the blocks hold " +
                std::to_string(out.frameCount);
        return false;
      }
      out.end = std::move(end);
    }
    at += 5 + len;
  }
  return true;
}

bool ReplayReader::read(const std::string& path, ReplayData& out, std::string& error) {
  std::string bytes;
  if (!readFile(path, kMaxFileBytes, bytes, error, false)) return false;
  return parse(bytes, out, error);
}

// Reads just the beginning of the file, so its blocks are not checked. The 64 extra bytes leave
// room for the first line, so a header of the greatest permitted length still fits with its
// newline.
bool ReplayReader::readHeader(const std::string& path, ReplayHeader& out, std::string& error) {
  std::string bytes;
  if (!readFile(path, kMaxHeaderBytes + 64, bytes, error, true)) return false;
  std::string_view headerText;
  std::size_t at = 0;
  if (!splitHead(bytes, headerText, at, error)) return false;
  return out.fromJson(headerText, error);
}

}  // namespace kb
