/*
 * Registers the catalogue's records for reflection and decodes shop price codes. Each describe
 * lists a record's fields under string keys, and larger records contain smaller ones: Enemy_Para
 * sits in EnemyData, while the settings, shop rows and level rows sit in Reskin_job. The shop
 * logic reads one number, shopCost: unlock sorts it into a kind, and lockLevel and levelLockOpen
 * interpret the negative codes. Those two check the sign themselves, so unlock need not be called
 * first.
 */
#include "game/LevelDataRecords.h"

#include <limits>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"

KB_DEFINE_RECORD(SoundThemes_Data, "SoundThemes_Data")
void SoundThemes_Data::describe(kb::TypeBuilder<SoundThemes_Data>& t) {
  t.field("name", &SoundThemes_Data::name).field("Sound", &SoundThemes_Data::Sound);
}

KB_DEFINE_RECORD(CharacterData, "CharacterData")
void CharacterData::describe(kb::TypeBuilder<CharacterData>& t) {
  t.field("name", &CharacterData::name)
      .field("CharID", &CharacterData::CharID)
      .field("NameOnGame", &CharacterData::NameOnGame)
      .field("Prefab", &CharacterData::Prefab)
      .field("Pic", &CharacterData::Pic)
      .field("Icon", &CharacterData::Icon)
      .field("GhiChu", &CharacterData::GhiChu)
      .field("Power", &CharacterData::Power)
      .field("Speed", &CharacterData::Speed)
      .field("Jump", &CharacterData::Jump);
}

// Follows Prefab afresh on each call and returns a new string. LevelData::characterByPrefabName
// compares against this result.
std::string CharacterData::prefabName() const {
  const kb::SceneObject* o = Prefab.get();
  return o ? o->name() : std::string();
}

KB_DEFINE_RECORD(Enemy_Para, "Enemy_Para")
void Enemy_Para::describe(kb::TypeBuilder<Enemy_Para>& t) {
  // A range call applies to the field added just before it, so a field inserted between the two
  // would take over the range. MaxHp must be above zero, the speed, damage and hit range may be
  // zero, and Level and DefendChance have no range.
  t.field("GhiChu", &Enemy_Para::GhiChu)
      .field("Level", &Enemy_Para::Level)
      .field("MaxHp", &Enemy_Para::MaxHp)
      .positive()
      .field("WalkSpeed", &Enemy_Para::WalkSpeed)
      .nonNegative()
      .field("Damage_Attack1", &Enemy_Para::Damage_Attack1)
      .nonNegative()
      .field("Damage_Attack2", &Enemy_Para::Damage_Attack2)
      .nonNegative()
      .field("Damage_Attack3", &Enemy_Para::Damage_Attack3)
      .nonNegative()
      .field("HitZ_Range", &Enemy_Para::HitZ_Range)
      .nonNegative()
      .field("DefendChance", &Enemy_Para::DefendChance);
}

KB_DEFINE_RECORD(EnemyData, "EnemyData")
void EnemyData::describe(kb::TypeBuilder<EnemyData>& t) {
  t.field("name", &EnemyData::name)
      .field("enemyID", &EnemyData::enemyID)
      .field("Prefab", &EnemyData::Prefab)
      .field("ThongSo_Enemy", &EnemyData::ThongSo_Enemy)
      .field("Group1", &EnemyData::Group1)
      .field("Group2", &EnemyData::Group2);
}

KB_DEFINE_RECORD(Reskin_job_Setting, "Reskin_job_Setting")
void Reskin_job_Setting::describe(kb::TypeBuilder<Reskin_job_Setting>& t) {
  // NumberLevel is the upper limit LevelData::levelEntry puts on level numbers, however long the
  // level table is.
  t.field("isPickupGame", &Reskin_job_Setting::isPickupGame)
      .field("isReviveEnable", &Reskin_job_Setting::isReviveEnable)
      .field("CameraPos", &Reskin_job_Setting::CameraPos)
      .field("KnockDown_Hit_P", &Reskin_job_Setting::KnockDown_Hit_P)
      .field("KnockDown_UP_P", &Reskin_job_Setting::KnockDown_UP_P)
      .field("KnockDown_Force_P", &Reskin_job_Setting::KnockDown_Force_P)
      .field("KnockDown_Hit_E", &Reskin_job_Setting::KnockDown_Hit_E)
      .field("KnockDown_UP_E", &Reskin_job_Setting::KnockDown_UP_E)
      .field("KnockDown_Force_E", &Reskin_job_Setting::KnockDown_Force_E)
      .field("NumberLevel", &Reskin_job_Setting::NumberLevel);
}

KB_DEFINE_RECORD(PlayerList, "PlayerList")
void PlayerList::describe(kb::TypeBuilder<PlayerList>& t) {
  t.field("charName", &PlayerList::charName).field("shopCost", &PlayerList::shopCost);
}

ShopUnlock PlayerList::unlock() const {
  // 999 is a video even though it is also a number of diamonds.
  if (shopCost == 0) return ShopUnlock::Free;
  // Must come before the final return, which would otherwise make 999 a price in diamonds; 998 and
  // 1000 do get there.
  if (shopCost == 999) return ShopUnlock::Video;
  if (shopCost < 0) return ShopUnlock::LevelReached;
  return ShopUnlock::Diamonds;
}

// A code of -5 gives 5, and 0 or 250 gives 0. Negating INT_MIN would overflow an int, so that one
// value gives INT_MAX.
int PlayerList::lockLevel() const {
  if (shopCost >= 0) return 0;
  return shopCost == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -shopCost;
}

// The comparison is strict: with shopCost -5, a levelReach of 5 stays locked and 6 opens. For
// codes of 0 and above the result is false, which then means there is no level lock, not that one
// is closed.
bool PlayerList::levelLockOpen(int levelReach) const {
  // -shopCost never overflows for INT_MIN: compare in 64 bits.
  return shopCost < 0 && static_cast<long long>(levelReach) > -static_cast<long long>(shopCost);
}

KB_DEFINE_RECORD(Enemy_Level_Scene, "Enemy_Level_Scene")
void Enemy_Level_Scene::describe(kb::TypeBuilder<Enemy_Level_Scene>& t) {
  t.field("sceneName", &Enemy_Level_Scene::sceneName)
      .field("enemyGroup", &Enemy_Level_Scene::enemyGroup)
      .field("music", &Enemy_Level_Scene::music);
}

KB_DEFINE_RECORD(Reskin_job, "Reskin_job")
void Reskin_job::describe(kb::TypeBuilder<Reskin_job>& t) {
  // GhiChú is spelled with ú in this record and GhiChu in the others, so the two are different
  // keys. playerListLeng is kept apart from the vector's size, and LevelData::shopEntry requires a
  // button to be within both.
  t.field("GameName", &Reskin_job::GameName)
      .field("GhiChú", &Reskin_job::GhiChú)
      .field("myReskin_Job_Setting", &Reskin_job::myReskin_Job_Setting)
      .field("playerList", &Reskin_job::playerList)
      .field("playerListLeng", &Reskin_job::playerListLeng)
      .field("enemy_Level_Scene", &Reskin_job::enemy_Level_Scene);
}

KB_DEFINE_RECORD(Enemy_List_4_Level, "Enemy_List_4_Level")
void Enemy_List_4_Level::describe(kb::TypeBuilder<Enemy_List_4_Level>& t) {
  t.field("LV1_Enemy", &Enemy_List_4_Level::LV1_Enemy)
      .field("LV2_Enemy", &Enemy_List_4_Level::LV2_Enemy)
      .field("LV3_Enemy", &Enemy_List_4_Level::LV3_Enemy)
      .field("Boss_Enemy", &Enemy_List_4_Level::Boss_Enemy);
}

KB_DEFINE_RECORD(ThongSo_Char, "ThongSo_Char")
void ThongSo_Char::describe(kb::TypeBuilder<ThongSo_Char>& t) {
  t.field("WalkSpeed", &ThongSo_Char::WalkSpeed)
      .field("ZSpeed", &ThongSo_Char::ZSpeed)
      .field("JumpForce", &ThongSo_Char::JumpForce)
      .field("Damage_Punch1", &ThongSo_Char::Damage_Punch1)
      .field("Damage_Punch2", &ThongSo_Char::Damage_Punch2)
      .field("Damage_Punch3", &ThongSo_Char::Damage_Punch3)
      .field("Damage_JumpKick", &ThongSo_Char::Damage_JumpKick)
      .field("Damage_GroundKick", &ThongSo_Char::Damage_GroundKick);
}
