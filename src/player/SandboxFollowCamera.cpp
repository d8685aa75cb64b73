/*
 * Follows the object tagged Player along x alone, with height, depth and pitch taken from the
 * fields. The first frame snaps into place and later ones close part of the gap; until a target is
 * found, x stays put and the search repeats.
 */
#include "player/SandboxFollowCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(SandboxFollowCamera, "SandboxFollowCamera")

void SandboxFollowCamera::describe(kb::TypeBuilder<SandboxFollowCamera>& t) {
  t.field("height", &SandboxFollowCamera::height)
      .field("depth", &SandboxFollowCamera::depth)
      .field("pitch", &SandboxFollowCamera::pitch)
      .field("minX", &SandboxFollowCamera::minX)
      .field("maxX", &SandboxFollowCamera::maxX)
      .field("followRate", &SandboxFollowCamera::followRate);
}

void SandboxFollowCamera::onFirstFrame() { place(true); }

void SandboxFollowCamera::onLateFrame() { place(false); }

void SandboxFollowCamera::place(bool snap) {
  if (!m_target) m_target = world().findWithTag("Player");
  kb::Vec3 p = transform().position();
  float x = p.x;
  if (kb::SceneObject* t = m_target.get()) {
    const float want = std::clamp(t->transform().position().x, minX, maxX);
    // A followRate of 5 over 0.1 s closes half the gap. The cap at 1 keeps a long frame from
    // overshooting, and a rate of zero or less snaps.
    const float f =
        snap || followRate <= 0.0f ? 1.0f : std::min(1.0f, followRate * world().clock().frameTime());
    x += (want - x) * f;
  }
  const float a = pitch * kb::kDegToRad;
  transform().setPositionAndRotation(kb::Vec3(x, height, depth),
                                     kb::lookRotation(kb::Vec3(0.0f, -std::sin(a), -std::cos(a))));
}
