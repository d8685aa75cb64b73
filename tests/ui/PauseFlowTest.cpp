// The pause panel of Level1 as shipped meeting the rest of the level's flow: a restart from the panel,
// the revive offer, the game-over fade and screen, a full-screen ad, and a death while the panel drops
// in. One modal panel at a time, and the kept canvas comes back clean after a reload.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "combat/HealthSystem.h"
#include "game/GLOBAL_VALUE.h"
#include "game/KillBox.h"
#include "game/LevelData.h"
#include "game/LevelFixture.h"
#include "platform/ads/HouseAds.h"
#include "platform/content/Content.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "player/PlayerCombat.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UIFader.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

class PauseFlow : public test::LevelFixture {
 public:
  void wait(double seconds) { runSeconds(seconds); }
  void killFighter() {
    SceneObject* f = fighter();
    ASSERT_NE(f, nullptr);
    f->getComponent<HealthSystem>()->SubstractHealth(100000);
    run(1);
  }
  void click(std::string_view button) {
    SceneObject* b = w().findObject(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->activeInHierarchy()) << button;
    b->getComponent<UiButton>()->Click();
  }
  void press(const std::string& key) {
    ASSERT_TRUE(queueScriptCommand("key down " + key, nullptr));
    run(1);
    ASSERT_TRUE(queueScriptCommand("key up " + key, nullptr));
    run(1);
  }
  Panel_Fly_Controler& panels() { return *Panel_Fly_Controler::instance.get(); }
  Revive_Manager& revive() { return *Revive_Manager::instance; }
  bool offerOpen() { return revive().panel_revive && revive().panel_revive->activeInHierarchy(); }
  bool pauseShown() { return panels().Panel_Pause.get()->activeInHierarchy(); }
  bool backdropShown() { return panels().Panel_Background.get()->activeInHierarchy(); }
  float timeScale() { return w().clock().timeScale(); }
  float overlay() {
    UiImage* img = UIManager::instance->UI_fader->img.get();
    return img->enabled() ? img->color.a : 0.0f;
  }
  bool gameOverShown() {
    SceneObject* p = UIManager::instance->GetPanel_by_Name("GameOver");
    return p && p->activeInHierarchy();
  }
  SceneObject* fighter() {
    auto all = w().findComponents<PlayerCombat>();
    return all.size() == 1 ? &all[0]->object() : nullptr;
  }

 protected:
  void startLevel() {
    w().requireSystem<InputSystem>();  // keys and focus reach the frame as in the game
    GLOBAL_VALUE::currentLevel(1);
    ASSERT_TRUE(loadScene(w(), "Level1"));
    runSeconds(3.0);
    ASSERT_NE(Panel_Fly_Controler::instance.get(), nullptr);
    ASSERT_NE(Revive_Manager::instance.get(), nullptr);
  }
  /// The pause panel is closed and the game runs.
  void expectRunning(const char* when) {
    SCOPED_TRACE(when);
    EXPECT_FALSE(panels().paused());
    EXPECT_FALSE(pauseShown());
    EXPECT_FALSE(backdropShown());
    EXPECT_EQ(timeScale(), 1.0f);
  }
};

// Pause (the on-screen button), then RESTART on the panel, once the game is frozen and once while the
// panel still drops in: the level starts again unpaused, and the next Escape pauses it.
TEST_F(PauseFlow, RestartFromThePanelBringsTheLevelBackUnpaused) {
  startLevel();
  for (double restartAfter : {2.0, 0.3}) {
    SCOPED_TRACE(restartAfter);
    const int starts = eventCount("levelStart");
    panels().btnPause_Game();
    runSeconds(restartAfter);
    click("Restart");
    runSeconds(0.4);
    EXPECT_EQ(eventCount("levelStart"), starts + 1) << "the level loaded again";
    expectRunning("after the reload");
    runSeconds(1.2);  // the new start has faded in
    expectRunning("a second later");
    press("escape");
    EXPECT_TRUE(panels().paused()) << "Escape pauses, not resumes";
    runSeconds(Panel_Fly_Controler::kFreezeDelay + 0.1);
    EXPECT_EQ(timeScale(), 0.0f);
    press("escape");
    runSeconds(0.5);
    expectRunning("after the resume");
  }
}

// Escape while the level fades in pauses once the fade is over, not into a half-dark frozen screen.
TEST_F(PauseFlow, EscapeDuringAFadeWaitsForItsEnd) {
  startLevel();
  UIManager::instance->FadeScreen(false, 1.0f, 0.0f);  // the fade a new start or a shown screen runs
  run(2);
  press("escape");
  EXPECT_FALSE(panels().paused());
  EXPECT_TRUE(panels().pauseQueued());
  runSeconds(0.5);
  EXPECT_FALSE(panels().paused()) << "the fade still runs";
  EXPECT_EQ(timeScale(), 1.0f);
  runSeconds(0.6);
  EXPECT_LT(overlay(), 0.01f);
  EXPECT_TRUE(panels().paused()) << "then the pause comes";
  runSeconds(Panel_Fly_Controler::kFreezeDelay + 0.1);
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_TRUE(pauseShown());
}

// Escape and a focus loss while another modal thing is up are refused, and that thing goes on.
struct RefusedCase {
  const char* name;
  std::function<void(PauseFlow&)> setUp;       // brings the modal state about
  std::function<void(PauseFlow&)> thenGoesOn;  // checks it carried on after the refused pause
  bool adUp = false;  // a full-screen ad takes the keys (Escape closes it), so only a focus loss is sent
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class PauseRefused : public PauseFlow, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PauseRefused, WhileAnotherPanelIsUp) {
  startLevel();
  GetParam().setUp(*this);
  const int refused = eventCount("pauseRefused");
  // Under an ad the level behind stays as it was (a restart's reload waits there with its panel).
  const bool pausedBefore = panels().paused();
  const auto unchanged = [&](const char* when) {
    if (!GetParam().adUp) return expectRunning(when);
    SCOPED_TRACE(when);
    EXPECT_EQ(panels().paused(), pausedBefore);
  };
  if (!GetParam().adUp) {
    press("escape");
    run(1);
    unchanged("after Escape");
  }
  Input::instance().loseFocus();
  run(2);
  unchanged("after the focus loss");
  EXPECT_EQ(eventCount("pauseRefused"), refused + (GetParam().adUp ? 1 : 2));
  runSeconds(0.8);
  unchanged("a moment later");
  GetParam().thenGoesOn(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Modal, PauseRefused,
    ::testing::Values(RefusedCase{"ReviveOffer",
                                  [](PauseFlow& t) {
                                    t.killFighter();
                                    ASSERT_TRUE(t.offerOpen());
                                  },
                                  [](PauseFlow& t) {
                                    t.wait(1.0);
                                    EXPECT_TRUE(t.offerOpen());
                                    EXPECT_LE(t.revive().Count, t.revive().CountMax - 2)
                                        << "the countdown goes on";
                                  }},
                      RefusedCase{"GameOverFade",
                                  [](PauseFlow& t) {
                                    t.killFighter();
                                    t.click("NoThanks");
                                    t.wait(2.4);  // the screen darkens from 2 s on
                                    ASSERT_GT(t.overlay(), 0.1f);
                                    ASSERT_FALSE(t.gameOverShown());
                                  },
                                  [](PauseFlow& t) {
                                    t.wait(0.5);
                                    EXPECT_TRUE(t.gameOverShown()) << "GAME OVER comes on time";
                                    t.wait(1.5);
                                    EXPECT_LT(t.overlay(), 0.05f) << "and the dim clears";
                                  }},
                      RefusedCase{"GameOverFadingIn",
                                  [](PauseFlow& t) {
                                    t.killFighter();
                                    t.click("NoThanks");
                                    for (int i = 0; i < 60 * 5 && !t.gameOverShown(); ++i) t.wait(1.0 / 60.0);
                                    ASSERT_TRUE(t.gameOverShown());
                                    t.wait(0.1);
                                  },
                                  [](PauseFlow& t) {
                                    t.wait(0.6);
                                    EXPECT_LT(t.overlay(), 0.05f) << "the fade-in dim clears";
                                  }},
                      RefusedCase{"RewardedVideo",
                                  [](PauseFlow& t) {
                                    t.killFighter();
                                    t.click("WatchVideo");
                                    ASSERT_NE(Advertisement::house()->showing(), nullptr);
                                  },
                                  [](PauseFlow& t) {
                                    EXPECT_NE(Advertisement::house()->showing(), nullptr)
                                        << "the video plays on";
                                  },
                                  true},
                      // The restart's interstitial stays up over the level it reloaded.
                      RefusedCase{"InterstitialOverARestart",
                                  [](PauseFlow& t) {
                                    Constants::TimeToShowAds = 0.0f;
                                    Advertisement::house()->allowHeadlessInterstitials(true);
                                    t.panels().btnPause_Game();
                                    t.wait(1.0);
                                    t.click("Restart");
                                    t.wait(0.5);
                                    ASSERT_NE(Advertisement::house()->showing(), nullptr);
                                  },
                                  [](PauseFlow& t) {
                                    EXPECT_NE(Advertisement::house()->showing(), nullptr);
                                    EXPECT_FALSE(t.offerOpen());
                                  },
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape, then the fighter dies while the panel still drops in: the panel goes and the offer counts
// down at normal speed rather than freezing under the pause.
TEST_F(PauseFlow, APauseStillArrivingWhenTheFighterDiesClosesForTheReviveOffer) {
  startLevel();
  press("escape");
  ASSERT_TRUE(panels().paused());
  runSeconds(0.2);
  killFighter();
  ASSERT_TRUE(offerOpen());
  runSeconds(1.5);
  expectRunning("after the death");
  EXPECT_TRUE(offerOpen());
  EXPECT_LE(revive().Count, revive().CountMax - 2);
}

// Escape, then a fall into a pit while the panel still drops in: the pause closes, the screen goes dark
// and the level starts again running, with no freeze left over.
TEST_F(PauseFlow, APauseStillArrivingWhenAPitReloadsTheLevelLeavesTheNewStartRunning) {
  w().requireSystem<InputSystem>();
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data);
  KillBox* pit = nullptr;
  const auto& entries = data->myReskinJob.at(0).enemy_Level_Scene;
  for (std::size_t i = 0; i < entries.size() && !pit; ++i) {
    GLOBAL_VALUE::currentLevel(static_cast<int>(i) + 1);
    ASSERT_TRUE(loadScene(w(), data->mapData.at(static_cast<std::size_t>(entries[i].sceneName))));
    runSeconds(2.0);
    for (KillBox* k : w().findComponents<KillBox>())
      if (k->RestartOnPlayerKill) pit = k;
  }
  ASSERT_NE(pit, nullptr) << "some level of the first variant has a pit that restarts it";
  const int starts = eventCount("levelStart");
  press("escape");
  ASSERT_TRUE(panels().paused());
  runSeconds(0.1);
  fighter()->transform().setPosition(pit->transform().position());
  runSeconds(0.3);
  EXPECT_FALSE(panels().paused()) << "the pause gives way to the reload";
  runSeconds(1.0);
  EXPECT_EQ(eventCount("levelStart"), starts + 1);
  expectRunning("after the reload");
  runSeconds(1.5);
  expectRunning("later");
  EXPECT_LT(overlay(), 0.05f) << "the new start has faded in";
}

}  // namespace
