#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/app/ReplayRing.h"

using namespace kb;

namespace {

std::filesystem::path freshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("kb_ring_" + std::to_string(::getpid())) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void writeBytes(const std::filesystem::path& p, std::size_t n) { std::ofstream(p) << std::string(n, 'x'); }

std::string entryName(int i) {
  char name[40];
  std::snprintf(name, sizeof name, "20270102-10%02d%02d-000.kbr", i / 60, i % 60);
  return name;
}

}  // namespace

// The ring keeps the newest entries by count and by size, and leaves other files alone.
TEST(ReplayRing, PruneKeepsTheNewestWithinTheCaps) {
  struct Case {
    int entries;
    std::size_t bytesEach;
    std::size_t maxEntries;
    std::uint64_t maxBytes;
    std::size_t kept;
  };
  const Case cases[] = {
      {25, 10, 20, 1000, 20},  // by count
      {5, 10, 20, 35, 3},      // by size
      {20, 10, 20, 200, 20},   // at both caps exactly: nothing goes
      {3, 100, 20, 50, 0},     // each alone too large
  };
  for (const Case& c : cases) {
    const auto dir = freshDir("prune");
    for (int i = 0; i < c.entries; ++i) writeBytes(dir / entryName(i), c.bytesEach);
    writeBytes(dir / ReplayRing::kLiveName, 5000);
    writeBytes(dir / ReplayRing::kInterruptedName, 5000);
    writeBytes(dir / "notes.txt", 5000);
    ReplayRing::prune(dir, c.maxEntries, c.maxBytes);
    const auto left = ReplayRing::entries(dir);
    ASSERT_EQ(left.size(), c.kept) << c.entries << " entries";
    for (std::size_t i = 0; i < left.size(); ++i)
      EXPECT_EQ(left[i].filename().string(),
                entryName(c.entries - static_cast<int>(c.kept) + static_cast<int>(i)));
    EXPECT_TRUE(std::filesystem::exists(dir / ReplayRing::kLiveName));
    EXPECT_TRUE(std::filesystem::exists(dir / ReplayRing::kInterruptedName));
    EXPECT_TRUE(std::filesystem::exists(dir / "notes.txt"));
  }
}

// Keeping an entry copies the live recording's whole blocks and closes the copy; the live recording
// goes on, and each later entry holds more of it. The ring never holds more than its cap.
TEST(ReplayRing, KeptEntriesAreClosedCopiesAndTheRingStaysCapped) {
  const auto dir = freshDir("keep");
  ReplayHeader header;
  header.game = gameVersionText();
  header.contentHash = "0000000000000000";
  std::string error;
  auto live = ReplayWriter::create((dir / ReplayRing::kLiveName).string(), header, error);
  ASSERT_TRUE(live) << error;
  InputFrame idle;
  std::int64_t frame = 0;
  for (int level = 1; level <= static_cast<int>(ReplayRing::kMaxEntries) + 5; ++level) {
    for (int i = 0; i < 30; ++i) live->addFrame(++frame, 16'666'666, idle);
    live->flush();
    const auto kept = ReplayRing::keep(dir / ReplayRing::kLiveName,
                                       ReplayEnd{0, "won level " + std::to_string(level), frame - 10});
    ASSERT_FALSE(kept.empty());
    ReplayData d;
    ASSERT_TRUE(ReplayReader::read(kept.string(), d, error)) << error << " " << kept << " level " << level;
    ASSERT_TRUE(d.end);
    EXPECT_EQ(d.frameCount, frame);
    EXPECT_EQ(d.end->outcome, "won level " + std::to_string(level));
    EXPECT_EQ(d.end->watchFrom, frame - 10);
    EXPECT_EQ(d.cutBytes, 0u);
    EXPECT_LE(ReplayRing::entries(dir).size(), ReplayRing::kMaxEntries);
  }
  EXPECT_EQ(ReplayRing::entries(dir).size(), ReplayRing::kMaxEntries);
  EXPECT_FALSE(std::filesystem::exists(dir / "entry.kbr.part"));
}
