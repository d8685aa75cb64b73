// The ad controller with the house provider: the banner retried until ready, interstitial pacing,
// rewarded videos and the reward of each code granted once per finished video.

#include <gtest/gtest.h>

#include <ostream>

#include "game/GLOBAL_VALUE.h"
#include "game/LevelFixture.h"
#include "platform/ads/HouseAds.h"
#include "platform/content/Content.h"

using namespace kb;

namespace {

// Runs the controller on the level fixture's simulated clock, so the waits below are game time.
class Ads : public test::LevelFixture {
 protected:
  // Creates the controller from its template and gives it two frames to set itself up. Headless
  // interstitials are allowed by default, since otherwise the pacing tests would count none.
  void start(bool headlessInterstitials = true) {
    Content::of(w()).instantiate("AdsControl");
    run(2);
    ASSERT_NE(AdsManager::instance.get(), nullptr);
    house().allowHeadlessInterstitials(headlessInterstitials);
  }
  HouseAds& house() { return *Advertisement::house(); }
  // Dereferences the instance unchecked, so a test calls `start` or loads a level with a game
  // manager first.
  AdsManager& ads() { return *AdsManager::instance; }
  int interstitials() { return house().shownCount(HouseAdKind::Interstitial); }
  // Runs to game time `t` seconds.
  void runTo(double t) {
    while (w().clock().gameTime() < t) run(1);
  }
  // Forces the result for every placement, then runs 1.5 s so that the video ends and its reward
  // is handled before the caller checks.
  void watchReward(HouseAdResult how) {
    house().setResult("all", how);
    ads().ShowRewardVideo();
    runSeconds(1.5);
  }
};

TEST_F(Ads, TheBannerIsAskedForEverySecondUntilReadyAndHideStopsTheRetries) {
  // Set before `start`, so that the controller's first request already finds no banner.
  house().setReady("Banner_Android", false);
  start();
  runSeconds(3.0);
  EXPECT_EQ(house().banner(), nullptr);
  house().setReady("Banner_Android", true);
  // Slightly more than the one-second retry interval, so at least one retry falls inside it.
  runSeconds(1.1);
  ASSERT_NE(house().banner(), nullptr);
  EXPECT_TRUE(house().bannerVisible());
  EXPECT_EQ(house().bannerPosition(), BannerPosition::BottomCenter);
  ads().HideBanner();
  EXPECT_FALSE(house().bannerVisible());
  ads().ShowBanner();
  // Much shorter than a retry interval: a ready banner has to appear without waiting for one.
  runSeconds(0.2);
  EXPECT_TRUE(house().bannerVisible());

  // With no fill, HideBanner ends the retry loop for good.
  ads().HideBanner();
  house().setReady("Banner_Android", false);
  ads().ShowBanner();
  // Hides the banner half a second in, while the next retry is still pending; the three seconds
  // below would cover several retries if the loop had survived.
  runSeconds(0.5);
  ads().HideBanner();
  house().setReady("Banner_Android", true);
  runSeconds(3.0);
  EXPECT_FALSE(house().bannerVisible());
}

TEST_F(Ads, InterstitialsArePacedByTheCoolDownAlsoWhenNoneIsReady) {
  start();
  runTo(20.0);
  ads().ShowNormalAd();
  EXPECT_EQ(interstitials(), 0) << "20 s after start: dropped";
  // The missing log line shows that the cool-down dropped the request before readiness was looked
  // at.
  EXPECT_FALSE(logs.contains("Normal Ads not ready"));
  runTo(60.0);
  ads().ShowNormalAd();
  EXPECT_EQ(interstitials(), 1);
  ASSERT_NE(house().showing(), nullptr);
  runSeconds(1.0);
  EXPECT_FALSE(house().pressClose()) << "the close button waits 2 s";
  // Brings the ad to about 2.2 s on screen, past the 2 s wait of the close button.
  runSeconds(1.2);
  EXPECT_TRUE(house().pressClose());
  run(1);
  EXPECT_EQ(house().showing(), nullptr) << "closed, it is gone and blocks nothing";
  runTo(100.0);
  ads().ShowNormalAd();
  EXPECT_EQ(interstitials(), 1) << "before 110 s: dropped";
  // A dropped request leaves the time stamp at 60, so repeated requests cannot push the next ad
  // further away.
  EXPECT_FLOAT_EQ(Constants::TimeLast_Ads, 60.0f);

  house().setReady("Interstitial_Android", false);
  // 51 s after the stamp of 60, so the 50 s cool-down has passed and only readiness stops the ad.
  runTo(111.0);
  ads().ShowNormalAd();
  EXPECT_TRUE(logs.contains("Normal Ads not ready"));
  EXPECT_NEAR(Constants::TimeLast_Ads, 111.0f, 0.05f) << "the cool-down restarts without an ad";
  house().setReady("Interstitial_Android", true);
  // An ad is ready again, but only 39 s have passed since the stamp of 111; at 162 it is 51 s and
  // the ad shows.
  runTo(150.0);
  ads().ShowNormalAd();
  EXPECT_EQ(interstitials(), 1);
  runTo(162.0);
  ads().ShowNormalAd();
  EXPECT_EQ(interstitials(), 2);
}

// Counts the cool-down from the ad at 61 s across a level load: the request at 100 s comes too
// early, the one at 112 s is 51 s later and passes.
TEST_F(Ads, ThePacingHoldsAcrossLevelEndsWithOneControllerForTheRun) {
  const std::string level =
      "{\"name\": \"GameManager\", \"components\": [{\"type\": \"GameManager\"}]}," + test::floorJson();
  loadText(level, "LevelA");
  run(2);
  ASSERT_NE(AdsManager::instance.get(), nullptr) << "the level start made the controller";
  AdsManager* first = AdsManager::instance.get();
  house().allowHeadlessInterstitials(true);
  runTo(61.0);
  GameManager::instance->RequestInterstitial();
  EXPECT_EQ(interstitials(), 1);
  loadText(level, "LevelB");
  EXPECT_NE(house().showing(), nullptr) << "the ad stays up over the load";
  runSeconds(2.1);
  EXPECT_TRUE(house().pressClose());
  run(2);
  EXPECT_EQ(AdsManager::instance.get(), first) << "the controller survives the load";
  EXPECT_EQ(w().findComponents<AdsManager>().size(), 1u);
  runTo(100.0);
  GameManager::instance->RequestInterstitial();
  EXPECT_EQ(interstitials(), 1) << "the next level's end 39 s later: dropped";
  runTo(112.0);
  GameManager::instance->RequestInterstitial();
  EXPECT_EQ(interstitials(), 2);
  run(1);
  // The event counts requests, not ads: three were made and two were shown.
  EXPECT_EQ(eventCount("interstitialRequested"), 3);
}

TEST_F(Ads, HeadlessRunsShowNoInterstitialUnlessAsked) {
  start(false);
  // Late enough for the cool-down to allow an ad, so the headless rule is what holds it back.
  runTo(61.0);
  ads().ShowNormalAd();
  EXPECT_EQ(interstitials(), 0);
  EXPECT_TRUE(logs.contains("Normal Ads not ready"));
}

TEST_F(Ads, AdsTurnedOffShowNothing) {
  // Written before the controller exists, so that its start-up banner request is covered too.
  SettingsStore::shared().setInt("adsEnabled", 0);
  start();
  runTo(61.0);
  ads().ShowNormalAd();
  EXPECT_FALSE(ads().CheckRewardedAd());
  ads().ShowRewardVideo();
  runSeconds(2.0);
  EXPECT_EQ(house().banner(), nullptr);
  EXPECT_EQ(house().showing(), nullptr);
  EXPECT_EQ(interstitials() + house().shownCount(HouseAdKind::Rewarded), 0);
}

// One row of the reward table: the code chosen, how the video ends, and the balance and log line
// expected afterwards.
struct RewardCase {
  const char* name;
  int code;
  HouseAdResult how;
  int diamondsAfter;    // from 5
  const char* logLine;  // nullptr: none expected
};
// Makes googletest print the row's name in failure messages instead of its raw bytes.
inline void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class AdsReward : public Ads, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(AdsReward, IsGrantedOncePerFinishedVideo) {
  const RewardCase& c = GetParam();
  GLOBAL_VALUE::Diamond(5);
  start();
  // A second controller (a later scene's template) removes itself and hears nothing.
  Content::of(w()).instantiate("AdsControl");
  run(2);
  EXPECT_EQ(w().findComponents<AdsManager>().size(), 1u);
  GLOBAL_VALUE::RewardChoose(c.code);
  // A name that no shop button has, so the unlock row reaches its "no shop fighter button"
  // message.
  GLOBAL_VALUE::currentCharName_shop("NoSuchButton");
  watchReward(c.how);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), c.diamondsAfter);
  // The event follows the finished video, not the effect of the code: even code 7, which grants
  // nothing, counts one.
  EXPECT_EQ(eventCount("rewardGranted"), c.how == HouseAdResult::Finished ? 1 : 0);
  if (c.logLine) {
    EXPECT_EQ(logs.count(c.logLine), 1) << c.logLine;
  }
  EXPECT_EQ(ads().pendingRewards(), 0);
}

// Code 2 adds 10 diamonds, so a finished video takes 5 to 15, while a skipped or failed one leaves
// 5.
INSTANTIATE_TEST_SUITE_P(
    Codes, AdsReward,
    ::testing::Values(
        RewardCase{"DiamondsFinished", 2, HouseAdResult::Finished, 15, nullptr},
        RewardCase{"DiamondsSkipped", 2, HouseAdResult::Skipped, 5, nullptr},
        RewardCase{"DiamondsFailed", 2, HouseAdResult::Failed, 5, "The ad did not finish due to an error"},
        RewardCase{"ReviveWithoutAReviveManager", 0, HouseAdResult::Finished, 5, "no revive manager"},
        RewardCase{"UnlockWithNoButton", 1, HouseAdResult::Finished, 5,
                   "no shop fighter button \"NoSuchButton\""},
        RewardCase{"UnknownCode", 7, HouseAdResult::Finished, 5, "reward code 7 grants nothing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ads, TwoFinishedVideosGrantTwiceAndEachReadsTheCodeAtItsEnd) {
  GLOBAL_VALUE::Diamond(0);
  start();
  house().setResult("all", HouseAdResult::Finished);
  GLOBAL_VALUE::RewardChoose(2);
  ads().ShowRewardVideo();
  // Only two frames pass before the second request, so both videos fall within the 1.5 s run
  // below; 0 + 10 + 10 gives 20.
  run(2);
  ads().ShowRewardVideo();
  runSeconds(1.5);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 20);
  EXPECT_EQ(eventCount("rewardGranted"), 2);
}

// No result is forced here, so the video runs its own countdown: still showing at 4.8 s, gone by 6
// s, and the 10 diamonds are checked a second later.
TEST_F(Ads, ARewardedVideoWatchedByTheViewerFinishesAfterItsCountdown) {
  GLOBAL_VALUE::Diamond(0);
  start();
  GLOBAL_VALUE::RewardChoose(2);
  ASSERT_TRUE(ads().CheckRewardedAd());
  ads().ShowRewardVideo();
  runSeconds(4.8);
  ASSERT_NE(house().showing(), nullptr) << "still counting down";
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 0);
  runSeconds(1.2);
  EXPECT_EQ(house().showing(), nullptr);
  runSeconds(1.0);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 10);
}

}  // namespace
