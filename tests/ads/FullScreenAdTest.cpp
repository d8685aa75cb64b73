// A full-screen ad over a real level (Level1 with its templates and the house provider): while it is up
// the game's time stands still and its keys are the ad's; the next level loads when it closes, a scene
// change asked for under it waits for it, and a reward earned while the game is paused still arrives.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelFixture.h"
#include "platform/ads/HouseAds.h"
#include "platform/content/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "ui/Panel_Fly_Controler.h"

using namespace kb;

namespace {

class FullScreenAd : public test::LevelFixture {
 protected:
  void startLevel1() {
    GLOBAL_VALUE::currentLevel(1);
    ASSERT_TRUE(loadScene(w(), "Level1"));
    run(3);
    ASSERT_NE(GameManager::instance.get(), nullptr);
    ASSERT_NE(house(), nullptr);
    house()->allowHeadlessInterstitials(true);
    Constants::TimeLast_Ads = -Constants::TimeToShowAds;  // the cool-down is over
  }
  HouseAds* house() { return Advertisement::house(); }
  void press(const std::string& key) {
    ASSERT_TRUE(queueScriptCommand("key down " + key, nullptr)) << key;
    run(1);
    ASSERT_TRUE(queueScriptCommand("key up " + key, nullptr)) << key;
    run(1);
  }
  /// Index of the first event `key` (with `value` when given) in `events`; -1 when none.
  int firstEvent(const std::string& key, const std::string& value = "") const {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (events[i].first == key && (value.empty() || events[i].second == value)) return static_cast<int>(i);
    return -1;
  }
  int health(SceneObject* fighter) { return fighter->getComponent<HealthSystem>()->CurrentHp; }
};

TEST_F(FullScreenAd, TheLevelEndInterstitialHoldsTheGameAndTheNextLevelStartsWhenItCloses) {
  startLevel1();
  GameManager* gm = GameManager::instance.get();
  gm->startRoutine(gm->LevelComplete());
  for (int frame = 0; frame < 60 * 10 && house()->showing() == nullptr; ++frame) run(1);
  ASSERT_NE(house()->showing(), nullptr) << "the level end asked for an interstitial";
  EXPECT_TRUE(Advertisement::fullScreenShowing());
  EXPECT_TRUE(w().held());
  const Nanos heldAt = w().clock().gameTimeNs();

  runSeconds(1.0);
  press("escape");  // the pause key, under the ad
  press("return");
  runSeconds(8.0);
  EXPECT_EQ(w().clock().gameTimeNs(), heldAt) << "the game's time stands still under the ad";
  EXPECT_EQ(activeSceneName(w()), "Level1") << "the next level waits for the ad";
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 2) << "the win was stored before the ad, in case the player leaves";
  EXPECT_EQ(eventCount("paused"), 0) << "the pause key does not reach the game";
  EXPECT_EQ(eventCount("levelStart"), 1) << "only level 1 has started";

  press("return");  // the interstitial's close button is up after 2 s: Return closes it
  EXPECT_EQ(house()->showing(), nullptr);
  EXPECT_FALSE(w().held());
  for (int frame = 0; frame < 60 * 5 && activeSceneName(w()) == "Level1"; ++frame) run(1);
  ASSERT_EQ(activeSceneName(w()), "Level2");
  run(3);
  const int closed = firstEvent("adFinished");
  const int level2 = firstEvent("levelStart", "2");
  ASSERT_GE(closed, 0);
  ASSERT_GE(level2, 0) << "level 2 started";
  EXPECT_GT(level2, closed) << "level 2 starts after the ad closed, not behind it";
  EXPECT_LT(firstEvent("progressStored", "2"), closed);
  SceneObject* fighter = w().findWithTag("Player");
  ASSERT_NE(fighter, nullptr);
  EXPECT_EQ(health(fighter), fighter->getComponent<HealthSystem>()->MaxHp) << "nothing hit it yet";
  EXPECT_FALSE(Input::instance().keysTaken());
  runSeconds(1.5);  // past the new level's fade-in, which a pause waits for
  press("escape");
  EXPECT_EQ(eventCount("paused"), 1) << "with the ad gone the pause key pauses";
}

TEST_F(FullScreenAd, NothingInTheLevelMovesOrIsHurtWhileAVideoShows) {
  startLevel1();
  SceneObject* fighter = w().findWithTag("Player");
  ASSERT_NE(fighter, nullptr);
  // The first wave comes at the fighter; the video starts in the middle of it.
  for (int frame = 0; frame < 60 * 20 && w().findComponents<EnemyAI>().empty(); ++frame) run(1);
  runSeconds(2.0);
  const auto enemies = w().findComponents<EnemyAI>();
  ASSERT_FALSE(enemies.empty());
  std::vector<Vec3> at;
  for (EnemyAI* e : enemies) at.push_back(e->transform().position());
  const Vec3 fighterAt = fighter->transform().position();
  const int hp = health(fighter);
  GLOBAL_VALUE::RewardChoose(GLOBAL_VALUE::kRewardDiamonds);
  AdsManager::instance->ShowRewardVideo();
  run(1);
  ASSERT_NE(house()->showing(), nullptr);
  runSeconds(4.5);
  ASSERT_NE(house()->showing(), nullptr) << "still showing";
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    EXPECT_EQ(enemies[i]->transform().position(), at[i]) << enemies[i]->object().name() << " moved";
  }
  EXPECT_EQ(fighter->transform().position(), fighterAt);
  EXPECT_EQ(health(fighter), hp);
  runSeconds(1.0);
  ASSERT_EQ(house()->showing(), nullptr);
  runSeconds(2.0);
  bool moved = fighter->transform().position() != fighterAt;
  for (std::size_t i = 0; i < enemies.size(); ++i)
    moved = moved || enemies[i]->transform().position() != at[i];
  EXPECT_TRUE(moved) << "the fight goes on once the video is gone";
}

TEST_F(FullScreenAd, ARestartFromThePausePanelUnderAnAdLoadsTheLevelWhenTheAdCloses) {
  startLevel1();
  runSeconds(1.5);  // a pause asked for during the start's fade-in waits for its end
  press("escape");
  runSeconds(1.0);
  ASSERT_EQ(w().clock().timeScale(), 0.0f) << "paused";
  Panel_Fly_Controler* panels = Panel_Fly_Controler::instance.get();
  ASSERT_NE(panels, nullptr);
  GameManager* before = GameManager::instance.get();
  panels->btnResetGame();  // an interstitial, then the level's reload in the same step
  run(1);
  ASSERT_NE(house()->showing(), nullptr);
  runSeconds(3.0);
  EXPECT_EQ(GameManager::instance.get(), before) << "the reload waits under the ad";
  EXPECT_EQ(eventCount("levelStart"), 1);
  EXPECT_TRUE(house()->pressClose());
  run(3);
  EXPECT_NE(GameManager::instance.get(), before) << "the level loaded again once the ad closed";
  EXPECT_EQ(eventCount("levelStart"), 2);
  EXPECT_EQ(w().clock().timeScale(), 1.0f);
  EXPECT_FALSE(w().held());
  const Nanos t = w().clock().gameTimeNs();
  runSeconds(1.0);
  EXPECT_GT(w().clock().gameTimeNs(), t) << "the new start runs";
}

TEST_F(FullScreenAd, AVideoWatchedWhileTheGameIsPausedGrantsItsRewardAfterItCloses) {
  startLevel1();
  GLOBAL_VALUE::Diamond(5);
  GLOBAL_VALUE::RewardChoose(GLOBAL_VALUE::kRewardDiamonds);
  w().clock().setTimeScale(0.0f);  // a pause, or a revive offer that stops the time
  AdsManager::instance->ShowRewardVideo();
  run(1);
  ASSERT_NE(house()->showing(), nullptr);
  press("return");  // confirming does not throw a video away
  runSeconds(3.0);
  EXPECT_NE(house()->showing(), nullptr);
  runSeconds(2.5);
  ASSERT_EQ(house()->showing(), nullptr) << "watched to its end";
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 5) << "not before the reward's wait";
  runSeconds(1.0);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 5 + GLOBAL_VALUE::DiamondReward);
  EXPECT_EQ(w().clock().timeScale(), 0.0f) << "the ad leaves the game's own pause alone";

  // Escape (Back) skips a video: nothing granted.
  AdsManager::instance->ShowRewardVideo();
  run(2);
  press("escape");
  EXPECT_EQ(house()->showing(), nullptr);
  runSeconds(2.0);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 5 + GLOBAL_VALUE::DiamondReward);
}

}  // namespace
