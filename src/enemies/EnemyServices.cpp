#include "enemies/EnemyServices.h"

#include <string>

#include "camera/CamShake.h"
#include "camera/CamSlowMotionDelay.h"
#include "combat/GameLinks.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace {

kb::Component* findByTypeName(kb::World& w, std::string_view typeName) {
  const kb::TypeInfo* t = kb::TypeRegistry::find(typeName);
  return t ? w.findComponent(*t) : nullptr;
}

/// A described field of a component read as JSON; null when the type has no such field.
kb::Json readField(const kb::Component& c, std::string_view field) {
  const kb::FieldInfo* f = c.type().findField(field);
  kb::Json out;
  if (f) f->access->write(static_cast<const void*>(&c), out);
  return out;
}

struct FrameCache {
  const kb::World* world = nullptr;
  std::int64_t frame = -1;
  std::uint32_t deadGround = 0;
};
FrameCache g_cache;

}  // namespace

int EnemyServices::maxAttackers(int fallback) {
  kb::World* w = kb::World::current();
  if (!w) return fallback;
  kb::Component* wave = findByTypeName(*w, "EnemyWaveSystem");
  if (!wave) return fallback;
  kb::Json v = readField(*wave, "MaxAttackers");
  return v.is_number_integer() ? v.get<int>() : fallback;
}

std::uint32_t EnemyServices::deadGroundMask() {
  kb::World* w = kb::World::current();
  if (!w) return 0;
  if (g_cache.world != w || g_cache.frame != w->clock().frameCount()) {
    g_cache.world = w;
    g_cache.frame = w->clock().frameCount();
    g_cache.deadGround = 0;
    if (kb::Component* gm = findByTypeName(*w, "GameManager")) {
      kb::Json v = readField(*gm, "DeadGround_Layer");
      if (v.is_number_integer()) g_cache.deadGround = v.get<std::uint32_t>();
    }
  }
  return g_cache.deadGround;
}

std::optional<EnemyServices::PickupTuning> EnemyServices::pickupGameTuning() {
  kb::World* w = kb::World::current();
  if (!w) return std::nullopt;
  kb::Component* gm = findByTypeName(*w, "GameManager");
  if (!gm) return std::nullopt;
  kb::Json on = readField(*gm, "isPickupGame");
  if (!on.is_boolean() || !on.get<bool>()) return std::nullopt;
  PickupTuning t;
  kb::Json hit = readField(*gm, "KnockDown_Hit_Enemy"), up = readField(*gm, "KnockDown_UP_Enemy"),
           force = readField(*gm, "KnockDown_Force_Enemy");
  if (!hit.is_number() || !up.is_number() || !force.is_number()) return std::nullopt;
  t.hitCount = hit.get<int>();
  t.upForce = up.get<float>();
  t.force = force.get<float>();
  return t;
}

void EnemyServices::camDoShake(float intensity) {
  if (kb::World* w = kb::World::current())
    if (CamShake* shake = GameLinks::onMainCamera<CamShake>(*w)) shake->DoShake(intensity);
}

void EnemyServices::camShake(float intensity) {
  if (kb::World* w = kb::World::current())
    if (CamShake* shake = GameLinks::onMainCamera<CamShake>(*w)) shake->Shake(intensity);
}

void EnemyServices::camSlowMotion(float delay) {
  if (kb::World* w = kb::World::current())
    if (auto* slow = GameLinks::onMainCamera<CamSlowMotionDelay>(*w)) slow->StartSlowMotionDelay(delay);
}

void EnemyServices::playSFX(std::string_view name, std::optional<kb::Vec3> at) {
  if (name.empty()) return;
  if (at)
    GameLinks::PlaySFXAtPosition(name, *at);
  else
    GameLinks::PlaySFX(name);
}

kb::Component* EnemyServices::componentNamed(const kb::SceneObject& object, std::string_view typeName) {
  return GameLinks::componentNamed(object, typeName);
}

void EnemyServices::reset() { g_cache = FrameCache{}; }
