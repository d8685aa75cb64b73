#pragma once
// GameManager: the level's single manager. On creation it publishes itself, makes sure the process-wide
// services exist (ad controller, Master, sound manager), and applies the active variant's camera style
// and knock-down tuning; on its first frame it decides the next level, finds the screen manager, starts
// the level music and shows the level caption. It owns the level's two ends: the level-complete
// sequence (started by the wave system after the last wave) and the game-over step (the fighter's death).
// It is the fighter's link to the level (PlayerLinks::gameManager / gameOver) while it lives.

#include <cstdint>
#include <memory>
#include <string>

#include "game/LevelDataRecords.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class LevelData;
class IScreenManager;

class GameManager : public kb::Behaviour {
  KB_COMPONENT(GameManager, kb::Behaviour)
 public:
  /// The current level's manager; a newer one replaces it.
  static inline kb::Ref<GameManager> instance;

  // [SECTION] Level start
  std::shared_ptr<LevelData> myLevelData;
  /// Tuning of the active variant (a copy; defaults when the asset is missing).
  Reskin_job_Setting myReskin_Job_Setting;
  /// Players and enemies take their knock-down tuning from this manager. Authored, and switched on at
  /// creation when the active variant is a pick-up game.
  bool isPickupGame = false;
  /// The variant's camera style, 0 normal, 1 pick-up; the level camera reads it from here.
  int CameraPos = 0;
  /// Authored: where the camera rig stands in the normal and in the pick-up style.
  kb::Ref<kb::SceneObject> trsCamera_Nor;
  kb::Ref<kb::SceneObject> trsCamera_PG;
  int KnockDown_Hit_Player = 1;
  float KnockDown_UP_Player = 4.0f;
  float KnockDown_Force_Player = 3.0f;
  int KnockDown_Hit_Enemy = 2;
  float KnockDown_UP_Enemy = 4.0f;
  float KnockDown_Force_Enemy = 3.0f;
  /// Authored layer mask: ground on which a fallen player dies.
  std::uint32_t DeadGround_Layer = 0;
  /// The scene's screen manager (a behaviour implementing IScreenManager), found on the first frame.
  kb::Ref<kb::Behaviour> UI;

  // [SECTION] Level outcome
  bool isGameover = false;
  bool activateSlowMotionOnLastHit = false;
  float effectDuration = 1.5f;
  bool loadNewLevel = false;
  std::string Name_NextLevel;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onFirstFrame() override;
  void onDestroy() override;

  void Check_Function_Needed();
  void KhaiBao_Reskin_job_Setting();
  /// Decides loadNewLevel and Name_NextLevel from the stored currentLevel.
  void XacDinh_Nextlevel();
  /// Shows the level caption from the template "txtLevel_Canvas".
  void Call_txtLevel();
  /// Asks the sound manager to play the current level's music.
  void PlayLevelMusic();
  /// Asks the ad controller for an interstitial (paced by it).
  void RequestInterstitial();

  /// The level-complete sequence; the wave system runs it on its own behaviour. While the fighter is
  /// dead (game over) it completes nothing: the win waits for a revive (FighterRevived).
  kb::Routine LevelComplete();
  /// The fighter died: the game-over step, once. Refused once the level-complete sequence runs.
  void GameOver();
  /// A revive brought a fighter back: a level whose last wave fell meanwhile completes now.
  void FighterRevived();
  /// True from the start of the level-complete sequence (the level is won) until the scene goes.
  bool levelCompleting() const { return m_levelCompleting; }
  /// The game-over sequence: ends in the "GameOver" menu.
  kb::Routine ReStartLevel();

  /// The screen manager as its interface; nullptr when the scene has none.
  IScreenManager* screens() const;
  /// The first behaviour of the world implementing IScreenManager; nullptr when none.
  static kb::Behaviour* findScreenManager(kb::World& world);
  /// Forgets the instance (a new world; tests).
  static void reset() { instance.reset(); }

 private:
  void installPlayerLinks();
  bool m_levelCompleting = false;
  bool m_completeOnRevive = false;
};
