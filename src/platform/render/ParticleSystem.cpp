/*
 * Simulates one pool of particles and keeps a second list of what to draw. burst() appends
 * particles, update() ages, moves and compacts them, and both end in refreshInstances(), which
 * rebuilds the draw list from the living. A single generator state feeds the random choices, so
 * the same seed and the same sequence of calls give the same particles.
 */
#include "platform/render/ParticleSystem.h"

namespace kb {

// The + 1 gives seed 0 a state of 1; an xorshift generator could never leave a state of 0.
ParticleSystem::ParticleSystem(ParticleSettings settings, uint32_t seed)
    : m_settings(std::move(settings)), m_state(uint64_t(seed) * 0x9E3779B97F4A7C15ull + 1) {
  m_settings.maxParticles = std::clamp(m_settings.maxParticles, 0, 65536);
  m_particles.reserve(size_t(m_settings.maxParticles));
  m_instances.reserve(size_t(m_settings.maxParticles));
}

float ParticleSystem::random01() {
  // xorshift64*: small, fast, and the same on every platform.
  m_state ^= m_state >> 12;
  m_state ^= m_state << 25;
  m_state ^= m_state >> 27;
  // The top 24 bits over 2^24 give a value in [0, 1); a float holds 24 bits exactly, so it cannot
  // round up to 1.
  return float((m_state * 0x2545F4914F6CDD1Dull) >> 40) / float(1 << 24);
}

Vec3 ParticleSystem::randomDirection() {
  Vec3 axis = m_settings.direction;
  float len = glm::length(axis);
  axis = len > 1e-6f && std::isfinite(len) ? axis / len : Vec3(0, 1, 0);
  float spread = std::clamp(m_settings.spreadDegrees, 0.0f, 180.0f) * kDegToRad;
  // Uniform over the spherical cap around +y, then turned onto the axis.
  float cosMax = std::cos(spread);
  // z is the cosine of the angle from the axis: a spread of 180 degrees gives 1 down to -1, 90
  // gives 1 to 0, and 0 gives the axis alone.
  float z = 1.0f - random01() * (1.0f - cosMax);
  float phi = random01() * 2.0f * kPi;
  float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
  Vec3 local(s * std::cos(phi), z, s * std::sin(phi));
  // The up hint changes to +x when the axis is nearly parallel to z, where the two would not span
  // a plane. Swapping y and z puts the centre of the cap on the +z that lookRotation turns onto
  // the axis.
  return lookRotation(axis, std::fabs(axis.z) < 0.99f ? Vec3(0, 0, 1) : Vec3(1, 0, 0)) *
         Vec3(local.x, local.z, local.y);
}

void ParticleSystem::burst(Vec3 position, int count) {
  if (count < 0) count = m_settings.burstCount;
  const ParticleSettings& s = m_settings;
  // A full pool cuts the burst short: with a limit of 256 and 250 alive, a burst of 12 adds 6.
  for (int i = 0; i < count && m_particles.size() < size_t(s.maxParticles); ++i) {
    Particle p;
    Vec3 dir = randomDirection();
    p.position = position + (s.emitRadius > 0 ? randomDirection() * s.emitRadius * random01() : Vec3(0));
    p.velocity = dir * lerpUnclamped(s.speedMin, s.speedMax, random01());
    p.age = 0;
    // The floor keeps the division by lifetime in refreshInstances() away from zero.
    p.lifetime = std::max(1e-3f, lerpUnclamped(s.lifetimeMin, s.lifetimeMax, random01()));
    p.size = std::max(0.0f, lerpUnclamped(s.sizeMin, s.sizeMax, random01()));
    m_particles.push_back(p);
  }
  refreshInstances();
}

void ParticleSystem::update(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  const Vec3 g(0, -m_settings.gravity, 0);
  // Clamped so that a long step stops a particle instead of reversing it: drag 5 and dt 0.3 would
  // otherwise give -0.5.
  const float keep = std::max(0.0f, 1.0f - m_settings.drag * dt);
  size_t out = 0;
  for (size_t i = 0; i < m_particles.size(); ++i) {
    Particle p = m_particles[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    // Survivors move down over the dead in their old order; out never exceeds i, so no unread
    // particle is overwritten.
    m_particles[out++] = p;
  }
  m_particles.resize(out);
  refreshInstances();
}

void ParticleSystem::setSettings(ParticleSettings settings) {
  m_settings = std::move(settings);
  // A lower limit removes no living particle; it only holds back new ones until enough have died.
  m_settings.maxParticles = std::clamp(m_settings.maxParticles, 0, 65536);
  m_particles.reserve(size_t(m_settings.maxParticles));
  m_instances.reserve(size_t(m_settings.maxParticles));
}

void ParticleSystem::clear() {
  m_particles.clear();
  m_instances.clear();
}

void ParticleSystem::refreshInstances() {
  m_instances.clear();
  const bool sized = !m_settings.sizeOverLife.empty();
  for (const Particle& p : m_particles) {
    float t = p.age / p.lifetime;
    ParticleInstance inst;
    inst.position = p.position;
    inst.size = p.size * (sized ? std::max(0.0f, m_settings.sizeOverLife.evaluate(t)) : 1.0f);
    inst.color = m_settings.colorOverLife.evaluate(t);
    m_instances.push_back(inst);
  }
}

}  // namespace kb
