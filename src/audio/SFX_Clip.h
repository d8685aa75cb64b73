#pragma once
// SFX_Clip: the vocabulary of sound names. Gameplay code passes a member's name as text; fields of this
// type are authored by member name ("EnemyDeath") or number.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

enum class SFX_Clip : std::int32_t {
  DefaultHit = 0,
  GroundPunchHit = 1,
  HeavyHit = 2,
  DefendHit = 3,
  Drop = 4,
  ItemPickup = 5,
  Music = 6,
  Land = 7,
  Whoosh = 8,
  ButtonStart = 9,
  DrumBarrelHit = 10,
  CrateHit = 11,
  FootStep = 12,
  FireLoop = 13,
  PlayerDeath = 14,
  PlayerDeath_F = 15,
  PlayerJump = 16,
  PlayerJump_F = 17,
  PlayerLand = 18,
  PlayerLand_F = 19,
  PlayerHit = 20,
  PlayerHit_F = 21,
  PlayerKnockDownVoice = 22,
  PlayerKnockDownVoice_F = 23,
  Player_Ahh_F = 24,
  Player_Ahh = 25,
  EnemyGroundPunchHit = 26,
  EnemyGroundPunchHit_F = 27,
  EnemyKnockDownHit = 28,
  EnemyKnockDownHit_F = 29,
  EnemyDeath = 30,
  EnemyDeath_F = 31,
  KnifeHit = 32,
  HandPointer = 33,
  CharSelect = 34,
  GunShot = 35,
  GunEmpty = 36,
  BulletHit = 37,
  BaseballBatHit = 38,
  BaseballBatBreak = 39,
};

/// The member's name, the sound name it stands for; "" for a value that is no member.
std::string_view toString(SFX_Clip clip);
/// Every member, in value order.
const std::vector<SFX_Clip>& allSFX_Clips();

namespace kb {
template <class E>
struct EnumTable;
template <>
struct EnumTable<SFX_Clip> {
  static const std::vector<std::pair<const char*, int>>& entries();
};
}  // namespace kb
