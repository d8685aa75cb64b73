// The pause panel of the level canvas (the real "UI" template and sound manager): the freeze after
// the panel's arrival, a resume inside that time, the slide out, the platform's pause signals, the
// volume sliders and the restart.

#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "game/AdLinks.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelFixture.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "ui/Panel_Fly_Controler.h"

using namespace kb;

namespace {

// The tests step the scene in fixed spans and read the clock's scale, the panel's active flag and
// the name of the current animation state.
class PausePanel : public test::LevelFixture {
 protected:
  // SoundManager::instance is static and would outlast the test, so it is cleared here to keep one
  // test's manager out of the next.
  ~PausePanel() override { SoundManager::instance.reset(); }
  void load(const char* name = "Level") {
    w().requireSystem<InputSystem>();  // keys and focus reach the frame as in the game
    loadText(R"({"template": "SoundManager"}, {"template": "UI"})", name);
    run(1);
  }
  // Looks the controller up on each call, so after a restart it yields the new scene's one. It
  // dereferences without a check, so a scene must be loaded first.
  Panel_Fly_Controler& panels() { return *Panel_Fly_Controler::instance.get(); }
  float timeScale() { return w().clock().timeScale(); }
  bool pauseShown() { return panels().Panel_Pause.get()->activeSelf(); }
  std::string state() { return std::string(panels().myAni.get()->currentStateName()); }
};

TEST_F(PausePanel, PauseFreezesOnceThePanelHasArrivedAndResumeUnfreezesAtOnce) {
  load();
  panels().btnPause_Game();
  EXPECT_TRUE(pauseShown());
  EXPECT_TRUE(panels().Panel_Background.get()->activeSelf());
  EXPECT_EQ(state(), "Down");
  // This check and the one 0.1 s later bracket the freeze: it must fall between 0.55 s and 0.65 s
  // after the pause.
  runSeconds(0.55);
  EXPECT_EQ(timeScale(), 1.0f) << "the game runs while the panel drops in";
  runSeconds(0.1);
  EXPECT_EQ(timeScale(), 0.0f);
  runSeconds(2.0);
  EXPECT_EQ(timeScale(), 0.0f);
  panels().btnResume();
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(state(), "Down_return");
  // The hide is bracketed in the same way, between 0.35 s and 0.45 s after the resume.
  runSeconds(0.35);
  EXPECT_TRUE(pauseShown()) << "the panel is still leaving";
  runSeconds(0.1);
  EXPECT_FALSE(pauseShown());
  EXPECT_FALSE(panels().Panel_Background.get()->activeSelf());
  EXPECT_EQ(eventCount("paused"), 2);
}

TEST_F(PausePanel, AResumeBeforeThePanelArrivesCancelsThePendingFreeze) {
  load();
  // The offsets resume in the very frame of the pause, halfway through the drop, and just short of
  // the freeze. The scene is not reloaded, so each later pass also starts from what the one before
  // left behind.
  for (double at : {0.0, 0.3, 0.59}) {
    SCOPED_TRACE(at);
    panels().btnPause_Game();
    runSeconds(at);
    panels().btnResume();
    // Long enough for a leftover freeze to strike, and for the panel to finish leaving, before the
    // checks.
    runSeconds(1.5);
    EXPECT_EQ(timeScale(), 1.0f) << "never frozen behind a closed panel";
    EXPECT_FALSE(pauseShown());
  }
}

TEST_F(PausePanel, APauseWhileThePanelLeavesKeepsItUp) {
  load();
  panels().btnPause_Game();
  // 0.7 s is past the freeze, so the resume starts from a stopped game.
  runSeconds(0.7);
  panels().btnResume();
  // The second pause comes 0.2 s into the slide out, while the first resume's hide is still to
  // come.
  runSeconds(0.2);
  panels().btnPause_Game();
  // Now 0.5 s after the resume, past the 0.45 s by which an undisturbed hide is done.
  runSeconds(0.3);
  EXPECT_TRUE(pauseShown()) << "the earlier resume's hide does not take the new pause's panel away";
  // 0.3 s and 0.4 s make 0.7 s since the second pause, enough for its own freeze.
  runSeconds(0.4);
  EXPECT_EQ(timeScale(), 0.0f);
}

TEST_F(PausePanel, EscapeAndThePadsStartToggleThePauseAndLosingFocusPauses) {
  load();
  auto press = [&](const char* key) {
    // Down and up go into separate frames, so the key is seen pressed and is released again before
    // the next press.
    for (auto kind : {InputCommand::Kind::KeyDown, InputCommand::Kind::KeyUp}) {
      InputCommand c;
      c.kind = kind;
      c.key = keyFromName(key);
      Input::instance().queueCommand(c);
      run(1);
    }
  };
  press("escape");
  EXPECT_TRUE(panels().paused());
  runSeconds(0.7);
  EXPECT_EQ(timeScale(), 0.0f);
  press("joystick button 6");
  EXPECT_FALSE(panels().paused());
  EXPECT_EQ(timeScale(), 1.0f);
  // The panel is gone 0.45 s after a resume, so the focus loss below meets a closed panel.
  runSeconds(0.5);

  Input::instance().loseFocus();
  run(1);
  EXPECT_TRUE(panels().paused());
  runSeconds(0.7);
  EXPECT_EQ(timeScale(), 0.0f);
  Input::instance().loseFocus();
  run(1);
  EXPECT_TRUE(panels().paused()) << "a second focus loss does not resume";
}

TEST_F(PausePanel, TheVolumeSlidersApplyAtOnceAndAreRememberedAfterARestart) {
  // Stored before the load, because the sliders and sources take their first values from the
  // settings. The two volumes differ so that a mix-up of music and voice would show.
  GLOBAL_VALUE::Volume_Music(0.8f);
  GLOBAL_VALUE::Volume_Voice(0.6f);
  load();
  panels().btnPause_Game();
  UiSlider& music = *panels().sliderVolume_Music.get();
  UiSlider& voice = *panels().sliderVolume_Voice.get();
  EXPECT_FLOAT_EQ(music.value, 0.8f);
  EXPECT_FLOAT_EQ(voice.value, 0.6f);
  AudioSource& musicSource = *SoundManager::instance.get()->MusicSource.get();
  // Zero is the edge case: it must be stored and read back as a real volume, not taken for a
  // missing setting.
  music.SetValue(0.0f);
  voice.SetValue(0.3f);
  EXPECT_FLOAT_EQ(musicSource.volume, 0.0f) << "the music goes silent at once";
  EXPECT_FLOAT_EQ(SoundManager::instance.get()->VoiceSource.get()->volume, 0.3f);
  EXPECT_FLOAT_EQ(GLOBAL_VALUE::Volume_Music(), 0.0f);

  panels().btnResetGame();
  run(2);
  EXPECT_EQ(timeScale(), 1.0f) << "the restarted scene runs at normal speed";
  // Stops the test here if the restart left no controller, since panels() would dereference null.
  // The slider references taken above belong to the old scene and are not used again.
  ASSERT_TRUE(Panel_Fly_Controler::instance);
  EXPECT_FLOAT_EQ(panels().sliderVolume_Music.get()->value, 0.0f);
  EXPECT_FLOAT_EQ(panels().sliderVolume_Voice.get()->value, 0.3f);
}

TEST_F(PausePanel, ThePopUpsRiseWithTheirTextAndLeaveOnExit) {
  load();
  panels().Show_Panel_CharLevel(5);
  EXPECT_EQ(state(), "Up");
  EXPECT_TRUE(panels().Panel_CharLevel.get()->activeSelf());
  EXPECT_EQ(panels().txtPanel_CharLevel.get()->text, "Level 5");
  panels().Show_Panel_CharDiamond(50);
  EXPECT_EQ(panels().txtPanel_CharDiamond.get()->text, "50");
  panels().btnExit();
  EXPECT_EQ(state(), "Up_return");
  // Called directly instead of waiting for the slide out, so the checks need no further frame.
  panels().Disable_All_Panel();
  EXPECT_FALSE(panels().Panel_CharLevel.get()->activeSelf());
  EXPECT_FALSE(panels().Panel_Background.get()->activeSelf());
}

TEST_F(PausePanel, TheVideoButtonsStoreTheRewardAndAskForAVideoOnlyWithAnAdController) {
  load();
  GLOBAL_VALUE::RewardChoose(0);
  panels().Show_Panel_DiamondAds();
  panels().btn_AddDiamon_Reward();
  EXPECT_EQ(state(), "Up") << "no ad controller: the pop-up stays";
  EXPECT_EQ(GLOBAL_VALUE::RewardChoose(), 0);

  int videos = 0;
  // Setting this hook is what makes an ad controller present for the buttons.
  AdLinks::showRewardVideo = [&] {
    ++videos;
    return true;
  };
  struct Case {
    void (Panel_Fly_Controler::*button)();
    int reward;
  };
  for (const Case& c : {Case{&Panel_Fly_Controler::btnCharAds_unlock, GLOBAL_VALUE::kRewardUnlockFighter},
                        Case{&Panel_Fly_Controler::btn_AddDiamon_Reward, GLOBAL_VALUE::kRewardDiamonds}}) {
    // Opened again for each button, because the button before has sent the pop-up away.
    panels().Show_Panel_CharAds();
    (panels().*c.button)();
    EXPECT_EQ(GLOBAL_VALUE::RewardChoose(), c.reward);
    EXPECT_EQ(state(), "Up_return");
  }
  EXPECT_EQ(videos, 2);
  // The hook captures the local counter by reference and AdLinks outlives the test, so it must be
  // removed before the counter goes out of scope.
  AdLinks::clear();
}

}  // namespace
