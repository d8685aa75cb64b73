/*
 * Checks that the GLOBAL_VALUE accessors read and write straight through the process-wide
 * SettingsStore: defaults when nothing is stored, one key per value, and no copy kept in between.
 * Most tests run on the fixture's in-memory store, while the restart test replaces it with one
 * opened on a directory, drops it and opens the directory again. The last test is separate and
 * checks the starting values that Constants::reset() gives.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game/Constants.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/store/SettingsStore.h"

using namespace kb;

namespace {

/// Installs a fresh in-memory store as the process-wide one and puts the previous back afterwards.
class GlobalValue : public ::testing::Test {
 protected:
  // setShared returns the store it replaces, and m_previous owns that store until the destructor
  // moves it back.
  GlobalValue() : m_previous(SettingsStore::setShared(SettingsStore::createInMemory())) {}
  ~GlobalValue() override { SettingsStore::setShared(std::move(m_previous)); }
  SettingsStore& store() { return SettingsStore::shared(); }

 private:
  std::unique_ptr<SettingsStore> m_previous;
};

TEST_F(GlobalValue, AFirstRunReadsTheDefaults) {
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 0);
  EXPECT_EQ(GLOBAL_VALUE::levelReach(), 1);
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 1);
  EXPECT_FLOAT_EQ(GLOBAL_VALUE::Volume_Music(), 0.5f);
  EXPECT_FLOAT_EQ(GLOBAL_VALUE::Volume_Voice(), 1.0f);
  EXPECT_EQ(GLOBAL_VALUE::RewardChoose(), 0);
  EXPECT_EQ(GLOBAL_VALUE::currentCharName_shop(), "");
  EXPECT_FALSE(GLOBAL_VALUE::isBought("Hero"));
  EXPECT_EQ(GLOBAL_VALUE::DiamondReward, 10);
  EXPECT_EQ(store().size(), 0u) << "reading writes nothing";
}

// The keys are spelled out because saved data depends on them: a renamed key would make stored
// progress read as the default. They differ from the accessor names in places, as with
// Volume_Music and "volumeMusic", and a purchase uses "bought" plus the fighter's name.
TEST_F(GlobalValue, EveryAccessGoesToTheStoreUnderItsKey) {
  GLOBAL_VALUE::Diamond(42);
  GLOBAL_VALUE::levelReach(4);
  GLOBAL_VALUE::currentLevel(3);
  GLOBAL_VALUE::Volume_Music(0.25f);
  GLOBAL_VALUE::Volume_Voice(0.75f);
  GLOBAL_VALUE::RewardChoose(GLOBAL_VALUE::kRewardDiamonds);
  GLOBAL_VALUE::currentCharName_shop("btn_Rika");
  GLOBAL_VALUE::Bought("Hero");
  EXPECT_EQ(store().getInt("Diamond"), 42);
  EXPECT_EQ(store().getInt("levelReach"), 4);
  EXPECT_EQ(store().getInt("currentLevel"), 3);
  EXPECT_FLOAT_EQ(store().getFloat("volumeMusic"), 0.25f);
  EXPECT_FLOAT_EQ(store().getFloat("volumeVoice"), 0.75f);
  EXPECT_EQ(store().getInt("RewardChoose"), 2);
  EXPECT_EQ(store().getString("currentCharName_shop"), "btn_Rika");
  EXPECT_EQ(store().getInt("boughtHero"), 1);
  // Nothing is cached: a change made straight in the store is what the next read returns.
  store().setInt("Diamond", 7);
  store().setFloat("volumeMusic", 0.9f);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 7);
  EXPECT_FLOAT_EQ(GLOBAL_VALUE::Volume_Music(), 0.9f);
}

TEST_F(GlobalValue, OnlyTheValueOneCountsAsBought) {
  struct Case {
    int stored;
    bool owned;
  } cases[] = {{1, true}, {2, false}, {0, false}, {-1, false}};
  for (auto& c : cases) {
    store().setInt("boughtRika", c.stored);
    EXPECT_EQ(GLOBAL_VALUE::isBought("Rika"), c.owned) << c.stored;
  }
  // The same key now holds a text, which the integer read does not convert.
  store().setString("boughtRika", "1");
  EXPECT_FALSE(GLOBAL_VALUE::isBought("Rika")) << "a text 1 is not the integer 1";
  EXPECT_FALSE(GLOBAL_VALUE::isBought("Hero")) << "keys are per fighter";
}

TEST_F(GlobalValue, ValuesPersistAcrossARestart) {
  // The process id keeps runs at the same time apart; a directory left behind under a reused id is
  // removed first.
  const auto dir = std::filesystem::temp_directory_path() / ("kb-global-value-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  SettingsStore::setShared(SettingsStore::open(dir));
  GLOBAL_VALUE::Diamond(15);
  GLOBAL_VALUE::levelReach(6);
  GLOBAL_VALUE::Volume_Voice(0.3f);
  GLOBAL_VALUE::Bought("Rika");
  GLOBAL_VALUE::currentCharName_shop("Rika");
  SettingsStore::setShared(nullptr);  // the process ends
  // Without a shared store the accessors fall back to their defaults, which shows that the 15 read
  // below comes from the directory and not from memory.
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 0);
  SettingsStore::setShared(SettingsStore::open(dir));  // the next run
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 15);
  EXPECT_EQ(GLOBAL_VALUE::levelReach(), 6);
  EXPECT_FLOAT_EQ(GLOBAL_VALUE::Volume_Voice(), 0.3f);
  EXPECT_TRUE(GLOBAL_VALUE::isBought("Rika"));
  EXPECT_EQ(GLOBAL_VALUE::currentCharName_shop(), "Rika");
  // Never written in the first run, so it still reads as its default.
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 1);
  // The store is let go before its directory is deleted.
  SettingsStore::setShared(nullptr);
  std::filesystem::remove_all(dir);
}

TEST(ConstantsTest, AdPacingStartsAtItsInitialValues) {
  // These are statics that other tests in the process may have changed, so they are reset before
  // being read.
  Constants::reset();
  EXPECT_FALSE(Constants::isShareGame);
  EXPECT_FLOAT_EQ(Constants::TimeToShowAds, 50.0f);
  EXPECT_FLOAT_EQ(Constants::TimeLast_Ads, 0.0f);
  Constants c;
  EXPECT_FALSE(c.BannerInTop);
  // rfind from position 0 can match only at the start, so a result of 0 means that the text begins
  // with the prefix.
  EXPECT_EQ(c.IOS_urlRate.rfind("https://", 0), 0u);
}

}  // namespace
