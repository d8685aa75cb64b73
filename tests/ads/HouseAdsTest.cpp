// The house provider on its own: readiness and results from the settings and the script commands,
// the listener set, and the script commands' checks at load.

#include <gtest/gtest.h>

#include "platform/ads/Advertisement.h"
#include "platform/ads/HouseAds.h"
#include "platform/ads/HouseAdsScript.h"
#include "platform/app/Script.h"
#include "platform/store/SettingsStore.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

// Turns each callback into one line of text, so a test can compare the whole sequence, order
// included. Errors are recorded without their message, which keeps the tests independent of its
// wording.
struct Recorder : AdListener {
  std::vector<std::string> seen;
  void onAdReady(std::string_view p) override { seen.push_back("ready " + std::string(p)); }
  void onAdStarted(std::string_view p) override { seen.push_back("started " + std::string(p)); }
  void onAdError(std::string_view) override { seen.push_back("error"); }
  void onAdFinished(std::string_view p, AdShowResult r) override {
    seen.push_back("finished " + std::string(p) + " " + adShowResultName(r));
  }
};

class HouseAdsTest : public test::HeadlessWorld {
 protected:
  // Puts an in-memory settings store in place of the shared one and keeps the old one in m_store,
  // so that values set by one test do not reach the next.
  HouseAdsTest() : m_store(SettingsStore::setShared(SettingsStore::createInMemory())) {
    ads.initialize("1234567", false);
    ads.addListener(rec);
    ads.addListener(rec);  // a set: still one registration
  }
  ~HouseAdsTest() override {
    // The world goes first, while the test's store is still in place, so that its teardown does
    // not run against the restored one.
    world.reset();
    SettingsStore::setShared(std::move(m_store));
  }
  HouseAds ads;
  Recorder rec;

 private:
  std::unique_ptr<SettingsStore> m_store;
};

// Goes from the general setting to the single override. With houseAdsReady at 0 the rewarded
// placement is off until setReady turns it on, while the banner, which has no override, stays off.
TEST_F(HouseAdsTest, ReadinessComesFromTheSettingAndAnOverrideWins) {
  EXPECT_TRUE(ads.isReady("Rewarded_Android"));
  EXPECT_FALSE(ads.isReady("Interstitial_Android")) << "headless: no interstitial unless asked";
  SettingsStore::shared().setInt("houseAdsHeadlessInterstitials", 1);
  EXPECT_TRUE(ads.isReady("Interstitial_Android"));
  SettingsStore::shared().setInt("houseAdsReady", 0);
  EXPECT_FALSE(ads.isReady("Rewarded_Android"));
  ads.setReady("Rewarded_Android", true);
  EXPECT_TRUE(ads.isReady("Rewarded_Android"));
  EXPECT_FALSE(ads.isReady("Banner_Android"));
  // The rewarded placement becomes ready twice but is reported once, and the listener added twice
  // hears it once.
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"ready Rewarded_Android", "ready Interstitial_Android"}))
      << "ready is told once per placement, to one registration";
}

TEST_F(HouseAdsTest, EachShowEndsOnceWithTheSetResult) {
  SettingsStore::shared().setString("houseAdsResult", "skipped");
  ads.show("Rewarded_Android");
  // The refusal is reported as an error between the first show's start and finish, and does not
  // disturb that show.
  ads.show("Rewarded_Android");  // another ad is on screen: refused
  step(3);
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"ready Rewarded_Android", "started Rewarded_Android", "error",
                                                "finished Rewarded_Android skipped"}));
  EXPECT_EQ(ads.showing(), nullptr);
  // With nothing on screen there is nothing to close, so the press reports false.
  EXPECT_FALSE(ads.pressClose());
}

TEST_F(HouseAdsTest, TheViewerSkipsAVideoWithItsControl) {
  ads.show("Rewarded_Android");
  // With no result set, the video is still running after 30 steps and can be skipped.
  step(30);
  ASSERT_TRUE(ads.pressClose());
  EXPECT_FALSE(ads.pressClose()) << "the show already ended";
  step(2);
  EXPECT_EQ(rec.seen.back(), "finished Rewarded_Android skipped");
  // The second press must not report another finish, so the last line may occur just once.
  EXPECT_EQ(std::count(rec.seen.begin(), rec.seen.end(), rec.seen.back()), 1);
}

TEST(HouseAdsScript, CommandsAreCheckedAtLoadAndSetTheProvider) {
  // Registered first, because the checks and the parser below depend on the ads commands being
  // known.
  addAdsScriptCommands();
  struct Line {
    const char* text;
    bool ok;
  };
  // Six accepted lines, then five refused ones: an unknown switch value, an unknown result, two
  // with missing words and one with a word too many.
  for (const Line& l : {Line{"ads ready all off", true}, Line{"ads ready Rewarded_Android on", true},
                        Line{"ads result all failed", true}, Line{"ads result all viewer", true},
                        Line{"ads headless-interstitials on", true}, Line{"ads close", true},
                        Line{"ads ready all maybe", false}, Line{"ads result all won", false},
                        Line{"ads ready", false}, Line{"ads", false}, Line{"ads close now", false}}) {
    // Fresh for each line, so a message left by an earlier refusal cannot pass for this one's.
    std::string error;
    EXPECT_EQ(Script::check(l.text, error), l.ok) << l.text << ": " << error;
    if (!l.ok) {
      EXPECT_FALSE(error.empty()) << l.text;
    }
  }
  Script script;
  std::string error;
  EXPECT_TRUE(script.parse("1.0 ads ready all off\n2.0 ads close\n", error)) << error;
  // A bad command is refused while the script is parsed, well before its 1.0 s time mark could
  // come up.
  EXPECT_FALSE(script.parse("1.0 ads ready all sometimes\n", error));

  World world;
  HouseAds ads;
  ads.initialize("1", false);
  ASSERT_TRUE(runAdsCommand("ads ready Rewarded_Android off", &ads, error));
  EXPECT_FALSE(ads.isReady("Rewarded_Android"));
  // The order matters: the placement was switched off by name just before, so it is ready again
  // only if this command clears that override.
  ASSERT_TRUE(runAdsCommand("ads ready all on", &ads, error));
  EXPECT_TRUE(ads.isReady("Rewarded_Android")) << "all replaces every earlier override";
}

}  // namespace
