#pragma once
// The plain records the data asset LevelData is made of, fields in authored order with their
// defaults. They are small and only meaningful inside LevelData, so they share one header:
//   SoundThemes_Data, CharacterData, Enemy_Para, EnemyData, Reskin_job_Setting, PlayerList,
//   Enemy_Level_Scene, Reskin_job, Enemy_List_4_Level, ThongSo_Char

#include <string>
#include <vector>

#include "platform/core/FieldTypes.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"

namespace kb {
class SceneObject;
}

/// A named sound of the authoring tool (not read by the game).
struct SoundThemes_Data {
  KB_RECORD(SoundThemes_Data)
  std::string name;
  kb::AssetPath Sound;
};

/// One fighter of the catalogue.
struct CharacterData {
  KB_RECORD(CharacterData)
  std::string name;
  std::string CharID;
  std::string NameOnGame;
  /// The fighter's template; its object name keys the purchase ("bought" + name).
  kb::Ref<kb::SceneObject> Prefab;
  /// Full-figure picture (256 x 512 sprite in the shop) and portrait (256 x 256 on the HUD).
  kb::AssetPath Pic;
  kb::AssetPath Icon;
  std::string GhiChu;
  int Power = 0;
  int Speed = 0;
  int Jump = 0;

  /// What the shop and the HUD show: `NameOnGame`, or `name` when it is empty.
  const std::string& displayName() const { return NameOnGame.empty() ? name : NameOnGame; }
  /// The object name of `Prefab` ("" when it is unset or gone).
  std::string prefabName() const;
};

/// Combat parameters of one enemy kind.
struct Enemy_Para {
  KB_RECORD(Enemy_Para)
  std::string GhiChu;
  /// 1, 2, 3 the ordinary tiers, 4 the boss tier; any other value is in no tier.
  int Level = 1;
  int MaxHp = 20;
  float WalkSpeed = 1.2f;
  int Damage_Attack1 = 1;
  int Damage_Attack2 = 2;
  int Damage_Attack3 = 2;
  float HitZ_Range = 2.0f;
  float DefendChance = 15.0f;
};

/// One enemy kind of the catalogue.
struct EnemyData {
  KB_RECORD(EnemyData)
  std::string name;
  std::string enemyID;
  kb::Ref<kb::SceneObject> Prefab;
  Enemy_Para ThongSo_Enemy;
  int Group1 = 0;
  int Group2 = 0;
};

/// Tuning of one game variant.
struct Reskin_job_Setting {
  KB_RECORD(Reskin_job_Setting)
  bool isPickupGame = false;
  bool isReviveEnable = true;
  /// 0 normal follow camera, 1 pick-up camera.
  int CameraPos = 1;
  int KnockDown_Hit_P = 1;
  float KnockDown_UP_P = 4.0f;
  float KnockDown_Force_P = 3.0f;
  int KnockDown_Hit_E = 2;
  float KnockDown_UP_E = 4.0f;
  float KnockDown_Force_E = 3.0f;
  int NumberLevel = 30;
};

/// How a shop entry's price code unlocks its fighter (while it is not bought yet).
enum class ShopUnlock { Free, Video, Diamonds, LevelReached };

/// One shop entry.
struct PlayerList {
  KB_RECORD(PlayerList)
  /// Index into LevelData::charData (a number, despite the name).
  int charName = 0;
  /// Price code: 0 free, 999 one rewarded video, 1..998 and above 999 diamonds, below 0 a level lock.
  int shopCost = 0;

  ShopUnlock unlock() const;
  /// Diamonds asked for; 0 unless unlock() is Diamonds.
  int diamondPrice() const { return unlock() == ShopUnlock::Diamonds ? shopCost : 0; }
  /// The level number a level lock shows (-shopCost, at most INT_MAX); 0 for other codes.
  int lockLevel() const;
  /// For a level lock: true once the stored levelReach exceeds -shopCost (level -shopCost completed).
  bool levelLockOpen(int levelReach) const;
};

/// One level of a variant.
struct Enemy_Level_Scene {
  KB_RECORD(Enemy_Level_Scene)
  /// Index into LevelData::mapData (a number, despite the name).
  int sceneName = 0;
  /// Every enemy whose Group1 or Group2 equals it may appear.
  int enemyGroup = 0;
  /// Index into LevelData::musicClip.
  int music = 0;
};

/// One game variant.
struct Reskin_job {
  KB_RECORD(Reskin_job)
  std::string GameName;
  std::string GhiChú;
  Reskin_job_Setting myReskin_Job_Setting;
  std::vector<PlayerList> playerList;
  int playerListLeng = 0;
  std::vector<Enemy_Level_Scene> enemy_Level_Scene;
};

/// The enemy templates of one level by tier; built at run time by the roster keeper, never authored.
struct Enemy_List_4_Level {
  KB_RECORD(Enemy_List_4_Level)
  std::vector<kb::Ref<kb::SceneObject>> LV1_Enemy;
  std::vector<kb::Ref<kb::SceneObject>> LV2_Enemy;
  std::vector<kb::Ref<kb::SceneObject>> LV3_Enemy;
  std::vector<kb::Ref<kb::SceneObject>> Boss_Enemy;
};

/// Declared beside the other records; nothing holds one.
struct ThongSo_Char {
  KB_RECORD(ThongSo_Char)
  int WalkSpeed = 0;
  int ZSpeed = 0;
  int JumpForce = 0;
  int Damage_Punch1 = 0;
  int Damage_Punch2 = 0;
  int Damage_Punch3 = 0;
  int Damage_JumpKick = 0;
  int Damage_GroundKick = 0;
};
