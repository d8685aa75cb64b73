/*
 * Looks up a scene's services anew on every call and forwards the request, so nothing found is
 * kept between calls. The game manager and wave system come from their static instances and count
 * only if they belong to the current world. Camera effects are sought on that world's main camera,
 * while sounds and component lookups go straight to GameLinks.
 */
#include "enemies/EnemyServices.h"

#include <string>

#include "camera/CamShake.h"
#include "camera/CamSlowMotionDelay.h"
#include "combat/GameLinks.h"
#include "enemies/EnemyWaveSystem.h"
#include "game/GameManager.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace {

// The level's game manager and wave system, when they belong to the world being run.
GameManager* gameManager() {
  kb::World* w = kb::World::current();
  GameManager* gm = GameManager::instance.get();
  // The instance is static and may belong to a different world than the one being run, hence the
  // comparison.
  return gm && w && &gm->world() == w ? gm : nullptr;
}

}  // namespace

int EnemyServices::maxAttackers(int fallback) {
  kb::World* w = kb::World::current();
  EnemyWaveSystem* ws = EnemyWaveSystem::instance.get();
  // Only absence gives the fallback; a MaxAttackers of 0 is returned as it is.
  return ws && w && &ws->world() == w ? ws->MaxAttackers : fallback;
}

std::uint32_t EnemyServices::deadGroundMask() {
  GameManager* gm = gameManager();
  return gm ? gm->DeadGround_Layer : 0u;
}

std::optional<EnemyServices::PickupTuning> EnemyServices::pickupGameTuning() {
  GameManager* gm = gameManager();
  if (!gm || !gm->isPickupGame) return std::nullopt;
  // Filled by position: swapping upForce and force in the struct would compile and silently
  // exchange them.
  return PickupTuning{gm->KnockDown_Hit_Enemy, gm->KnockDown_UP_Enemy, gm->KnockDown_Force_Enemy};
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
  // Lets callers such as Hit pass on a sound name that was left blank.
  if (name.empty()) return;
  if (at)
    GameLinks::PlaySFXAtPosition(name, *at);
  else
    GameLinks::PlaySFX(name);
}

kb::Component* EnemyServices::componentNamed(const kb::SceneObject& object, std::string_view typeName) {
  return GameLinks::componentNamed(object, typeName);
}
