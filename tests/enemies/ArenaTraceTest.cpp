// What the trace of an Arena fight shows from outside the process: unit changes, hit checks with their
// outcomes, health, moves, deaths and a digest with a hash every 60 frames; the same seed gives the
// same bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bot/FighterBot.h"
#include "enemies/EnemyActions.h"
#include "enemies/EnemyManager.h"
#include "platform/app/Runner.h"
#include "platform/app/TraceWriter.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"
#include "player/InputManager.h"

namespace {

// Binary mode keeps the bytes as written, which the byte comparison needs. A file that cannot be
// opened yields an empty string, not an error.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Runs the Arena headless with the bot for `seconds` and returns the trace's text.
std::string arenaTrace(std::uint64_t seed, double seconds, const std::string& script = "") {
  kb::setLogEcho(false);
  // The static state is cleared before the run as well as after it: one test calls this twice in
  // the same process, and anything left from the first run could make the second differ.
  EnemyManager::reset();
  EnemyActions::OnUnitDestroy.clear();
  InputManager::clearStaticState();
  const auto dir = std::filesystem::temp_directory_path();
  // Named after the test and the process: tests run side by side, in more than one checkout.
  const std::string test = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                           "_" + std::to_string(::getpid());
  const auto trace = dir / ("kerbside_" + test + ".jsonl");
  kb::RunOptions opt;
  opt.headless = true;
  opt.seconds = seconds;
  opt.scene = "Arena";
  opt.seed = seed;
  opt.tracePath = trace.string();
  // The temporary stream closes at the end of its statement, so the script is fully on disk before
  // kb::run starts.
  if (!script.empty()) {
    opt.scriptPath = (dir / ("kerbside_" + test + ".script")).string();
    std::ofstream(opt.scriptPath) << script;
  }
  // The bot's hooks stay installed for the process: once, or it would play twice a frame.
  static const bool botInstalled = (FighterBot::installInRunner(), true);
  EXPECT_TRUE(botInstalled);
  EXPECT_EQ(kb::run(opt), 0);
  // The text is read before the file is removed. A second call in the same test uses the same
  // path, so each call must finish with its file first.
  std::string text = readFile(trace);
  std::filesystem::remove(trace);
  EnemyManager::reset();
  EnemyActions::OnUnitDestroy.clear();
  return text;
}

// One trace event together with the frame of its line. The form of the value depends on the name:
// most handlers below read an object, but enemyDeath carries a plain string.
struct Event {
  std::int64_t frame;
  std::string name;
  nlohmann::json value;
};

// Flattens the trace, one JSON object per line, into a single list in file order; the test of the
// fighter's death relies on that order. A malformed line throws and so fails the test.
std::vector<Event> eventsOf(const std::string& text) {
  std::vector<Event> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    for (const auto& e : j["events"])
      out.push_back({j["frame"].get<std::int64_t>(), e[0].get<std::string>(), e[1]});
  }
  return out;
}

TEST(ArenaTrace, TheSameSeedGivesTheSameBytesAndEveryDigestHashesWhatItShows) {
  const std::string a = arenaTrace(5, 30), b = arenaTrace(5, 30);
  // Without a minimum size, two empty traces would count as equal.
  ASSERT_GT(a.size(), 10000u);
  // Compared as a bool so that a failure prints the short message instead of both traces in full.
  EXPECT_TRUE(a == b) << "a headless run is deterministic";

  std::istringstream in(a);
  int digests = 0;
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    const std::int64_t frame = j["frame"].get<std::int64_t>();
    // Checks both directions: a digest on every frame that is a multiple of kDigestEvery, and none
    // on the others.
    ASSERT_EQ(j.contains("digest"), frame % kb::TraceWriter::kDigestEvery == 0) << "frame " << frame;
    if (!j.contains("digest")) continue;
    ++digests;
    // The hash is recomputed over the raw text between the two markers, because writing the parsed
    // JSON out again could change key order or number format. The 8 is the length of "units": with
    // its quotes and colon.
    const auto units = line.find("\"units\":") + 8, hash = line.find(",\"hash\":");
    // Sixteen hex digits and the terminator; the format pads with leading zeros, so a small hash
    // still has full width.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(kb::TraceWriter::hash(line.substr(units, hash - units))));
    EXPECT_EQ(j["digest"]["hash"].get<std::string>(), hex) << "frame " << frame;
    const auto& rows = j["digest"]["units"];
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]["unit"], "Hero#1");
    for (const auto& r : rows) {
      EXPECT_TRUE(r["pos"][0].is_number_integer()) << "millimetres";
      EXPECT_TRUE(r["state"].is_string());
      EXPECT_TRUE(r["hp"].is_number_integer());
      EXPECT_TRUE(r["facing"].get<int>() == -1 || r["facing"].get<int>() == 1 || r["facing"].get<int>() == 0);
    }
    if (frame == 60) {
      EXPECT_EQ(rows.size(), 6u) << "the fighter and five enemies";
    }
  }
  // 30 s at 60 frames a second is 1800 frames, and one digest every 60 frames makes 30.
  EXPECT_EQ(digests, 30);
}

TEST(ArenaTrace, TheFightIsVisibleAsEvents) {
  const auto events = eventsOf(arenaTrace(5, 40));
  std::set<std::string> outcomes, tactics, ranges, moversWithCombo;
  std::map<std::string, int> count;
  int deaths = 0, enemyDeaths = 0;
  for (const Event& e : events) {
    ++count[e.name];
    if (e.name == "hitCheck") {
      std::istringstream victims(e.value["victims"].get<std::string>());
      // Victims are separated by spaces, each written as unit=outcome, so Hero#1=blocked adds
      // "blocked". For a token without '=', npos + 1 wraps to 0 and the whole token is added.
      for (std::string v; victims >> v;) outcomes.insert(v.substr(v.find('=') + 1));
      EXPECT_FALSE(e.value["attacker"].get<std::string>().empty());
    } else if (e.name == "unit") {
      // Both fields are optional in a unit event. The event is const here, and reading a missing
      // key of a const JSON object with [] is undefined, so contains must come first.
      if (e.value.contains("tactic")) tactics.insert(e.value["tactic"]);
      if (e.value.contains("range")) ranges.insert(e.value["range"]);
    } else if (e.name == "move") {
      if (e.value["combo"].get<int>() > 0) moversWithCombo.insert(e.value["unit"]);
    } else if (e.name == "health") {
      EXPECT_NE(e.value["change"].get<int>(), 0);
      EXPECT_GE(e.value["hp"].get<int>(), 0);
    } else if (e.name == "death") {
      ++deaths;
    } else if (e.name == "enemyDeath") {
      ++enemyDeaths;
    }
  }
  EXPECT_TRUE(outcomes.count("hit")) << "blows land";
  EXPECT_TRUE(outcomes.count("blocked")) << "the enemies and the bot block";
  EXPECT_TRUE(outcomes.count("knockdown"));
  EXPECT_TRUE(outcomes.count("fatal"));
  EXPECT_EQ(tactics, (std::set<std::string>{"ENGAGE", "KEEPMEDIUMDISTANCE"}));
  EXPECT_TRUE(ranges.count("ATTACKRANGE"));
  EXPECT_TRUE(moversWithCombo.count("Hero#1")) << "the bot's punches chain";
  EXPECT_GT(count["health"], 10);
  EXPECT_GT(enemyDeaths, 0);
  EXPECT_EQ(deaths, enemyDeaths) << "the fighter lives; every enemy death is a death event too";
}

TEST(ArenaTrace, TheFightersDeathSwitchesEveryAIOffInTheTrace) {
  // The scripted message brings about the fighter's death however well the bot plays, and the run
  // goes on afterwards so that the enemies' reaction is recorded.
  const auto events = eventsOf(arenaTrace(5, 8, "4 message Hero SubstractHealth 1000\n"));
  std::int64_t deathFrame = -1;
  std::set<std::string> offAfter;
  for (const Event& e : events) {
    if (e.name == "death" && e.value["unit"] == "Hero#1") deathFrame = e.frame;
    // Counts from the death event onward, including later events of the same frame. value()
    // supplies an empty string when the event has no "ai" field, and the set counts a unit once
    // even if it is reported off again.
    if (deathFrame >= 0 && e.name == "unit" && e.value.value("ai", "") == "off")
      offAfter.insert(e.value["unit"].get<std::string>());
    // Moves in the frame of the death and the next one are tolerated: with a death at frame 240, a
    // move at 241 passes and one at 242 fails.
    if (deathFrame >= 0 && e.frame > deathFrame + 1 && e.name == "move")
      ADD_FAILURE() << "frame " << e.frame << ": " << e.value.dump() << " after the fighter's death";
  }
  // Had no death been found, the loop's checks would all have been skipped, so this must hold
  // before the count means anything.
  ASSERT_GE(deathFrame, 0) << "the death is in the trace";
  EXPECT_EQ(offAfter.size(), 5u);
}

TEST(ArenaTrace, SettingsStoreWritesAreEvents) {
  kb::World world(kb::WorldConfig{1, true});
  // The store is never handed the world, yet its writes must land in this world's trace, so the
  // world exists and tracing is on before the first write.
  world.trace().setEnabled(true);
  auto store = kb::SettingsStore::createInMemory();
  store->setInt("Diamond", 40);
  store->setString("currentCharName_shop", "Hero");
  store->deleteKey("Diamond");
  const auto& entries = world.trace().frameEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "store");
  ASSERT_GE(entries[0].fields.size(), 2u);
  // std::get throws if the field holds another type, so these lines check the stored type too: an
  // int is traced as a 64-bit integer.
  EXPECT_EQ(std::get<std::string>(entries[0].fields[0].value), "Diamond");
  EXPECT_EQ(std::get<std::int64_t>(entries[0].fields[1].value), 40);
  EXPECT_EQ(std::get<std::string>(entries[1].fields[1].value), "Hero");
  // A deletion is told from a write by the name of its second field.
  EXPECT_EQ(entries[2].fields[1].name, "deleted");
}

}  // namespace
