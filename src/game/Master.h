#pragma once
// Master: the process-wide keeper of the active game variant and of the enemy rosters. Made by the
// first level scene's game manager and kept across scene loads; later copies remove themselves. On its
// first frame it sorts the enemy catalogue into four tiers for every level of the variant; the wave
// system then asks it for an enemy of a tier, and the next-level step for a level's scene.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/LevelDataRecords.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class LevelData;

class Master : public kb::Behaviour {
  KB_COMPONENT(Master, kb::Behaviour)
 public:
  /// The single instance; absent until the first one is created.
  static inline kb::Ref<Master> instance;

  /// The data asset "LevelData" (shared with every other loader); empty when it is missing.
  std::shared_ptr<LevelData> myLevelData;
  /// The active variant, myReskinJob[gameSelect]; nullptr when the asset or the index is bad.
  const Reskin_job* myReskin_job = nullptr;
  /// One roster per level: entry N - 1 is level N.
  std::vector<Enemy_List_4_Level> enemy_List_4_Level;

  void onCreate() override;
  void onFirstFrame() override;
  void onDestroy() override;

  /// Builds every level's roster from the catalogue (once per run, on the first frame).
  void Init_EnemyList4Level();
  /// A template of the tier `tag` asks for ("enemy_lv1", "enemy_lv2", "enemy_lv3", "enemy_boss"),
  /// drawn from the current level's roster, with its kind's catalogue values written onto it. nullptr
  /// (one error line naming the variant, level and tier) when the tier holds no enemy or the level has
  /// no roster.
  kb::SceneObject* Get_Enemy_by_Scene_Tag(std::string_view tag);
  /// Writes the catalogue parameters of the kind whose template is `enemyObj` onto it.
  void Change_EnemyPara_byName(kb::SceneObject* enemyObj);
  /// The template of the first catalogue record called `name`; nullptr (logged) when there is none.
  kb::SceneObject* Get_Enemy_by_Name(std::string_view name);
  /// The scene of the level whose roster index is `id` (level id + 1); "" (logged) when out of range.
  std::string XacDinh_Scene_byID(int id);

  /// True when `tag` is one of the four placeholder tags.
  static bool isPlaceholderTag(std::string_view tag);
  /// Forgets the instance (a new world; tests).
  static void reset() { instance.reset(); }

 private:
  bool m_rostersBuilt = false;
};
