/*
 * Checks the game's data tables from three sides: the reflected field names and defaults of the
 * records, the links inside the shipped LevelData asset, and the lookups on small tables built by
 * hand. The lookups share one path: gameSelect picks an entry of myReskinJob, whose level entries
 * and shop buttons hold indices into the scene, music and fighter tables. An index that leads
 * outside a table yields null and one logged error. The asset is a shared instance, so a test that
 * changes gameSelect on it has to put it back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

#include "game/GameSettings.h"
#include "game/LevelData.h"
#include "platform/content/Content.h"
#include "platform/core/Reflect.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

class LevelDataTest : public test::HeadlessWorld {
 protected:
  std::shared_ptr<LevelData> load() { return Content::of(w()).loadData<LevelData>("LevelData"); }
};

// Keeps the order in which forEachField visits the fields, so the comparisons below also fail when
// fields are merely reordered.
std::vector<std::string> fieldNames(const TypeInfo& t) {
  std::vector<std::string> names;
  t.forEachField([&](const FieldInfo& f) { names.push_back(f.name); });
  return names;
}

TEST_F(LevelDataTest, RecordsDescribeTheirFieldsInOrderWithTheirDefaults) {
  using V = std::vector<std::string>;
  EXPECT_EQ(fieldNames(LevelData::staticType()),
            (V{"strTabsName", "strGameName", "mySoundThemeData", "charData", "enermyData", "enemyGroup",
               "mapData", "musicClip", "musicName", "musicID", "fixID", "gameSelect", "myReskinJob"}));
  EXPECT_EQ(fieldNames(CharacterData::staticType()),
            (V{"name", "CharID", "NameOnGame", "Prefab", "Pic", "Icon", "GhiChu", "Power", "Speed", "Jump"}));
  // Names are compared byte for byte: this record has the accented "GhiChú", while CharacterData
  // has "GhiChu" without the accent.
  EXPECT_EQ(fieldNames(Reskin_job::staticType()), (V{"GameName", "GhiChú", "myReskin_Job_Setting",
                                                     "playerList", "playerListLeng", "enemy_Level_Scene"}));
  EXPECT_EQ(fieldNames(ThongSo_Char::staticType()),
            (V{"WalkSpeed", "ZSpeed", "JumpForce", "Damage_Punch1", "Damage_Punch2", "Damage_Punch3",
               "Damage_JumpKick", "Damage_GroundKick"}));
  // A new record written out shows every default.
  auto defaults = [](const TypeInfo& t, const void* r) { return writeFields(t, r).dump(); };
  Enemy_Para para;
  // The dump sorts its keys with capitals before small letters, so its order is not that of the
  // fields. Floats are widened to double: 1.2f has no exact binary form and prints as
  // 1.2000000476837158, while 15.0 is exact and stays short.
  EXPECT_EQ(
      defaults(Enemy_Para::staticType(), &para),
      R"({"Damage_Attack1":1,"Damage_Attack2":2,"Damage_Attack3":2,"DefendChance":15.0,"GhiChu":"","HitZ_Range":2.0,)"
      R"("Level":1,"MaxHp":20,"WalkSpeed":1.2000000476837158})");
  Reskin_job_Setting s;
  EXPECT_EQ(
      defaults(Reskin_job_Setting::staticType(), &s),
      R"({"CameraPos":1,"KnockDown_Force_E":3.0,"KnockDown_Force_P":3.0,"KnockDown_Hit_E":2,"KnockDown_Hit_P":1,)"
      R"("KnockDown_UP_E":4.0,"KnockDown_UP_P":4.0,"NumberLevel":30,"isPickupGame":false,"isReviveEnable":true})");
  GameSettings g;
  EXPECT_EQ(
      defaults(GameSettings::staticType(), &g),
      R"({"MusicVolume":0.699999988079071,"SFXVolume":0.8999999761581421,"framerate":60,"showFPSCounter":false,"timeScale":1.0})");
}

TEST_F(LevelDataTest, TheShippedAssetLoadsCleanAndKeepsItsInvariants) {
  auto data = load();
  ASSERT_TRUE(data) << logs.text();
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
  // One instance serves all loaders, so a change made through one pointer is seen through the
  // others.
  EXPECT_EQ(data.get(), load().get()) << "every loader gets the same instance";
  EXPECT_EQ(data->strTabsName,
            (std::vector<std::string>{"Game", "Player", "Enemy", "EnemyGroup", "Map", "Music"}));
  ASSERT_EQ(data->strGameName.size(), 15u);
  EXPECT_EQ(data->strGameName.front(), "G1");
  EXPECT_EQ(data->strGameName.back(), "G15");
  EXPECT_EQ(data->charData.size(), 6u);
  EXPECT_EQ(data->enermyData.size(), 10u);
  ASSERT_EQ(data->myReskinJob.size(), 2u);
  EXPECT_EQ(data->myReskinJob[0].myReskin_Job_Setting.CameraPos, 0);
  EXPECT_EQ(data->myReskinJob[1].myReskin_Job_Setting.CameraPos, 1);

  std::set<std::string> prefabNames;
  // Collected in a set, so two fighters with the same prefab name would leave five entries and
  // fail the comparison.
  for (const CharacterData& c : data->charData) prefabNames.insert(c.prefabName());
  EXPECT_EQ(prefabNames, (std::set<std::string>{"Hero", "Rika", "Bruno", "Mei", "Dex", "Vera"}))
      << "distinct fighter names key the purchases";
  for (int variant = 0; variant < 2; ++variant) {
    // Selects the variant that the lookups below work on; they take a level or button number only.
    data->gameSelect = variant;
    const Reskin_job* job = data->activeReskinJob();
    ASSERT_NE(job, nullptr);
    // Levels count from 1 up to and including NumberLevel, whereas shop buttons count from 0.
    for (int level = 1; level <= job->myReskin_Job_Setting.NumberLevel; ++level) {
      EXPECT_NE(data->levelSceneName(level), nullptr) << variant << "/" << level;
      EXPECT_NE(data->levelMusic(level), nullptr) << variant << "/" << level;
      // An enemy can belong to two groups and counts for the level through either of them, but
      // only if its own Level is 1.
      const int group = data->levelEntry(level)->enemyGroup;
      bool tier1 = false;
      for (const EnemyData& e : data->enermyData)
        tier1 |= (e.Group1 == group || e.Group2 == group) && e.ThongSo_Enemy.Level == 1;
      EXPECT_TRUE(tier1) << "level " << level << " of variant " << variant << " has no tier-1 enemy";
    }
    std::set<int> offered;
    std::set<ShopUnlock> kinds;
    // The number of buttons is playerListLeng, not the size of playerList, so the entries up to
    // that length have to exist.
    for (int b = 0; b < job->playerListLeng; ++b) {
      EXPECT_NE(data->shopCharacter(b), nullptr);
      offered.insert(job->playerList[static_cast<std::size_t>(b)].charName);
      kinds.insert(job->playerList[static_cast<std::size_t>(b)].unlock());
    }
    // The set holds distinct fighter indices, so a fighter offered twice does not make up for one
    // left out.
    EXPECT_EQ(offered.size(), data->charData.size()) << "variant " << variant << " offers every fighter";
    EXPECT_EQ(kinds.size(), 4u) << "variant " << variant
                                << " has a free, a video, a diamond and a level price";
    ASSERT_FALSE(job->playerList.empty());
    EXPECT_EQ(job->playerList[0].charName, 0);
    EXPECT_EQ(job->playerList[0].unlock(), ShopUnlock::Free) << "the first fighter is the free default";
  }
  // The walk over both variants must itself log nothing: a lookup that failed would have left an
  // error here.
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
  // Puts the shared instance back to the first variant.
  data->gameSelect = 0;
}

// The tables are built with gaps on purpose, and each case reaches one of them. A bad index has to
// end in null and a single error, without a second one from a later step of the same lookup.
TEST_F(LevelDataTest, AnIndexOutsideTheTablesLogsOneErrorAndYieldsNothing) {
  LevelData d;
  d.mapData = {"Level1"};
  d.musicClip = {AssetPath{"sounds/music/DayStreet.ogg"}};
  d.charData.resize(1);
  Reskin_job job;
  job.myReskin_Job_Setting.NumberLevel = 3;
  job.enemy_Level_Scene = {{0, 0, 0}, {1, 0, 0}};  // level 2 names scene 1 (missing); level 3 has no entry
  // Button 0 leads to fighter 0, the only one in charData; button 1 names fighter 4, which is
  // outside it.
  job.playerList = {{0, 0}, {4, 0}};
  // One more than playerList holds, so button 2 is within the stated length and still has no
  // entry.
  job.playerListLeng = 3;
  d.myReskinJob = {job};

  struct Case {
    const char* what;
    // Held as a function so that the lookup runs inside the loop, after the log has been cleared.
    std::function<const void*()> read;
    const char* line;
  } cases[] = {
      {"level 0", [&] { return d.levelEntry(0); }, "LevelData: level 0 is outside the levels of variant 0"},
      {"no entry for level 3", [&] { return d.levelEntry(3); },
       "(NumberLevel 3, 2 entries in enemy_Level_Scene)"},
      {"beyond NumberLevel", [&] { return d.levelEntry(31); }, "LevelData: level 31 is outside"},
      {"sceneName outside mapData", [&] { return d.levelSceneName(2); },
       "level 2 names scene 1, outside mapData (1 entries)"},
      {"button beyond playerList", [&] { return d.shopEntry(2); },
       "shop button 2 is outside the shop of variant 0"},
      {"negative button", [&] { return d.shopEntry(-1); }, "shop button -1 is outside"},
      {"charName outside charData", [&] { return d.shopCharacter(1); },
       "shop button 1 names fighter 4, outside charData"},
      {"gameSelect outside",
       [&] {
         // The variant is changed for this one lookup and put back before returning, because all
         // cases share d.
         d.gameSelect = 1;
         auto* r = d.levelEntry(1);
         d.gameSelect = 0;
         return r;
       },
       "LevelData: gameSelect 1 is outside myReskinJob (1 entries)"},
      {"negative gameSelect",
       [&] {
         d.gameSelect = INT_MIN;
         auto* r = d.activeReskinJob();
         d.gameSelect = 0;
         return r;
       },
       "gameSelect -2147483648 is outside"},
  };
  for (auto& c : cases) {
    logs.clear();
    EXPECT_EQ(c.read(), nullptr) << c.what;
    // The two counts together say that the only error is the expected one; line may be just a part
    // of the logged text.
    EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 1) << c.what << "\n" << logs.text();
    EXPECT_EQ(logs.count(c.line), 1) << c.what << "\n" << logs.text();
  }
  logs.clear();
  // Level 1 has the entry {0, 0, 0}, so scene and music both resolve to index 0. The result points
  // into the tables of d and is not a copy.
  EXPECT_EQ(d.levelSceneName(1), &d.mapData[0]);
  EXPECT_EQ(d.levelMusic(1), &d.musicClip[0]);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0);
}

TEST(LevelDataRecords, DisplayNamesFallBackToTheName) {
  CharacterData c;
  c.name = "Rika";
  EXPECT_EQ(c.displayName(), "Rika");
  c.NameOnGame = "Red";
  EXPECT_EQ(c.displayName(), "Red");
}

// One integer carries four kinds of price: 0 is free, 999 a video, any other positive number a
// diamond price, and a negative one a level lock. The cases 998 and 1000 show that 999 alone is
// special. INT_MIN cannot be negated within an int, so its lock level is INT_MAX.
TEST(LevelDataRecords, PriceCodes) {
  struct Case {
    int shopCost;
    ShopUnlock unlock;
    int diamonds;
    int lockLevel;
  } cases[] = {
      {0, ShopUnlock::Free, 0, 0},
      {999, ShopUnlock::Video, 0, 0},
      {1, ShopUnlock::Diamonds, 1, 0},
      {998, ShopUnlock::Diamonds, 998, 0},
      {1000, ShopUnlock::Diamonds, 1000, 0},
      {-5, ShopUnlock::LevelReached, 0, 5},
      {INT_MIN, ShopUnlock::LevelReached, 0, INT_MAX},
  };
  for (auto& c : cases) {
    PlayerList p{0, c.shopCost};
    EXPECT_EQ(p.unlock(), c.unlock) << c.shopCost;
    EXPECT_EQ(p.diamondPrice(), c.diamonds) << c.shopCost;
    EXPECT_EQ(p.lockLevel(), c.lockLevel) << c.shopCost;
  }
}

// Reaching a level means that it can be played, not that it was won: a lock of 5 stays shut at
// reach 5 and opens at 6, which is stored when level 5 is completed.
TEST(LevelDataRecords, ALevelLockOpensOnceTheLevelIsCompleted) {
  PlayerList p{0, -5};
  for (int reach : {1, 4, 5}) EXPECT_FALSE(p.levelLockOpen(reach)) << reach;
  for (int reach : {6, 30}) EXPECT_TRUE(p.levelLockOpen(reach)) << reach;
  EXPECT_FALSE(PlayerList({0, 0}).levelLockOpen(100)) << "only level codes are level locks";
  // The lock level here is INT_MAX, and no reach can be greater; a comparison against lock level
  // plus one would overflow.
  EXPECT_FALSE(PlayerList({0, INT_MIN}).levelLockOpen(INT_MAX)) << "no overflow for the lowest code";
}

}  // namespace
