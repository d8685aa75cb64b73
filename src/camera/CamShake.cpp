/*
 * Moves its object's local position along three curves, one step a frame, inside a routine. Shake
 * hands its intensity to DoShake, which starts a fresh routine per call and stops no earlier one.
 * The routine and onDisable share m_offset, which tells whether a shake's displacement still has
 * to be zeroed.
 */
#include "camera/CamShake.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/Curve.h"

KB_DEFINE_COMPONENT(CamShake, "CamShake")

void CamShake::describe(kb::TypeBuilder<CamShake>& t) {
  t.field("camShakeY", &CamShake::camShakeY)
      .field("camShakeX", &CamShake::camShakeX)
      .field("camShakeZ", &CamShake::camShakeZ)
      .field("multiplier", &CamShake::multiplier)
      .field("randomize", &CamShake::randomize)
      .field("time", &CamShake::time);
  t.op("Shake", &CamShake::Shake).op("DoShake", &CamShake::DoShake);
}

namespace {

kb::Curve curveOf(const std::vector<kb::Vec2>& keys) {
  std::vector<kb::CurveKey> k;
  k.reserve(keys.size());
  for (const kb::Vec2& key : keys) k.push_back({key.x, key.y, 0.0f, 0.0f, kb::TangentMode::Smooth});
  return kb::Curve(std::move(k));
}

}  // namespace

void CamShake::Shake(float intensity) { DoShake(intensity); }

void CamShake::DoShake(float scale) { startRoutine(shakeRoutine(scale)); }

void CamShake::onDisable() {
  // With no shake offset pending, the local position is left as it is.
  if (m_offset) transform().setLocalPosition(kb::Vec3(0.0f));
  m_offset = false;
}

kb::Routine CamShake::shakeRoutine(float scale) {
  kb::Random& random = world().random();
  kb::Vec3 signs;
  // The signs are drawn even with randomize off, so the flag does not change how many numbers a
  // shake takes from the world's generator.
  for (int i = 0; i < 3; ++i) signs[i] = random.range(0, 2) == 0 ? -1.0f : 1.0f;
  const kb::Curve cx = curveOf(camShakeX), cy = curveOf(camShakeY), cz = curveOf(camShakeZ);
  const float s = scale * multiplier;
  const kb::Vec3 axisSign = randomize ? signs : kb::Vec3(1.0f);
  float p = 0.0f;
  while (p < 1.0f) {
    // With multiplier 1 and scale 0.5, the default y key (0.1, 1.0) lifts the camera by 0.5 at
    // progress 0.1.
    transform().setLocalPosition(kb::Vec3(cx.evaluate(p), cy.evaluate(p), cz.evaluate(p)) * s * axisSign);
    m_offset = true;
    co_await kb::nextFrame();
    // A zero or negative length ends the shake at once instead of never.
    p = time > 0.0f ? p + world().clock().frameTime() / time : 1.0f;
  }
  transform().setLocalPosition(kb::Vec3(0.0f));
  m_offset = false;
}
