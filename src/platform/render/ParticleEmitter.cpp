/*
 * Turns the authored fields into ParticleSettings and runs one particle pool per emitter. Enabling
 * registers the emitter with the RenderSystem, which calls advance() in the animation phase and
 * reads particles() when it gathers the draw list. The pool itself appears at the first burst that
 * finds the emitter active. Disabling unregisters the emitter and empties the pool, but keeps it
 * for later bursts.
 */
#include "platform/render/ParticleEmitter.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace kb {

KB_DEFINE_COMPONENT(ParticleEmitter, "ParticleEmitter")

void ParticleEmitter::describe(TypeBuilder<ParticleEmitter>& t) {
  t.field("burstCount", &ParticleEmitter::burstCount)
      .field("lifetime", &ParticleEmitter::lifetime)
      .field("speed", &ParticleEmitter::speed)
      .field("size", &ParticleEmitter::size)
      .field("direction", &ParticleEmitter::direction)
      .field("spread", &ParticleEmitter::spread)
      .field("gravity", &ParticleEmitter::gravity)
      .field("drag", &ParticleEmitter::drag)
      .field("emitRadius", &ParticleEmitter::emitRadius)
      .field("colors", &ParticleEmitter::colors)
      .field("sizeOverLife", &ParticleEmitter::sizeOverLife)
      .field("additive", &ParticleEmitter::additive)
      .field("burstOnEnable", &ParticleEmitter::burstOnEnable)
      .field("maxParticles", &ParticleEmitter::maxParticles);
  t.op("Burst", &ParticleEmitter::Burst);
}

ParticleSettings ParticleEmitter::settings() const {
  ParticleSettings s;
  s.burstCount = std::max(0, burstCount);
  s.lifetimeMin = lifetime.x;
  // A maximum below the minimum is raised to it, so (0.6, 0.3) gives a constant lifetime of 0.6;
  // speed and size follow the same rule.
  s.lifetimeMax = std::max(lifetime.x, lifetime.y);
  s.speedMin = speed.x;
  s.speedMax = std::max(speed.x, speed.y);
  s.sizeMin = size.x;
  s.sizeMax = std::max(size.x, size.y);
  s.direction = transform().transformDirection(direction);
  s.spreadDegrees = spread;
  s.gravity = gravity;
  s.drag = drag;
  s.emitRadius = emitRadius;
  s.blend = additive ? ParticleBlend::Additive : ParticleBlend::Alpha;
  s.maxParticles = maxParticles;
  if (colors.empty()) {
    s.colorOverLife = Gradient::between(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
  } else {
    std::vector<GradientColorKey> ck;
    std::vector<GradientAlphaKey> ak;
    for (size_t i = 0; i < colors.size(); ++i) {
      // Keys run evenly from 0 to 1: three colours land at 0, 0.5 and 1. A single colour sits at
      // 0, which avoids dividing by zero.
      float t = colors.size() > 1 ? float(i) / float(colors.size() - 1) : 0.0f;
      ck.push_back({t, colors[i]});
      ak.push_back({t, colors[i].a});
    }
    s.colorOverLife = Gradient(std::move(ck), std::move(ak));
  }
  if (!sizeOverLife.empty()) {
    std::vector<CurveKey> keys;
    for (size_t i = 0; i < sizeOverLife.size(); ++i) {
      float t = sizeOverLife.size() > 1 ? float(i) / float(sizeOverLife.size() - 1) : 0.0f;
      keys.push_back({t, sizeOverLife[i], 0, 0, TangentMode::Linear});
    }
    s.sizeOverLife = Curve(std::move(keys));
  }
  return s;
}

void ParticleEmitter::Burst(int count) {
  if (!isActiveAndEnabled()) return;
  ParticleSettings s = settings();
  // The pool is made once; later bursts reuse it (the direction follows the object each time).
  if (!m_system) {
    // The seed is drawn from the world's generator, so making the pool advances that generator and
    // later bursts do not.
    m_system = std::make_unique<ParticleSystem>(s, uint32_t(world().random().range(1, 1 << 30)));
  } else {
    m_system->setSettings(s);
  }
  // Zero or less selects burstCount, which settings() has already raised to at least 0.
  m_system->burst(transform().position(), count > 0 ? count : s.burstCount);
}

void ParticleEmitter::advance(float dt) {
  if (m_system) m_system->update(dt);
}

void ParticleEmitter::onEnable() {
  world().requireSystem<RenderSystem>().add(*this);
  if (burstOnEnable) Burst(0);
}

void ParticleEmitter::onDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->remove(*this);
  // Once unregistered, nothing advances the particles, so they are dropped here instead of
  // reappearing frozen when the emitter is enabled again.
  if (m_system) m_system->clear();
}

}  // namespace kb
