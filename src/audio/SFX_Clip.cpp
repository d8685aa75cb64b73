/*
 * Ties the sound enum to its text names through one static table, which the other functions here
 * read. The table serves lookups by name or number, toString uses a value directly as a position
 * in it, and allSFX_Clips turns its rows back into enum members. It therefore has to agree with
 * the enum in the header on names, numbers and order; a member added in one place only would be
 * missing or misnamed in the others.
 */
#include "audio/SFX_Clip.h"

#include "platform/core/Reflect.h"

namespace kb {
const std::vector<std::pair<const char*, int>>& EnumTable<SFX_Clip>::entries() {
  // Built on the first call and kept for the rest of the run, so references to it stay valid. A
  // new row belongs at the end with the next free number, 40, matching a new enum member. A row
  // slipped into the middle would shift the later ones, and toString would then return a
  // neighbour's name for them.
  static const std::vector<std::pair<const char*, int>> e = {{"DefaultHit", 0},
                                                             {"GroundPunchHit", 1},
                                                             {"HeavyHit", 2},
                                                             {"DefendHit", 3},
                                                             {"Drop", 4},
                                                             {"ItemPickup", 5},
                                                             {"Music", 6},
                                                             {"Land", 7},
                                                             {"Whoosh", 8},
                                                             {"ButtonStart", 9},
                                                             {"DrumBarrelHit", 10},
                                                             {"CrateHit", 11},
                                                             {"FootStep", 12},
                                                             {"FireLoop", 13},
                                                             {"PlayerDeath", 14},
                                                             {"PlayerDeath_F", 15},
                                                             {"PlayerJump", 16},
                                                             {"PlayerJump_F", 17},
                                                             {"PlayerLand", 18},
                                                             {"PlayerLand_F", 19},
                                                             {"PlayerHit", 20},
                                                             {"PlayerHit_F", 21},
                                                             {"PlayerKnockDownVoice", 22},
                                                             {"PlayerKnockDownVoice_F", 23},
                                                             {"Player_Ahh_F", 24},
                                                             {"Player_Ahh", 25},
                                                             {"EnemyGroundPunchHit", 26},
                                                             {"EnemyGroundPunchHit_F", 27},
                                                             {"EnemyKnockDownHit", 28},
                                                             {"EnemyKnockDownHit_F", 29},
                                                             {"EnemyDeath", 30},
                                                             {"EnemyDeath_F", 31},
                                                             {"KnifeHit", 32},
                                                             {"HandPointer", 33},
                                                             {"CharSelect", 34},
                                                             {"GunShot", 35},
                                                             {"GunEmpty", 36},
                                                             {"BulletHit", 37},
                                                             {"BaseballBatHit", 38},
                                                             {"BaseballBatBreak", 39}};
  return e;
}
}  // namespace kb

std::string_view toString(SFX_Clip clip) {
  const auto& e = kb::EnumTable<SFX_Clip>::entries();
  // The sign is tested before the cast to size_t, as a negative value would turn into a huge
  // index. With 40 rows, GunShot (35) reads row 35, while 40 or -1 gives the empty view. The view
  // points at a string literal, so callers may keep it without copying.
  const int v = static_cast<int>(clip);
  // The table is in value order with no gaps.
  return (v >= 0 && size_t(v) < e.size()) ? std::string_view(e[size_t(v)].first) : std::string_view();
}

const std::vector<SFX_Clip>& allSFX_Clips() {
  // The lambda runs once, on the first call; later calls return the same vector. It is derived
  // from the table, so a new row appears here without further edits.
  static const std::vector<SFX_Clip> all = [] {
    std::vector<SFX_Clip> out;
    for (const auto& [name, value] : kb::EnumTable<SFX_Clip>::entries()) out.push_back(SFX_Clip(value));
    return out;
  }();
  return all;
}
