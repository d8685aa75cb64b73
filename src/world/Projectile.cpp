#include "world/Projectile.h"

#include "combat/UnitAnimator.h"
#include "enemies/EnemyActions.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerCombat.h"

KB_DEFINE_COMPONENT(Projectile, "Projectile")

void Projectile::describe(kb::TypeBuilder<Projectile>& t) {
  t.field("speed", &Projectile::speed)
      .field("direction", &Projectile::direction)
      .field("destroyOnHit", &Projectile::destroyOnHit)
      .field("EffectOnSpawn", &Projectile::EffectOnSpawn)
      .field("damage", &Projectile::damage);
}

namespace {
// A projectile spawned by the fighter flies its way and carries the held weapon's move.
void setUpForFighter(kb::SceneObject& copy, kb::SceneObject& fighter) {
  auto* p = copy.getComponent<Projectile>();
  auto* combat = fighter.getComponent<PlayerCombat>();
  if (!p || !combat) return;
  p->direction = combat->currentDirection;
  if (Weapon* w = combat->GetCurrentWeapon()) p->SetDamage(w->damageObject);
}
}  // namespace

// The bridge asks for the set-up right after creating a copy, so the first copy made installs it.
void Projectile::onCreate() {
  if (!UnitAnimator::setupPlayerProjectile) UnitAnimator::setupPlayerProjectile = setUpForFighter;
}

void Projectile::onFirstFrame() {
  if (auto* body = getComponent<kb::RigidBody>())
    body->setVelocity(kb::Vec3(speed * static_cast<float>(direction), 0.0f, 0.0f));
  else
    kb::logError("Projectile: no RigidBody on '{}'; it cannot fly", object().name());
  if (auto* c = getComponent<kb::Collider>())
    c->isTrigger = true;
  else
    kb::logError("Projectile: no collider on '{}'; it cannot strike", object().name());
  if (kb::SceneObject* e = EffectOnSpawn.get())
    world().clone(*e, transform().position(), e->transform().rotation());
}

void Projectile::onTriggerEnter(kb::Collider& other) {
  // After a hit that removes it, nothing more is struck in the same step.
  if (object().isPendingDestroy()) return;
  kb::SceneObject& o = other.object();
  if (!o.compareTag("Enemy")) return;
  // A dead body keeps its tag while it flickers out; the bullet flies on through it.
  if (const auto* enemy = o.getComponent<EnemyActions>(); enemy && enemy->isDead) return;
  if (IDamagable<DamageObject>* target = findDamagable(o)) {
    target->Hit(damage);
    if (destroyOnHit) world().destroy(object());
  }
}
