#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/ContentHash.h"
#include "platform/app/ReplayFile.h"

using namespace kb;

namespace {

std::filesystem::path tempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("kb_replay_" + std::to_string(::getpid())) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeAll(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

InputFrame holding(std::vector<std::uint16_t> keys) {
  InputFrame f;
  f.held = std::move(keys);
  f.ramps = {0.0f, 0.5f};
  return f;
}

ReplayHeader sampleHeader() {
  ReplayHeader h;
  h.game = gameVersionText();
  h.contentHash = "00112233aabbccdd";
  h.seed = 99;
  h.level = 3;
  h.fighter = "Rika";
  h.store = "{\"ints\": {\"Diamond\": 5}}\n";
  h.script = "1 key down left\n";
  return h;
}

// Frames 1..n: the held key changes every 7th frame, the frame time at frame 50.
std::string writeSample(const std::filesystem::path& path, int frames, bool finish) {
  {
    std::string error;
    auto w = ReplayWriter::create(path.string(), sampleHeader(), error);
    EXPECT_TRUE(w) << error;
    for (int f = 1; f <= frames; ++f) {
      w->addFrame(f, f < 50 ? 16'666'666 : 33'333'333, holding({static_cast<std::uint16_t>(10 + f / 7)}));
      if (f % 60 == 0) w->addDigest(f, 0x1234'0000'0000'0000ull + static_cast<std::uint64_t>(f));
    }
    if (finish) w->finish(ReplayEnd{frames, "won level 3"});
  }
  return readAll(path);
}

}  // namespace

// What goes in comes back: header, every frame's time and input, digests, the end.
TEST(ReplayFile, WrittenFramesReadBack) {
  const auto path = tempDir("roundtrip") / "a.kbr";
  const std::string bytes = writeSample(path, 500, true);
  ReplayData d;
  std::string error;
  ASSERT_TRUE(ReplayReader::read(path.string(), d, error)) << error;
  EXPECT_EQ(d.header.seed, 99u);
  EXPECT_EQ(d.header.level, 3);
  EXPECT_EQ(d.header.fighter, "Rika");
  EXPECT_EQ(d.header.store, sampleHeader().store);
  EXPECT_EQ(d.header.script, sampleHeader().script);
  EXPECT_EQ(d.frameCount, 500);
  ASSERT_TRUE(d.end);
  EXPECT_EQ(d.end->outcome, "won level 3");
  EXPECT_EQ(d.cutBytes, 0u);
  ASSERT_EQ(d.digests.size(), 8u);
  EXPECT_EQ(d.digests[7].frame, 480);
  EXPECT_EQ(d.digests[7].hash, 0x1234'0000'0000'01e0ull);
  std::int64_t frame = 0;
  for (const ReplayFrames& run : d.frames) {
    for (std::int64_t i = 0; i < run.count; ++i) {
      ++frame;
      ASSERT_LT(run.input, d.inputs.size());
      EXPECT_EQ(run.dtNs, frame < 50 ? 16'666'666 : 33'333'333) << frame;
      ASSERT_EQ(d.inputs[run.input].held.size(), 1u);
      EXPECT_EQ(d.inputs[run.input].held[0], 10 + frame / 7) << frame;
    }
  }
  EXPECT_EQ(frame, 500);
  // Run-length coding: far fewer input records than frames, and a few bytes a frame.
  EXPECT_LT(d.inputs.size(), 100u);
  EXPECT_LT(bytes.size(), 3000u);
}

// A recording killed mid-block keeps every whole block; a file cut anywhere reads or is refused
// with a reason, and never reads past its end.
TEST(ReplayFile, CutFilesKeepTheirWholeBlocks) {
  const auto dir = tempDir("cut");
  const std::string whole = writeSample(dir / "a.kbr", 500, false);
  ReplayData d;
  std::string error;
  ASSERT_TRUE(ReplayReader::parse(whole, d, error)) << error;
  EXPECT_FALSE(d.end);
  EXPECT_EQ(d.frameCount, 500);  // the writer's destructor flushed the last frames
  const std::size_t headerEnd = whole.find('\n', whole.find('\n') + 1) + 1;
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    ReplayData part;
    std::string why;
    const bool ok = ReplayReader::parse(std::string_view(whole).substr(0, cut), part, why);
    if (cut < headerEnd) {
      EXPECT_FALSE(ok) << cut;
      EXPECT_FALSE(why.empty());
    } else {
      ASSERT_TRUE(ok) << cut << ": " << why;
      EXPECT_EQ(part.frameCount % ReplayWriter::kFlushFrames == 0 || part.frameCount == 500, true) << cut;
      EXPECT_LE(part.frameCount, 500);
    }
  }
}

TEST(ReplayFile, DamagedFilesAreRefusedWithAReason) {
  const auto dir = tempDir("damaged");
  const std::string good = writeSample(dir / "a.kbr", 200, true);
  const std::size_t body = good.find('\n', good.find('\n') + 1) + 1;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  std::string flipped = good;
  flipped[body + 5] = static_cast<char>(7);  // the first block's frame number
  std::string header = good;
  header[good.find("\"seed\"") + 1] = 'x';
  // A float where a whole number belongs, too large for one: refused, not converted.
  std::string floatLevel = good;
  floatLevel.replace(good.find("\"level\":3"), 9, "\"level\":7e38");
  const Case cases[] = {
      {"empty", "", "not a replay file"},
      {"another format", "KERBSIDE-REPLAY 2\n{}\n", "replay format '2'"},
      {"no header end", "KERBSIDE-REPLAY 1\n{", "ends inside its header"},
      {"header not JSON", "KERBSIDE-REPLAY 1\n[1,2\n", "not a JSON object"},
      {"header field missing", "KERBSIDE-REPLAY 1\n{\"game\":\"x\"}\n", "lacks a field"},
      {"header field renamed", header, "lacks a field"},
      {"a float too large for a level", floatLevel, "out of range"},
      {"a block out of order", flipped, "does not follow"},
      {"garbage after the header", good.substr(0, body) + "\x01\x02\x03\x04\x05\x06", "garbage at byte"},
      {"bytes after the end", good + good.substr(body, 10), "after the closing block"},
  };
  for (const Case& c : cases) {
    ReplayData d;
    std::string error;
    EXPECT_FALSE(ReplayReader::parse(c.bytes, d, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  // A huge file is refused by its size, before it is read.
  const auto huge = dir / "huge.kbr";
  writeAll(huge, "KERBSIDE-REPLAY 1\n");
  std::filesystem::resize_file(huge, ReplayReader::kMaxFileBytes + 1);
  ReplayData d;
  std::string error;
  EXPECT_FALSE(ReplayReader::read(huge.string(), d, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

// The content hash follows what affects play: a template or scene, not a picture or a sound.
TEST(ReplayFile, ContentHashFollowsPlayContentOnly) {
  const auto root = tempDir("content");
  std::filesystem::create_directories(root / "templates");
  std::filesystem::create_directories(root / "sounds");
  std::filesystem::create_directories(root / "pictures");
  writeAll(root / "templates" / "A.json", "{\"a\": 1}");
  writeAll(root / "sounds" / "hit.ogg", "OggS");
  writeAll(root / "pictures" / "sky.png", "PNG");
  const std::string before = contentHashText(root);
  EXPECT_EQ(before.size(), 16u);
  EXPECT_EQ(contentHashText(root), before);
  writeAll(root / "sounds" / "hit.ogg", "OggS louder");
  writeAll(root / "pictures" / "sky.png", "PNG bluer");
  EXPECT_EQ(contentHashText(root), before);
  writeAll(root / "templates" / "A.json", "{\"a\": 2}");
  EXPECT_NE(contentHashText(root), before);
  writeAll(root / "templates" / "A.json", "{\"a\": 1}");
  EXPECT_EQ(contentHashText(root), before);
  // A file moved to another name is other content, even with the same bytes.
  std::filesystem::rename(root / "templates" / "A.json", root / "templates" / "B.json");
  EXPECT_NE(contentHashText(root), before);
}
