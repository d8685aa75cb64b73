#pragma once
// Revive_Manager: one per level scene. When the fighter dies and a rewarded video is ready, it offers
// one revive per level on its panel, with a countdown of CountMax steps. A finished video brings a
// fresh copy of the fighter back one unit above where it last stood on the ground, wakes the enemies
// and keeps the fighter out of their sight (untagged) for 3 s. Declining, the countdown running out,
// no revive left, or a video that is skipped or fails after the player asked for it, all end in the
// game-over sequence, once per death.

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {
class UiText;
}

class Revive_Manager : public kb::Behaviour {
  KB_COMPONENT(Revive_Manager, kb::Behaviour)
 public:
  static inline kb::Ref<Revive_Manager> instance;

  /// The fighter's object name without "(Clone)": the template under "Player/" it is revived from.
  std::string PlayerName;
  kb::Ref<kb::SceneObject> PlayerObj;
  kb::Vec3 revivePos{0.0f, 0.0f, 0.0f};
  kb::Ref<kb::SceneObject> myCanvas;
  kb::Ref<kb::SceneObject> panel_revive;
  kb::Ref<kb::SceneObject> panel_select_pos;
  int Revive_Times = 1;
  kb::Ref<kb::UiText> txtCount;
  int CountMax = 10;
  int Count = 0;
  /// Seconds the revived fighter stays untagged (out of the enemies' sight).
  float untargetableSeconds = 3.0f;

  void onCreate() override;
  void onFirstFrame() override;
  void onDestroy() override;

  /// Opens the offer (or declines when no revive is left).
  void GameOver();
  void btnNo_Revive();
  void btnRevive();
  void ProgressRevive_After_ViewAds();
  /// The video asked for by btnRevive ended without its reward (skipped, failed): a decline.
  void VideoNotFinished(std::string result);
  void _Check_PlayerPos();

  kb::Routine Check_PlayerPos();
  kb::Routine Start_Count(float timer);
  kb::Routine ReViveCharacter();
  kb::Routine StopEnemy_WhenRevive(kb::Ref<kb::SceneObject> fighter);

  /// True from the press of the video button until the video's end is heard of.
  bool waitingForVideo() const { return m_waitingForVideo; }

  static void reset() { instance.reset(); }

 private:
  bool countVisible() const;
  bool m_waitingForVideo = false;
  bool m_declined = false;  // the game-over sequence of this death has started
  bool m_reviving = false;
};
