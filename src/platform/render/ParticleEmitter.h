#pragma once
// ParticleEmitter: bursts of sparks, dust or puffs from its object's position.

#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/ParticleSystem.h"

namespace kb {

/// The fields are the template of one burst. Bursts when enabled (unless `burstOnEnable` is false) and
/// on the operation "Burst" (optional count; 0 = `burstCount`). Particles live in world space, so they
/// stay where they were emitted; they are simulated in the animation phase by game time.
class ParticleEmitter : public Behaviour {
  KB_COMPONENT(ParticleEmitter, Behaviour)

 public:
  int burstCount = 12;
  Vec2 lifetime{0.3f, 0.6f};  ///< seconds, min and max
  Vec2 speed{1.0f, 3.0f};     ///< m/s, min and max
  Vec2 size{0.1f, 0.2f};      ///< metres, min and max
  Vec3 direction{0, 1, 0};    ///< in the object's space
  float spread = 180.0f;      ///< cone half-angle, degrees
  float gravity = 9.81f;
  float drag = 0.0f;
  float emitRadius = 0.0f;
  std::vector<Color> colors;        ///< over life, evenly spaced; empty = white fading out
  std::vector<float> sizeOverLife;  ///< multipliers over life, evenly spaced; empty = 1
  bool additive = false;
  bool burstOnEnable = true;
  int maxParticles = 256;

  void Burst(int count);
  /// The settings the fields describe.
  ParticleSettings settings() const;
  /// Particles of this emitter (empty until the first burst).
  const ParticleSystem* particles() const { return m_system.get(); }
  /// Advances the particles (the render system calls this in the animation phase).
  void advance(float dt);

  void onEnable() override;
  void onDisable() override;

 private:
  std::unique_ptr<ParticleSystem> m_system;
};

}  // namespace kb
