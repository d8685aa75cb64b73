/*
 * Exercises the process-wide log through its outputs: in-memory captures, the terminal and a file
 * in a scratch directory. The file tests follow one path: open the log in a fresh directory, write
 * lines, close it, then read the text back and search it. Since the open file, echo setting,
 * terminal level and clock outlive a single call, small scope objects put the first three back,
 * and the clock is reset by hand.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Log.h"

using namespace kb;

TEST(Log, CapturesLinesVerbatimWithTheirLevelAndNests) {
  LogCapture outer;
  logInfo("no player combat component found on gameObject 'Hero'.");
  {
    // While both captures live, a line reaches both: the inner one sees only the warning, while
    // the outer ends with info, warning and error, three in all.
    LogCapture inner;
    logWarning("value {} of {}", 3, "x");
    EXPECT_EQ(inner.lines().size(), 1u);
    EXPECT_EQ(inner.lines()[0].text, "value 3 of x");
  }
  logError("braces {} stay when no arguments are given");
  ASSERT_EQ(outer.lines().size(), 3u);
  EXPECT_EQ(outer.lines()[0].level, LogLevel::Info);
  EXPECT_EQ(outer.lines()[1].level, LogLevel::Warning);
  EXPECT_EQ(outer.lines()[2].text, "braces {} stay when no arguments are given");
  EXPECT_EQ(outer.countAtLeast(LogLevel::Warning), 2);
  EXPECT_EQ(outer.count("gameObject"), 1);
}

namespace {

namespace fs = std::filesystem;

// Owns a unique scratch directory for one test. Declare it first so that it is destroyed last.
struct TempLogDir {
  TempLogDir() {
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string.
    std::string pattern = (fs::temp_directory_path() / "kb-log-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    path = pattern;
  }
  ~TempLogDir() {
    // Closes the log here as well, because a failed ASSERT returns from the test before its own
    // closeLogFile call.
    closeLogFile();
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int countOf(const std::string& haystack, const std::string& needle) {
  int n = 0;
  // Advancing by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// What the terminal (stderr) shows while it lives.
class StderrGrab {
 public:
  StderrGrab() : m_file(std::tmpfile()) {
    // Flushing first sends text already buffered to the real terminal rather than into the grab.
    std::fflush(stderr);
    m_saved = ::dup(2);
    ::dup2(::fileno(m_file), 2);
  }
  ~StderrGrab() {
    restore();
    std::fclose(m_file);
  }
  // Ends the grab before reading, so anything written to stderr afterwards goes to the terminal
  // again.
  std::string text() {
    restore();
    std::rewind(m_file);
    std::string out;
    for (int c; (c = std::fgetc(m_file)) != EOF;) out += static_cast<char>(c);
    return out;
  }

 private:
  void restore() {
    // Both text() and the destructor come through here; -1 marks the descriptor as already put
    // back, so the second call does nothing.
    if (m_saved < 0) return;
    // Buffered output must reach the temporary file before descriptor 2 is switched back, or it
    // would be missing from text().
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
    m_saved = -1;
  }
  std::FILE* m_file;
  int m_saved = -1;
};

// Echo on at a given terminal level for the test, put back afterwards.
struct TerminalSetting {
  // The initialisers save the current values before the body overwrites them.
  TerminalSetting(bool echo, LogLevel level) : m_echo(logEcho()), m_level(terminalLogLevel()) {
    setLogEcho(echo);
    setTerminalLogLevel(level);
  }
  ~TerminalSetting() {
    setLogEcho(m_echo);
    setTerminalLogLevel(m_level);
  }
  bool m_echo;
  LogLevel m_level;
};

}  // namespace

TEST(Log, TheTerminalShowsWarningsAndUpByDefaultWhileCapturesAndTheFileGetEverything) {
  TempLogDir dir;
  ASSERT_EQ(openLogFile(dir.path), "");
  LogCapture capture;
  std::string terminal;
  {
    TerminalSetting echo(true, LogLevel::Warning);
    StderrGrab grab;
    logInfo("Player Checkforhit");
    logWarning("a warning line");
    logError("an error line");
    terminal = grab.text();
  }
  closeLogFile();
  EXPECT_EQ(terminal.find("Checkforhit"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("a warning line"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("an error line"), std::string::npos) << terminal;
  EXPECT_EQ(capture.lines().size(), 3u);
  const std::string file = readAll(dir.path / "kerbside.log");
  EXPECT_NE(file.find("[info] Player Checkforhit"), std::string::npos) << file;
  EXPECT_NE(file.find("[error] an error line"), std::string::npos) << file;

  // Starts at Error so the info line below can only show if parseLogLevel really stored the new
  // level.
  LogLevel level = LogLevel::Error;
  ASSERT_TRUE(parseLogLevel("info", level));
  {
    TerminalSetting echo(true, level);
    StderrGrab grab;
    logInfo("shown at info");
    EXPECT_NE(grab.text().find("shown at info"), std::string::npos);
  }
  EXPECT_FALSE(parseLogLevel("verbose", level));
}

TEST(Log, EachRunKeepsThePreviousFileAndNeverWritesThroughAPlantedLink) {
  TempLogDir dir;
  for (int run = 1; run <= 3; ++run) {
    ASSERT_EQ(openLogFile(dir.path), "");
    logWarning("run {}", run);
    closeLogFile();
  }
  // After three runs the current file holds run 3, ".1" holds run 2, and run 1 is gone.
  EXPECT_NE(readAll(dir.path / "kerbside.log").find("run 3"), std::string::npos);
  EXPECT_NE(readAll(dir.path / "kerbside.log.1").find("run 2"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path / "kerbside.log.2")) << "one run back, no more";

  const fs::path victim = dir.path / "victim.txt";
  std::ofstream(victim) << "precious";
  fs::remove(dir.path / "kerbside.log");
  // Opening must move the link itself to ".1" and start a new regular file; writing through it
  // would change the victim's text.
  fs::create_symlink(victim, dir.path / "kerbside.log");
  ASSERT_EQ(openLogFile(dir.path), "");
  logError("after the link");
  closeLogFile();
  EXPECT_EQ(readAll(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(dir.path / "kerbside.log.1"));
  EXPECT_NE(readAll(dir.path / "kerbside.log").find("after the link"), std::string::npos);
}

TEST(Log, TheFileStopsAtItsSizeCapWithOneLastLine) {
  TempLogDir dir;
  ASSERT_EQ(openLogFile(dir.path), "");
  const std::string filler(1000, 'f');
  // The index makes each line different, so repeat folding cannot shrink the output. Each line
  // exceeds 1000 bytes, so this many are sure to pass the cap.
  for (std::size_t i = 0; i < kMaxLogFileBytes / 1000 + 100; ++i) logInfo("{} {}", i, filler);
  closeLogFile();
  const auto size = fs::file_size(dir.path / "kerbside.log");
  EXPECT_LE(size, kMaxLogFileBytes + 200);
  EXPECT_GT(size, kMaxLogFileBytes - 2000);
  EXPECT_EQ(countOf(readAll(dir.path / "kerbside.log"), "later lines are not written"), 1);
}

TEST(Log, ALineRepeatedEveryFrameIsWrittenOnceWithACountButCapturedEveryTime) {
  TempLogDir dir;
  ASSERT_EQ(openLogFile(dir.path), "");
  LogCapture capture;
  for (int frame = 0; frame < 987; ++frame) logWarning("PHYSICS: Walker0 has a non-finite velocity");
  logWarning("a different line");
  closeLogFile();
  EXPECT_EQ(capture.count("non-finite velocity"), 987) << "tests see every line";
  const std::string file = readAll(dir.path / "kerbside.log");
  // Two matches: the first showing, and one fold line that stands for the other 986 of the 987.
  EXPECT_EQ(countOf(file, "non-finite velocity"), 2) << file;
  EXPECT_NE(file.find("non-finite velocity [986 more like this in"), std::string::npos) << file;
  EXPECT_EQ(countOf(file, "a different line"), 1) << file;
}

namespace {

// Occurrences of `line` the file stands for: each plain showing is one, each fold line its count.
int occurrencesWritten(const std::string& file, const std::string& line) {
  int total = 0;
  std::size_t at = 0;
  while ((at = file.find(line, at)) != std::string::npos) {
    const std::size_t end = file.find('\n', at);
    // What follows the line up to the newline tells the two forms apart: nothing for a plain
    // showing, " [986 more like this in" and so on for a fold. One of each adds up to 1 + 986 =
    // 987.
    const std::string rest = file.substr(at + line.size(), end - at - line.size());
    at = end;
    if (rest.empty()) {
      ++total;
    } else {
      int more = 0;
      EXPECT_EQ(std::sscanf(rest.c_str(), " [%d more like this in", &more), 1) << rest;
      total += more;
    }
  }
  return total;
}

}  // namespace

TEST(Log, RepeatsFoldByTheGivenClockAndTheFileAccountsForEveryOccurrence) {
  struct Case {
    const char* what;
    int frames;          // one line a frame
    double perSecond;    // frames a second on the given clock
    int expectShowings;  // the line written as itself
  } cases[] = {
      {"ten game seconds at 60 frames a second, run in a moment", 600, 60.0, 10},
      {"a slow frame after each: every line shows", 5, 0.5, 5},
      {"just under one game second", 60, 60.0, 1},
  };
  // A line shows again once a second has passed on the given clock. 600 frames at 60 a second run
  // from 0 to 9.98 s and show at 0, 1, up to 9, ten times; at 0.5 a second frames lie 2 s apart,
  // so all five show; 60 frames end at 0.983 s, giving one showing and 59 folded.
  for (const Case& c : cases) {
    TempLogDir dir;
    ASSERT_EQ(openLogFile(dir.path), "");
    for (int frame = 0; frame < c.frames; ++frame) {
      setLogTime(frame / c.perSecond);
      logWarning("ENEMY: Thug has no target");
    }
    // The clock setting is shared by the whole process, so it is put back before other tests log.
    useSteadyLogClock();
    closeLogFile();
    const std::string file = readAll(dir.path / "kerbside.log");
    EXPECT_EQ(occurrencesWritten(file, "ENEMY: Thug has no target"), c.frames) << c.what << "\n" << file;
    // The newline in the needle leaves out fold lines, where the count follows the text.
    EXPECT_EQ(countOf(file, "ENEMY: Thug has no target\n"), c.expectShowings) << c.what << "\n" << file;
  }

  // A new run's clock starting again at 0 does not hold its lines back behind the old run's second.
  TempLogDir dir;
  ASSERT_EQ(openLogFile(dir.path), "");
  setLogTime(50.0);
  logWarning("first run");
  // Going from 50 to 0 gives an elapsed time of -50, which a bare "less than a second" check would
  // fold.
  setLogTime(0.0);
  logWarning("first run");
  useSteadyLogClock();
  closeLogFile();
  EXPECT_EQ(countOf(readAll(dir.path / "kerbside.log"), "first run\n"), 2);
}
