/*
 * Receives blows and, on a timer, deals them. Hit adds the blow to the counters, logs it, then
 * spawns the burst and plays the sound at the target's position. onFrame only keeps time and
 * leaves the reach test to Strike, so a strike out of reach still uses up its interval.
 */
#include "player/SandboxTarget.h"

#include <cmath>

#include "combat/GameLinks.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "player/PlayerCombat.h"

KB_DEFINE_COMPONENT(SandboxTarget, "SandboxTarget")

void SandboxTarget::describe(kb::TypeBuilder<SandboxTarget>& t) {
  t.field("hitsTaken", &SandboxTarget::hitsTaken)
      .field("damageTaken", &SandboxTarget::damageTaken)
      .field("lastMove", &SandboxTarget::lastMove)
      .field("attackEvery", &SandboxTarget::attackEvery)
      .field("attackReach", &SandboxTarget::attackReach)
      .field("attack", &SandboxTarget::attack);
  t.op("Strike", &SandboxTarget::Strike);
}

void SandboxTarget::Hit(DamageObject& d) {
  ++hitsTaken;
  damageTaken += d.damage;
  lastMove = d.animTrigger;
  // The attacker may be absent; the log then says "nobody" and the burst goes to the -x side.
  const kb::SceneObject* from = d.inflictor.get();
  kb::logInfo("SandboxTarget {} hit by {} for {}{} from {}", object().name(), d.animTrigger, d.damage,
              d.knockDown ? " (knockdown)" : "", from ? from->name() : "nobody");
  const kb::Vec3 p = transform().position();
  if (kb::SceneObject* fx = kb::Content::of(world()).loadTemplate("HitEffect")) {
    // Toward the camera and the attacker, so the body does not hide the burst.
    const float side = from && from->transform().position().x > p.x ? 0.3f : -0.3f;
    world().clone(*fx, p + kb::Vec3(side, 1.3f, 0.45f), kb::identityQuat());
  }
  GameLinks::PlaySFXAtPosition(d.hitSFX, p + kb::Vec3(0, 1, 0));
}

void SandboxTarget::onFrame() {
  if (attackEvery <= 0.0f) return;
  const float now = static_cast<float>(world().clock().gameTime());
  // The negative start value means not yet scheduled, so the first strike waits a full interval.
  // With attackEvery 2 and a first frame at 5 s, it comes at 7 s.
  if (m_nextStrike < 0.0f) m_nextStrike = now + attackEvery;
  if (now < m_nextStrike) return;
  m_nextStrike = now + attackEvery;
  Strike();
}

void SandboxTarget::Strike() {
  PlayerCombat* fighter = PlayerCombat::instance.get();
  if (!fighter) return;
  const kb::Vec3 d = fighter->transform().position() - transform().position();
  // The reach is a square, not a circle, and height is ignored: at 1.4, an offset of 1.3 on both
  // axes still strikes.
  if (std::fabs(d.x) > attackReach || std::fabs(d.z) > attackReach) return;
  attack.inflictor = &object();
  kb::logInfo("SandboxTarget {} strikes", object().name());
  fighter->Hit(attack);
}
