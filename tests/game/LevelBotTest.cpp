// The bot plays the first map's first three levels in a row on a fixed seed, into the fourth, and two
// game runs with the same seed write the same trace.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "LevelFixture.h"
#include "audio/SoundManager.h"
#include "bot/FighterBot.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/app/Runner.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

class LevelBot : public test::LevelFixture {
 protected:
  LevelBot() : LevelFixture(3) {}
};

TEST_F(LevelBot, TheBotWinsLevelsOneToThreeAndTheStoreSaysSo) {
  GLOBAL_VALUE::currentLevel(1);
  ASSERT_TRUE(loadScene(w(), "Level1"));
  FighterBot bot;
  std::vector<std::string> scenes;
  std::map<std::string, std::size_t> wavesOf;  // scene -> its number of waves
  Master* firstMaster = nullptr;
  int spawnedInFirstThree = 0, goneInFirstThree = 0, framesInFourth = 0;
  // An upper limit of 54000 frames: a bot that gets stuck ends the loop, and the scene list below
  // then falls short.
  for (int frame = 0; frame < 60 * 900; ++frame) {
    // Both counts are taken before the frame runs and freeze once Level4 is current, so enemies of
    // the fourth level do not enter the comparison.
    if (w().sceneName() != "Level4") {
      spawnedInFirstThree = eventCount("enemySpawned");
      goneInFirstThree = eventCount("enemyDeath") + eventCount("enemyRemoved");
    }
    run(1);
    bot.tick(w());
    if (!firstMaster) firstMaster = Master::instance.get();
    // A name is added only when it differs from the last one, so the list shows the order of
    // scenes and would also show a level played again.
    if (scenes.empty() || scenes.back() != w().sceneName()) scenes.push_back(w().sceneName());
    // Skipped while a scene change is pending, so that a count is filed under the scene its waves
    // belong to.
    if (EnemyWaveSystem* ws = EnemyWaveSystem::instance.get(); ws && !w().sceneChangePending())
      wavesOf[w().sceneName()] = ws->EnemyWaves.size();
    if (GameManager* gm = GameManager::instance.get(); gm && gm->isGameover) break;
    // The fourth level runs for 61 frames before the loop ends, giving its start event time to
    // arrive.
    if (w().sceneName() == "Level4" && ++framesInFourth > 60) break;
  }
  EXPECT_EQ(eventCount("gameOver"), 0) << "the fighter fell in " << w().sceneName();
  EXPECT_EQ(scenes, (std::vector<std::string>{"Level1", "Level2", "Level3", "Level4"}));
  EXPECT_EQ(eventValues("levelStart"), (std::vector<std::string>{"1", "2", "3", "4"}));
  // Winning a level stores the next one: level 1 stores 2, level 3 stores 4.
  EXPECT_EQ(eventValues("progressStored"), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 4);
  EXPECT_EQ(GLOBAL_VALUE::levelReach(), 4);
  // A missing map entry reads as 0, so without this check a run that saw no waves would pass the
  // sum below as 0 == 0.
  ASSERT_GE(wavesOf["Level1"], 2u);
  EXPECT_EQ(std::size_t(eventCount("waveCleared")),
            wavesOf["Level1"] + wavesOf["Level2"] + wavesOf["Level3"]);
  EXPECT_EQ(Master::instance.get(), firstMaster) << "the later levels found the first level's Master";
  EXPECT_EQ(w().findComponents<Master>().size(), 1u);
  EXPECT_EQ(w().findComponents<SoundManager>().size(), 1u);
  EXPECT_EQ(w().findComponents<UIManager>().size(), 1u) << "one interface canvas survived the levels";
  // Rules out the empty case, in which the equality below would hold with no enemy at all.
  EXPECT_GT(spawnedInFirstThree, 0);
  EXPECT_EQ(spawnedInFirstThree, goneInFirstThree) << "every enemy that came in is gone";
}

// A file that cannot be opened gives an empty string, which the caller checks for.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(LevelTrace, TwoRunsOfALevelWithTheSameSeedWriteTheSameTrace) {
  setLogEcho(false);
  FighterBot::installInRunner();
  // Per process: other checkouts run this test at the same time.
  const auto dir =
      std::filesystem::temp_directory_path() / ("kerbside_level_trace_" + std::to_string(::getpid()));
  std::string traces[2];
  for (int i = 0; i < 2; ++i) {
    // Statics and directory are cleared before each run, since progress stored by the first would
    // otherwise give the second a different start.
    test::resetLevelStatics();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    RunOptions opt;
    opt.headless = true;
    opt.seconds = 150;
    opt.scene = "Level1";  // a fresh store: the current level is 1
    opt.seed = 11;
    opt.dataDir = (dir / "store").string();
    opt.tracePath = (dir / "trace.jsonl").string();
    ASSERT_EQ(run(opt), 0);
    traces[i] = slurp(dir / "trace.jsonl");
  }
  std::filesystem::remove_all(dir);
  test::resetLevelStatics();
  ASSERT_FALSE(traces[0].empty());
  EXPECT_NE(traces[0].find("\"levelComplete\""), std::string::npos) << "the bot finished the level";
  // Compared inside EXPECT_TRUE, so a mismatch prints the short message and not two whole traces.
  EXPECT_TRUE(traces[0] == traces[1]) << "the traces differ";
}

}  // namespace
