/*
 * Sits between a unit's gameplay code and its animation clips and passes calls both ways. Clip
 * events arrive by operation name; forward() hands combat events to the parent's behaviour, found
 * by registered type name, while effects, sounds, camera shake and projectiles are handled here.
 * onCreate has to run first, because isplayer decides which parent type is looked up. Pushing and
 * flickering out are routines spread over several frames, so they test their references again
 * after waiting.
 */
#include "combat/UnitAnimator.h"

#include "camera/CamShake.h"
#include "combat/GameLinks.h"
#include "combat/MathUtilities.h"
#include "platform/anim/Animator.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

KB_DEFINE_COMPONENT(UnitAnimator, "UnitAnimator")

void UnitAnimator::describe(kb::TypeBuilder<UnitAnimator>& t) {
  t.field("currentDirection", &UnitAnimator::currentDirection)
      .field("DustEffectLand", &UnitAnimator::DustEffectLand)
      .field("DustEffectJump", &UnitAnimator::DustEffectJump)
      .field("HitEffect", &UnitAnimator::HitEffect)
      .field("DefendEffect", &UnitAnimator::DefendEffect)
      .field("animator", &UnitAnimator::animator)
      .field("isplayer", &UnitAnimator::isplayer);
  // Clips reach these methods by string, so renaming one breaks content that names it although the
  // C++ still compiles.
  t.op("SetAnimatorTrigger", &UnitAnimator::SetAnimatorTrigger)
      .op("SetDirection", &UnitAnimator::SetDirection)
      .op("Ready", &UnitAnimator::Ready)
      .op("Check4Hit", &UnitAnimator::Check4Hit)
      .op("Check4PickUp", &UnitAnimator::Check4PickUp)
      .op("Check4Throw", &UnitAnimator::Check4Throw)
      .op("ShowHitEffect", &UnitAnimator::ShowHitEffect)
      .op("ShowDefendEffect", &UnitAnimator::ShowDefendEffect)
      .op("ShowDustEffectLand", &UnitAnimator::ShowDustEffectLand)
      .op("ShowDustEffectJump", &UnitAnimator::ShowDustEffectJump)
      .op("PlaySFX", &UnitAnimator::PlaySFX)
      .op("AddForce", &UnitAnimator::AddForce)
      .op("CamShake", &UnitAnimator::CamShake)
      .op("SpawnProjectile", &UnitAnimator::SpawnProjectile)
      .op("StartFlicker", &UnitAnimator::StartFlicker);
}

void UnitAnimator::onCreate() {
  if (!animator) animator = getComponent<kb::Animator>();
  kb::SceneObject* parent = unitRoot();
  // Decided once, so a unit retagged or reparented later keeps its old routing in forward() and
  // Ready(). A bridge without a parent counts as an enemy's.
  isplayer = parent && parent->compareTag("Player");
  currentDirection = DIRECTION::Right;
}

kb::SceneObject* UnitAnimator::unitRoot() const {
  kb::Transform* p = transform().parent();
  return p ? &p->object() : nullptr;
}

void UnitAnimator::SetAnimatorTrigger(std::string triggerName) {
  if (kb::Animator* a = animator.get()) a->setTrigger(triggerName);
}

void UnitAnimator::ResetAnimatorTrigger(const std::string& triggerName) {
  if (kb::Animator* a = animator.get(); a && a->hasParameter(triggerName)) a->resetTrigger(triggerName);
}

void UnitAnimator::SetAnimatorBool(std::string name, bool state) {
  if (kb::Animator* a = animator.get()) a->setBool(name, state);
}

void UnitAnimator::SetAnimatorFloat(std::string name, float value) {
  if (kb::Animator* a = animator.get()) a->setFloat(name, value);
}

// [SECTION] Forwarding to the unit's combat behaviour

void UnitAnimator::forward(const char* op, bool required) {
  kb::SceneObject* parent = unitRoot();
  const char* typeName = isplayer ? "PlayerCombat" : "EnemyAI";
  kb::Component* target = parent ? GameLinks::componentNamed(*parent, typeName) : nullptr;
  if (!target) {
    // A missing combat behaviour is an error for a hit check, but the end of a state may go
    // unheard, so Ready passes false and stays silent.
    if (required) {
      const std::string name = parent ? parent->name() : object().name();
      kb::logError(std::string(isplayer ? "no player combat component found on gameObject '"
                                        : "no enemy AI component found on gameObject '") +
                   name + "'.");
    }
    return;
  }
  target->invoke(op);
}

// An enemy tells a state's end from its scheduled Ready: the end of a block it was knocked out of
// must not end the reaction that followed.
void UnitAnimator::Ready() {
  if (isplayer)
    forward("Ready", false);
  else
    forward("ReadyEvent", false);
}

void UnitAnimator::Check4Hit() { forward("CheckForHit", true); }

void UnitAnimator::Check4PickUp() {
  // Looks up PlayerCombat directly instead of using forward(), so the event does nothing, and logs
  // nothing, on a unit without that component.
  if (kb::SceneObject* parent = unitRoot())
    if (kb::Component* c = GameLinks::componentNamed(*parent, "PlayerCombat")) c->invoke("Check4PickUp");
}

void UnitAnimator::Check4Throw() {
  if (kb::SceneObject* parent = unitRoot())
    if (kb::Component* c = GameLinks::componentNamed(*parent, "PlayerCombat")) c->invoke("Check4Throw");
}

// [SECTION] Effects, sounds, camera

void UnitAnimator::spawnEffect(const kb::Ref<kb::SceneObject>& effect, const char* fieldName, float height) {
  kb::SceneObject* e = effect.get();
  if (!e) {
    kb::logError("UnitAnimator: no {} template authored on '{}'; effect skipped", fieldName, object().path());
    return;
  }
  // The copy is unrotated whichever way the unit faces, and the height is added to this object's
  // position, not the parent's.
  world().clone(*e, transform().position() + kb::Vec3(0, height, 0), kb::identityQuat());
}

void UnitAnimator::ShowHitEffect() { spawnEffect(HitEffect, "HitEffect", 1.6f); }
void UnitAnimator::ShowDefendEffect() { spawnEffect(DefendEffect, "DefendEffect", 1.3f); }
void UnitAnimator::ShowDustEffectLand() { spawnEffect(DustEffectLand, "DustEffectLand", 0.13f); }
void UnitAnimator::ShowDustEffectJump() { spawnEffect(DustEffectJump, "DustEffectJump", 0.13f); }

void UnitAnimator::PlaySFX(std::string sfxName) {
  GameLinks::PlaySFXAtPosition(sfxName, transform().position() + kb::Vec3(0, 1, 0));
}

void UnitAnimator::CamShake(float intensity) {
  // The leading :: is needed because inside this class CamShake names the method, not the camera
  // effect.
  if (auto* shake = GameLinks::onMainCamera<::CamShake>(world())) shake->DoShake(intensity);
}

// [SECTION] Push

void UnitAnimator::AddForce(float force) { startRoutine(pushRoutine(force)); }

kb::Routine UnitAnimator::pushRoutine(float force) {
  // Read once, so a turn during the push does not bend it. Right is −1, so force 5 while facing
  // Right starts at an x velocity of −5.
  const float d = static_cast<float>(currentDirection);
  kb::SceneObject* parent = unitRoot();
  kb::Ref<kb::RigidBody> rb(parent ? parent->getComponent<kb::RigidBody>() : nullptr);
  if (!rb) co_return;
  float t = 0.0f;
  const float speed = 8.0f;
  do {
    co_await kb::nextPhysicsStep();
    // The unit may be destroyed during the wait, so the body is fetched again on each pass.
    kb::RigidBody* body = rb.get();
    if (!body) co_return;
    // Drops fastest at the start: with force 5 and no vertical velocity, t = 0 gives 5 and t = 0.5
    // gives 5 × (1 − 0.707), about 1.46.
    const float l = kb::lerp(force, body->velocity().y, MathUtilities::Sinerp(0.0f, 1.0f, t));
    body->setVelocity(kb::Vec3(d * l, 0.0f, 0.0f));
    // With a physics step of 0.02 s, t grows by 0.16 per pass, so the loop ends after seven passes
    // at 1.12.
    t += world().clock().physicsStep() * speed;
    co_await kb::nextFrame();
  } while (t < 1.0f);
}

// [SECTION] Projectiles

void UnitAnimator::SpawnProjectile(std::string name) {
  kb::SceneObject* copy = kb::Content::of(world()).instantiate(name);
  if (!copy) return;
  kb::SceneObject* parent = unitRoot();
  kb::Component* combat = parent ? GameLinks::componentNamed(*parent, "PlayerCombat") : nullptr;
  if (!combat) return;  // an enemy's projectile stays where it was created
  // Runs before the bone lookup, so the copy is set up even when there is no bone to place it at.
  // parent cannot be null here, since combat was found on it.
  if (setupPlayerProjectile) setupPlayerProjectile(*copy, *parent);
  auto* owner = dynamic_cast<IWeaponBoneOwner*>(combat);
  kb::Transform* bone = owner ? owner->weaponBoneTransform() : nullptr;
  if (!bone) return;
  kb::Transform* at = bone;
  // A ProjectileSpawnPos component found under the bone replaces the bone's own position;
  // otherwise the bone is used.
  if (const kb::TypeInfo* marker = kb::TypeRegistry::find("ProjectileSpawnPos"))
    if (kb::Component* m = bone->object().getComponentInChildren(*marker, false)) at = &m->transform();
  copy->transform().setPosition(at->position());
}

// [SECTION] Flicker-out

void UnitAnimator::StartFlicker(float delayBeforeStart) { startRoutine(FlickerOut(delayBeforeStart)); }

kb::Routine UnitAnimator::FlickerOut(float delayBeforeStart) {
  // Guards against this bridge being destroyed during a wait; using its members afterwards would
  // then be invalid.
  kb::Ref<kb::SceneObject> self(&object());
  co_await kb::seconds(delayBeforeStart);
  if (!self) co_return;
  kb::World& w = self->world();
  kb::Transform* p = self->transform().parent();
  // Without a parent, the object itself counts as the unit and is the one destroyed.
  kb::Ref<kb::SceneObject> unit(p ? &p->object() : self.get());

  std::vector<kb::Ref<kb::MeshRenderer>> renderers;
  for (kb::MeshRenderer* r : self->getComponentsInChildren<kb::MeshRenderer>(true)) renderers.emplace_back(r);
  // With nothing to blink, the unit goes right after the delay, without the flicker phase.
  if (renderers.empty()) {
    if (unit) w.destroy(*unit);
    co_return;
  }
  float t = 0.0f;
  while (t < 1.0f) {
    // The rate climbs slowly at first: 15 radians per second at t = 0, about 20.9 at t = 0.5,
    // close to 35 at the end. The sign of the sine then shows or hides the renderers.
    const float rate = kb::lerp(15.0f, 35.0f, MathUtilities::Coserp(0.0f, 1.0f, t));
    const bool visible = std::sin(rate * static_cast<float>(w.clock().gameTime())) > 0.0f;
    for (auto& r : renderers)
      if (kb::MeshRenderer* m = r.get()) m->setEnabled(visible);
    // Halving the frame time stretches the blinking to 2 s: at 60 frames per second t grows by
    // about 0.0083, reaching 1 after some 120 frames.
    t += w.clock().frameTime() * 0.5f;
    co_await kb::nextFrame();
    if (!self) co_return;
  }
  // The last blink may have left the renderers visible, so they are switched off before the unit
  // is destroyed.
  for (auto& r : renderers)
    if (kb::MeshRenderer* m = r.get()) m->setEnabled(false);
  if (unit) w.destroy(*unit);
}
