/*
 * Multiplies a fighter's movement values and move damage by factors derived from three ratings. On
 * creation the fighter is looked up by object name and its ratings go to Apply, which clamps them,
 * turns them into factors and scales the components on the same object in place. Scaling
 * overwrites the authored values, so a second pass would compound; the applied flag prevents that.
 */
#include "game/FighterRatings.h"

#include <algorithm>
#include <cmath>

#include "game/LevelData.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "player/PlayerCombat.h"
#include "player/PlayerMovement.h"

KB_DEFINE_COMPONENT(FighterRatings, "FighterRatings")
void FighterRatings::describe(kb::TypeBuilder<FighterRatings>& t) {
  t.field("neutralRating", &FighterRatings::neutralRating)
      .field("speedPerPoint", &FighterRatings::speedPerPoint)
      .field("jumpPerPoint", &FighterRatings::jumpPerPoint)
      .field("powerPerPoint", &FighterRatings::powerPerPoint)
      .field("applied", &FighterRatings::applied);
}

namespace {
constexpr int kMaxRating = 10;

int clampedRating(int rating, const char* what, const std::string& fighter) {
  const int clamped = std::clamp(rating, 0, kMaxRating);
  if (clamped != rating)
    kb::logWarning("FighterRatings: {} rating {} of '{}' is outside 0..{}; using {}", what, rating, fighter,
                   kMaxRating, clamped);
  return clamped;
}

void scaleDamage(DamageObject& d, float f) {
  // Moves authored with no damage are left alone, since the minimum of one below would otherwise
  // make them hurt.
  if (d.damage <= 0) return;
  // A blow that did damage keeps at least one point.
  d.damage = std::max(1, static_cast<int>(std::lround(static_cast<float>(d.damage) * f)));
}
}  // namespace

// With neutral 6 and 0.07 per point, rating 10 gives 1.28 and rating 0 gives 0.58. The floor of
// 0.1 keeps a steep perPoint from producing a zero or negative factor.
float FighterRatings::factor(int rating, float perPoint) const {
  return std::max(0.1f, 1.0f + perPoint * static_cast<float>(rating - neutralRating));
}

void FighterRatings::onCreate() {
  if (applied) return;
  auto data = kb::Content::of(world()).loadData<LevelData>("LevelData");
  const CharacterData* c = data ? data->characterByPrefabName(object().name()) : nullptr;
  if (!c) {
    kb::logInfo("FighterRatings: '{}' is not in the fighter catalogue; its authored values stay",
                object().name());
    return;
  }
  Apply(c->Power, c->Speed, c->Jump);
}

void FighterRatings::Apply(int power, int speed, int jump) {
  if (applied) return;
  // Set before the components are looked up, so a fighter lacking one of them still counts as
  // rated.
  applied = true;
  const std::string& name = object().name();
  const float fs = factor(clampedRating(speed, "Speed", name), speedPerPoint);
  const float fj = factor(clampedRating(jump, "Jump", name), jumpPerPoint);
  const float fp = factor(clampedRating(power, "Power", name), powerPerPoint);
  if (PlayerMovement* m = getComponent<PlayerMovement>()) {
    m->walkSpeed *= fs;
    m->ZSpeed *= fs;
    m->AirMaxSpeed *= fs;
    m->JumpForce *= fj;
  } else {
    kb::logWarning("FighterRatings: '{}' has no PlayerMovement; Speed and Jump are not applied", name);
  }
  if (PlayerCombat* c = getComponent<PlayerCombat>()) {
    for (DamageObject& d : c->PunchCombo) scaleDamage(d, fp);
    for (DamageObject& d : c->KickCombo) scaleDamage(d, fp);
    for (DamageObject* d : {&c->JumpKickData, &c->GroundPunchData, &c->GroundKickData, &c->PK_Throw})
      scaleDamage(*d, fp);
  } else {
    kb::logWarning("FighterRatings: '{}' has no PlayerCombat; Power is not applied", name);
  }
}
