// The revive in a real level (Level1 with its templates): the offer after the fighter's death, the
// video through the house provider, the fresh fighter one unit above its last grounded position and
// out of the enemies' sight for a while, and every way the offer ends in the game-over sequence once.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "camera/CameraFollow.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelFixture.h"
#include "platform/ads/HouseAds.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSlider.h"
#include "player/PlayerCombat.h"
#include "ui/HealthBar.h"

using namespace kb;

namespace {

// Drives one level headlessly through the fighter's death and checks what follows by counting
// published events. A test calls startLevel() first, because revive() dereferences the manager's
// instance unchecked; kill() then brings on the offer, and a button, the house provider's settings
// or plain waiting decides how it ends. Event counts build up over the whole test, so a second
// death is judged together with the first. wait() and press() are public because the decline cases
// act from outside the class.
class ReviveLevel : public test::LevelFixture {
 public:
  void wait(double seconds) { runSeconds(seconds); }
  void press(std::string_view button) { click(button); }

 protected:
  // A failed ASSERT_ here leaves only this helper, not the test that called it.
  void startLevel() {
    GLOBAL_VALUE::currentLevel(1);
    ASSERT_TRUE(loadScene(w(), "Level1"));
    run(3);
    ASSERT_NE(Revive_Manager::instance.get(), nullptr) << "the level carries its revive manager";
    ASSERT_NE(AdsManager::instance.get(), nullptr) << "the level start made the ad controller";
    ASSERT_NE(house(), nullptr);
  }
  HouseAds* house() { return Advertisement::house(); }
  Revive_Manager& revive() { return *Revive_Manager::instance; }
  void kill() {
    SceneObject* f = fighter();
    ASSERT_NE(f, nullptr);
    // Far more damage than a fighter's health, so one call kills; the two frames after it are
    // enough for the offer to open, as callers check the panel at once.
    f->getComponent<HealthSystem>()->SubstractHealth(100000);
    run(2);
  }
  void click(std::string_view button) {
    SceneObject* b = w().findObject(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->activeInHierarchy()) << button;
    b->getComponent<UiButton>()->Click();
  }
  // A missing panel reference counts as closed.
  bool panelOpen() { return revive().panel_revive && revive().panel_revive->activeInHierarchy(); }
  // Runs until `key` is published or `seconds` pass; the seconds it took.
  double runUntil(std::string_view key, double seconds) {
    // Only events published from here on count, so an earlier one under the same key does not end
    // the wait.
    const int before = eventCount(key);
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      run(1);
      // Checked after each frame of 1/60 s: an event in the 30th frame gives 0.5. The caller
      // resumes on that very frame. A timeout gives -1, which fails a lower bound or a near check.
      if (eventCount(key) > before) return (i + 1) / 60.0;
    }
    return -1.0;
  }
  void expectGameOverOnce(int revives = 0) {
    // Longer than the 3.3 s between the decline and the menu, so a caller may come here straight
    // from the death.
    runSeconds(4.0);
    EXPECT_EQ(eventCount("reviveDeclined"), 1);
    EXPECT_EQ(eventCount("revived"), revives);
    // Comparing the whole list also catches a second menu or a different one.
    EXPECT_EQ(eventValues("finalMenu"), (std::vector<std::string>{"GameOver"}));
    for (auto* e : w().findComponents<EnemyAI>()) EXPECT_FALSE(e->enableAI) << e->object().name();
  }
};

TEST_F(ReviveLevel, AWatchedVideoRevivesAboveTheLastGroundWithOneFighterUntargetableThenFought) {
  startLevel();
  runSeconds(2.2);  // the manager has recorded a grounded position
  SceneObject* first = fighter();
  ASSERT_NE(first, nullptr);
  const Vec3 ground = first->transform().position();
  EXPECT_EQ(revive().PlayerName, "Hero");
  // An enemy right beside it, so being left alone (and then fought) shows.
  SceneObject* thug = Content::of(w()).instantiate("Enemies/Thug");
  ASSERT_NE(thug, nullptr);
  thug->transform().setPosition(ground + Vec3(-1.2f, 0.0f, 0.0f));
  run(2);

  kill();
  EXPECT_TRUE(GameManager::instance->isGameover);
  ASSERT_TRUE(panelOpen()) << "a rewarded video is ready: the offer opens";
  EXPECT_EQ(revive().Revive_Times, 0);
  click("WatchVideo");
  EXPECT_FALSE(panelOpen());
  EXPECT_EQ(GLOBAL_VALUE::RewardChoose(), GLOBAL_VALUE::kRewardRevive);
  ASSERT_NE(house()->showing(), nullptr) << "the house video is on screen";

  // 5 s of video, 0.9 s to the reward, 1.5 s to the revive.
  const double took = runUntil("revived", 9.0);
  // The three waits add up to 7.4 s; the bounds leave 0.4 s on either side.
  ASSERT_GT(took, 7.0);
  EXPECT_LT(took, 7.8);
  EXPECT_EQ(eventCount("rewardGranted"), 1);
  ASSERT_EQ(fighters().size(), 1u) << "the dead fighter is gone";
  SceneObject* back = fighter();
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back, first);
  // Read on the frame of the event, before the fighter has had time to fall from its raised
  // position.
  const Vec3 at = back->transform().position();
  EXPECT_NEAR(at.x, ground.x, 0.05f);
  EXPECT_NEAR(at.z, ground.z, 0.05f);
  EXPECT_NEAR(at.y, ground.y + 1.0f, 0.1f);
  EXPECT_FALSE(GameManager::instance->isGameover);
  EXPECT_EQ(CameraFollow::instance->target.get(), back);
  for (auto* e : w().findComponents<EnemyAI>()) EXPECT_TRUE(e->enableAI) << e->object().name() << " woke up";

  // Out of sight for 3 s: not found by its tag, not hurt by the enemy beside it.
  const int hp = back->getComponent<HealthSystem>()->CurrentHp;
  // 2.8 s and then 0.4 s more put the checks at 2.8 and 3.2 s, on either side of the 3 s limit.
  runSeconds(2.8);
  EXPECT_EQ(w().findWithTag("Player"), nullptr);
  EXPECT_EQ(back->getComponent<HealthSystem>()->CurrentHp, hp);
  runSeconds(0.4);
  EXPECT_EQ(w().findWithTag("Player"), back);

  // A health pickup sees the new fighter.
  HealthSystem* health = back->getComponent<HealthSystem>();
  // Halving the health first leaves the pickup something to restore.
  health->SubstractHealth(health->CurrentHp / 2);
  const int low = health->CurrentHp;
  SceneObject* pickup = Content::of(w()).instantiate("Items/HealthPickup");
  ASSERT_NE(pickup, nullptr);
  pickup->transform().setPosition(back->transform().position());
  runSeconds(0.5);
  EXPECT_GT(health->CurrentHp, low) << "the pickup healed the revived fighter";

  runSeconds(8.0);
  EXPECT_GT(eventCount("health"), 0);
  EXPECT_LT(health->CurrentHp, hp) << "the enemy fights the revived fighter";
}

// act is a plain function pointer, so the lambdas given for it cannot capture; they reach the
// level through their argument.
struct DeclineCase {
  const char* name;
  void (*act)(ReviveLevel&);  // after the offer opened
};
// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
inline void PrintTo(const DeclineCase& c, std::ostream* os) { *os << c.name; }

class ReviveDeclined : public ReviveLevel, public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(ReviveDeclined, EndsInTheGameOverSequenceOnce) {
  startLevel();
  kill();
  ASSERT_TRUE(panelOpen());
  GetParam().act(*this);
  // The slowest path is the countdown: 9.1 s plus 3.3 s puts its menu at 12.4 s, after this wait
  // but within the 4 s that expectGameOverOnce() adds.
  runSeconds(12.0);
  expectGameOverOnce();
  EXPECT_EQ(fighters().size(), 1u) << "the dead fighter stays; no copy appears";
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Paths, ReviveDeclined,
    ::testing::Values(DeclineCase{"Skipped",
                                  [](ReviveLevel& t) {
                                    t.press("WatchVideo");
                                    t.wait(1.0);
                                    ASSERT_TRUE(Advertisement::house()->pressClose())
                                        << "the video's skip control";
                                  }},
                      DeclineCase{"Failed",
                                  [](ReviveLevel&) {
                                    Advertisement::house()->setResult("all", HouseAdResult::Failed);
                                  }},
                      DeclineCase{"FailedAfterThePress",
                                  [](ReviveLevel& t) {
                                    // Set before the press, so the video that the button asks for
                                    // already has its failing result.
                                    Advertisement::house()->setResult("all", HouseAdResult::Failed);
                                    t.press("WatchVideo");
                                  }},
                      DeclineCase{"NoThanks", [](ReviveLevel& t) { t.press("NoThanks"); }},
                      DeclineCase{"CountdownRunsOut", [](ReviveLevel&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReviveLevel, TheCountdownDeclinesAtNinePointOneSeconds) {
  startLevel();
  kill();
  ASSERT_TRUE(panelOpen());
  const double took = runUntil("reviveDeclined", 12.0);
  // The clock starts after kill()'s two frames; those 0.03 s fit in the tolerance of three frames.
  EXPECT_NEAR(took, 9.1, 0.05);
  EXPECT_EQ(revive().Count, 0);
  // Starts on the frame of the decline, so this measures only the gap between the two events.
  const double menu = runUntil("finalMenu", 5.0);
  EXPECT_NEAR(menu, 3.3, 0.05) << "the GameOver menu 3.3 s after the decline";
}

TEST_F(ReviveLevel, NoVideoReadyGoesStraightToGameOver) {
  startLevel();
  // Must come before the death, which is when the offer is decided.
  house()->setReady("all", false);
  kill();
  EXPECT_FALSE(panelOpen());
  EXPECT_EQ(eventCount("reviveOffered"), 0);
  // The decline is published once even though no offer was made.
  expectGameOverOnce();
}

TEST_F(ReviveLevel, ASecondDeathInTheSameLevelIsGameOver) {
  startLevel();
  // With the result preset the revive is due within 4 s, less than the 5 s a played video takes by
  // itself.
  house()->setResult("all", HouseAdResult::Finished);
  ASSERT_NE(fighter(), nullptr);
  const Vec3 placed = fighter()->transform().position();
  kill();  // before the first two-second check of the fighter's ground
  click("WatchVideo");
  ASSERT_GT(runUntil("revived", 4.0), 0.0);
  ASSERT_NE(fighter(), nullptr);
  EXPECT_NEAR(fighter()->transform().position().x, placed.x, 0.05f) << "back where it was placed, not at 0";
  run(2);
  const HealthBar* bar = nullptr;
  for (HealthBar* b : w().findComponents<HealthBar>())
    if (b->isPlayer) bar = b;
  ASSERT_TRUE(bar && bar->HpSlider);
  EXPECT_FLOAT_EQ(bar->HpSlider->value, 1.0f) << "the HUD shows the revived fighter's full health";
  // Outlasts the 3 s out of sight, so the second death strikes a fighter in its normal state.
  runSeconds(3.5);
  kill();
  EXPECT_FALSE(panelOpen()) << "the one revive of the level is used";
  EXPECT_EQ(eventCount("reviveOffered"), 1);
  // The first revive stays in the count, while the single decline must belong to the second death.
  expectGameOverOnce(1);
  EXPECT_EQ(fighters().size(), 1u);
}

TEST_F(ReviveLevel, ARevivedFighterFromACloneNamedTemplateComesFromItsTemplate) {
  startLevel();
  SceneObject* f = fighter();
  ASSERT_NE(f, nullptr);
  f->setName("Hero(Clone)");
  revive().PlayerObj.reset();
  // Called directly to spare the two-second wait; with the reference cleared and the object
  // renamed, the name it records must have lost the "(Clone)" suffix.
  revive()._Check_PlayerPos();
  EXPECT_EQ(revive().PlayerName, "Hero");
}

}  // namespace
