#pragma once
// The replay file: what a run was started with, then its input frame by frame, and the digest hashes
// the run's trace made every 60th frame, so anyone can re-run it and check it (docs/REPLAYS.md).
//
//   KERBSIDE-REPLAY 1\n            the magic line and the format version
//   {header JSON}\n                game version, content hash, seed, start, fighter, settings, script
//   B <u32 length> <block>         blocks of frames and digests, each written and flushed whole
//   ...
//   E <u32 length> <end JSON>      the closing block: frame count and the run's outcome
//
// A file whose run was killed has no closing block; every whole block before the cut still counts.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputFrame.h"

namespace kb {

/// What a run was started with: enough to start it again the same way.
struct ReplayHeader {
  static constexpr int kFormat = 1;
  int format = kFormat;
  std::string game;         ///< "kerbside <version>" of the build that recorded it
  std::string contentHash;  ///< 16 hex digits over the content that affects play (ContentHash.h)
  std::uint64_t seed = 1;
  int variant = -1;  ///< -1: the variant LevelData selects
  int level = 0;     ///< the `--level` started, 0: none
  std::string scene;
  int buildIndex = -1;
  std::string fighter;  ///< the `--fighter` placed; empty: the stored choice
  int players = 1;
  bool bot = false;
  bool touch = false;
  bool headless = true;
  int windowWidth = 0, windowHeight = 0;  ///< 0: the default window size
  std::string store;                      ///< the settings file's text at the start ("" for none)
  std::string script;                     ///< the `--script` text, "" for none
  int digestEvery = 60;

  std::string toJson() const;
  /// False with a one-line reason for a header that is not JSON or lacks a field.
  bool fromJson(std::string_view text, std::string& error);
};

/// The end of a finished recording.
struct ReplayEnd {
  std::int64_t frames = 0;
  std::string outcome;
  /// Where watching starts: the first frame of the level the file was kept for (0: from the start).
  /// Frames before it play through unpaced.
  std::int64_t watchFrom = 0;
};

/// A run of recorded frames with one real frame time and one input.
struct ReplayFrames {
  std::int64_t count = 0;
  std::int64_t dtNs = 0;
  /// Index into `ReplayData::inputs`.
  std::uint32_t input = 0;
};

/// A level starting or ending at a frame (from the trace's levelStart, levelComplete, gameOver).
struct ReplayMark {
  enum Kind : std::uint8_t { LevelStart = 1, LevelWon = 2, LevelLost = 3 };
  std::int64_t frame = 0;
  Kind kind = LevelStart;
  int level = 0;
};

struct ReplayDigest {
  std::int64_t frame = 0;
  std::uint64_t hash = 0;
};

/// A whole replay file, read back.
struct ReplayData {
  ReplayHeader header;
  /// Frames 1..N of the run, in order, as runs of equal frames.
  std::vector<ReplayFrames> frames;
  std::int64_t frameCount = 0;
  std::vector<InputFrame> inputs;
  /// Byte offset in the file of each input record (parallel to `inputs`), for tools and tests.
  std::vector<std::uint64_t> inputOffsets;
  std::vector<ReplayDigest> digests;
  std::vector<ReplayMark> marks;
  std::optional<ReplayEnd> end;  ///< absent: the run was stopped before it closed the file
  /// Bytes after the last whole block (a block cut by a kill); 0 for a clean file.
  std::uint64_t cutBytes = 0;
};

/// Writes a replay as the run goes: frames are buffered and written as one block (then flushed to
/// the system) whenever `flushFrames` frames or `flushSeconds` of real time have gathered, so a kill
/// loses at most that much.
class ReplayWriter {
 public:
  static constexpr int kFlushFrames = 120;
  static constexpr double kFlushSeconds = 2.0;

  ~ReplayWriter();
  /// Creates `path` and writes the magic line and the header; nullptr with a one-line `error` when
  /// the file cannot be written.
  static std::unique_ptr<ReplayWriter> create(const std::string& path, const ReplayHeader& header,
                                              std::string& error);

  /// Adds frame `frame` (1, 2, ... with no gaps) with its real frame time and input.
  void addFrame(std::int64_t frame, std::int64_t dtNs, const InputFrame& input);
  /// Adds the digest hash of frame `frame`.
  void addDigest(std::int64_t frame, std::uint64_t hash);
  /// Adds a level mark at frame `mark.frame` (written with the frames around it).
  void addMark(const ReplayMark& mark);
  /// Writes the frames gathered so far as a block (no-op when none).
  void flush();
  /// Flushes, writes the closing block and closes the file. Later calls do nothing.
  void finish(const ReplayEnd& end);
  std::int64_t framesWritten() const { return m_lastFrame; }
  /// The closing block of `end`, as `finish` writes it (to close a copy of the file so far).
  static std::string closingBlock(const ReplayEnd& end);
  const std::string& path() const { return m_path; }
  bool failed() const { return m_failed; }

 private:
  ReplayWriter() = default;
  void beginBlock();
  void writeBlock(char tag, const std::string& payload);
  void closeRun();

  std::FILE* m_file = nullptr;
  std::string m_path;
  std::string m_block;
  std::string m_lastInput;
  std::string m_scratch;
  std::int64_t m_lastDt = -1;
  std::int64_t m_lastFrame = 0;
  std::uint64_t m_repeat = 0;
  int m_blockFrames = 0;
  std::int64_t m_blockStartNs = 0;
  bool m_failed = false;
};

/// Reads replay files. Every problem is one line in `error`, naming the file.
class ReplayReader {
 public:
  /// Largest file read (a replay of 30 long levels is a few megabytes).
  static constexpr std::uint64_t kMaxFileBytes = 256ull << 20;
  static constexpr std::uint64_t kMaxHeaderBytes = 4ull << 20;

  /// Reads `path` whole. False with `error` for a file that is missing, too large, not a replay, of
  /// another format version, or damaged before its last whole block; a block cut at the end (a
  /// killed recording) is not an error (`cutBytes`).
  static bool read(const std::string& path, ReplayData& out, std::string& error);
  /// The same from bytes already in memory.
  static bool parse(std::string_view bytes, ReplayData& out, std::string& error);
  /// Reads only the header (for a quick refusal before a run is set up).
  static bool readHeader(const std::string& path, ReplayHeader& out, std::string& error);
};

/// "kerbside <version>" of this build.
std::string gameVersionText();

}  // namespace kb
