#pragma once
// EnemyWaveSystem: brings a level's enemies in wave by wave. Its children, in sibling order, are the
// waves: every child tagged other than "Untagged" (an enemy, or a placeholder tagged "enemy_lv1",
// "enemy_lv2", "enemy_lv3" or "enemy_boss") joins the current wave, and an "Untagged" child closes it
// as its area collider. On creation every enemy is hidden; a wave starts with its enemies appearing
// (placeholders replaced by roster enemies), runs until none of them is left, then its area collider
// becomes a gate that starts the next wave when the fighter walks into it. After the last wave the
// game manager's level-complete sequence runs.
//
// Two soft-locks are closed on purpose: a wave counts as cleared once none of its entries still exists
// (a kill box destroys an enemy without a death), and a wave that is empty when it becomes current is
// cleared at once.

#include <string>
#include <utility>
#include <vector>

#include "enemies/EnemyWave.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

class EnemyWaveSystem : public kb::Behaviour {
  KB_COMPONENT(EnemyWaveSystem, kb::Behaviour)
 public:
  static inline kb::Ref<EnemyWaveSystem> instance;

  /// Authored: without gates, each wave starts as soon as the previous one is cleared.
  bool isNo_Restricted = false;
  /// Authored: how many enemies engage at once.
  int MaxAttackers = 3;
  /// The waves in order, rebuilt from the children on creation.
  std::vector<EnemyWave> EnemyWaves;
  /// The wave in play; the number of waves once all are cleared.
  int currentWave = 0;
  /// Authored but not read: the level-complete sequence uses the game manager's fields.
  bool activateSlowMotionOnLastHit = false;
  float effectDuration = 1.5f;
  bool loadNewLevel = false;
  std::string levelName;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onDestroy() override;

  void AutoGet_EnemyWaves();
  void DisableAllEnemies();
  /// Starts the current wave (once): its enemies appear and the tactics are handed out 0.1 s later.
  void StartNewWave();
  /// Opens the cleared wave's gate, shows the current wave's area, hands it to the camera.
  void UpdateAreaColliders();
  /// An enemy died (EnemyActions::OnUnitDestroy).
  void onUnitDestroy(kb::SceneObject* g);
  bool allWavesCompleted() const;
  void SetEnemyTactics();

  /// The area collider of the wave in play (none for a wave without gate, or after the last wave):
  /// what the level camera keeps to.
  kb::BoxCollider* currentAreaCollider() const;
  /// Forgets the instance (a new world; tests).
  static void reset() { instance.reset(); }

 private:
  /// The current wave lost its last entry: move on to the next wave or end the level.
  void waveCleared();
  /// Entries of the running wave with their trace labels, to tell a removal without a death.
  std::vector<std::pair<kb::Ref<kb::SceneObject>, std::string>> m_watched;
  int m_startedWave = -1;
  bool m_levelCompleteStarted = false;
  kb::SubscriptionId m_subscription = 0;
};
