#pragma once
// ParticleSystem: sparks, dust and puffs simulated on the CPU, drawn as batched camera-facing discs.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Curve.h"
#include "platform/render/Gradient.h"

namespace kb {

enum class ParticleBlend {
  Alpha,     ///< puffs and dust
  Additive,  ///< sparks and glints
};

/// What one burst looks like. Times in seconds, speeds in m/s, sizes in metres (diameter).
struct ParticleSettings {
  int burstCount = 12;
  float lifetimeMin = 0.3f, lifetimeMax = 0.6f;
  float speedMin = 1.0f, speedMax = 3.0f;
  Vec3 direction{0, 1, 0};    ///< centre of the emission cone
  float spreadDegrees = 180;  ///< half-angle of the cone; 180 = every direction
  float gravity = 9.81f;      ///< m/s² pulling down (-y); negative rises
  float drag = 0;             ///< fraction of speed lost per second
  float emitRadius = 0;       ///< start positions spread over a sphere of this radius
  float sizeMin = 0.1f, sizeMax = 0.2f;
  Curve sizeOverLife;      ///< multiplier over normalised age 0..1; empty = 1
  Gradient colorOverLife;  ///< over normalised age 0..1
  ParticleBlend blend = ParticleBlend::Alpha;
  int maxParticles = 256;  ///< bursts beyond this are cut short
};

/// A particle as drawn this frame.
struct ParticleInstance {
  Vec3 position{0};
  float size = 0;  ///< diameter, metres
  Color color;
};

/// A pool of particles of one look. Deterministic for a given seed. No heap allocation after
/// construction: the pool is sized once from `maxParticles`.
class ParticleSystem {
 public:
  explicit ParticleSystem(ParticleSettings settings = {}, uint32_t seed = 1);

  /// Emits `count` particles at `position` (negative = the settings' burst count).
  void burst(Vec3 position, int count = -1);
  /// Advances every particle by `dt` seconds (negative or non-finite dt does nothing) and drops the dead.
  void update(float dt);
  void clear();
  /// New look for the next bursts; particles in flight keep moving, restyled by the new settings.
  void setSettings(ParticleSettings settings);

  size_t aliveCount() const { return m_particles.size(); }
  /// Particles as drawn, refreshed by `burst` and `update`.
  const std::vector<ParticleInstance>& instances() const { return m_instances; }
  const ParticleSettings& settings() const { return m_settings; }
  ParticleBlend blend() const { return m_settings.blend; }

 private:
  struct Particle {
    Vec3 position, velocity;
    float age, lifetime, size;
  };
  float random01();
  Vec3 randomDirection();
  void refreshInstances();

  ParticleSettings m_settings;
  std::vector<Particle> m_particles;
  std::vector<ParticleInstance> m_instances;
  uint64_t m_state;
};

}  // namespace kb
