#pragma once
// Panel_Fly_Controler: the panels that slide over the screen — the pause panel (resume, restart and
// the two volume sliders) and the shop's pop-ups. Panels enter and leave by named states of the
// animator on the controller's object ("Up" / "Up_return" for pop-ups, "Down" / "Down_return" for the
// pause panel), each move with the squish sound. Pausing freezes the game once the panel has arrived
// (0.6 s); resuming unfreezes at once and cancels a freeze still pending, so the game never stays
// frozen behind a closed panel. The pause keys (escape and the pad's start button unless the player
// remapped them, see FighterKeys) and the window losing focus pause too.
//
// One modal panel at a time: a pause is refused while the level is decided (the fighter is down, with
// the revive offer, the game-over fade and screen; or the level is complete) and while a full-screen
// ad is up; one asked for while the screen fades or a scene change waits comes once that is over. A
// pause already open when one of those begins closes again, so no freeze ever holds a game-over fade,
// a revive countdown or an ad.

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class Animator;
class SceneObject;
class UiSlider;
class UiText;
}  // namespace kb

class Panel_Fly_Controler : public kb::Behaviour {
  KB_COMPONENT(Panel_Fly_Controler, kb::Behaviour)
 public:
  /// The most recently created controller.
  static inline kb::Ref<Panel_Fly_Controler> instance;

  kb::Ref<kb::SceneObject> Panel_Background;
  kb::Ref<kb::SceneObject> Panel_CharAds;
  kb::Ref<kb::SceneObject> Panel_CharDiamond;
  kb::Ref<kb::UiText> txtPanel_CharDiamond;
  kb::Ref<kb::SceneObject> Panel_CharLevel;
  kb::Ref<kb::UiText> txtPanel_CharLevel;
  /// The fighter the unlock pop-ups are about (set by the shop button that opens one); absent: none.
  kb::Ref<kb::UiText> txtPanel_CharName;
  /// The diamond pop-up's line saying why BUY was refused; empty while nothing was refused.
  kb::Ref<kb::UiText> txtPanel_CharMessage;
  kb::Ref<kb::SceneObject> Panel_DiamondAds;
  kb::Ref<kb::SceneObject> Panel_Pause;
  kb::Ref<kb::UiSlider> sliderVolume_Music;
  kb::Ref<kb::UiSlider> sliderVolume_Voice;
  /// The animator on this object, taken on the first frame.
  kb::Ref<kb::Animator> myAni;
  /// The pause keys and focus loss pause the game (a level's pause panel; off for the
  /// menu's pop-ups).
  bool pauseOnSignals = false;

  /// Game seconds the pause panel takes to arrive before the game freezes, and to leave after resume.
  static constexpr float kFreezeDelay = 0.6f;
  static constexpr float kHideDelay = 0.4f;

  // Pop-ups
  void Show_Panel_CharAds();
  void Show_Panel_CharDiamond(int diamond);
  void Show_Panel_CharLevel(int level);
  void Show_Panel_DiamondAds();
  /// Names the fighter on the unlock pop-ups; the shop button calls it before it opens one.
  void SetPanelCharName(const std::string& name);
  /// The video pop-ups' buttons: with an ad controller in the run, store the reward code (1 unlock the
  /// shop's fighter, 2 diamonds), ask for a rewarded video and close the pop-up; without one, nothing.
  void btnCharAds_unlock();
  /// Buys the shop's fighter (currentCharName_shop) for its price: refused with the "not enough" sound
  /// and a line on the pop-up saying how many diamonds are missing when the stored balance is short
  /// (the pop-up stays), else spent, unlocked and the pop-up closed.
  void btnCharDiamond_unlock();
  void btn_AddDiamon_Reward();
  void btnExit();
  void Disable_All_Panel();

  // Moves
  void FlyUp();
  void FlyUp_return();
  void FlyDown();
  void FlyDown_return();

  // Pause
  void btnPause_Game();
  void btnResume();
  void btnResetGame();
  void sliderVolumeMusic();
  void sliderVolumeVoice();
  void UpdateSliderVolume();
  /// True from the pause press until resume.
  bool paused() const { return m_paused; }
  /// True while a pause asked for during a fade waits for the fade's end.
  bool pauseQueued() const { return m_pauseQueued; }
  /// Why a pause would be refused now ("" when it may pause).
  std::string pauseRefusal() const;
  /// The canvas came along into a new scene: no pause, no frozen clock, every panel and the backdrop
  /// off, nothing pending.
  void ClearForNewScene();

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onDestroy() override;

 private:
  void move(const char* state, bool backdrop);
  /// Why an open pause must close now ("" when it may stay).
  std::string pauseEnded() const;
  kb::Routine freezeAfterArrival();
  kb::Routine hideAfterLeaving();
  bool m_paused = false;
  bool m_pauseQueued = false;  // asked for during a fade; comes when it ends
  kb::RoutineId m_freeze = 0;
  kb::RoutineId m_hide = 0;
};
