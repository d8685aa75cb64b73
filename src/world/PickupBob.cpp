/*
 * Moves the object's local height along a sine of game time, around the height it had on its first
 * frame.
 */
#include "world/PickupBob.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(PickupBob, "PickupBob")

void PickupBob::describe(kb::TypeBuilder<PickupBob>& t) {
  t.field("height", &PickupBob::height).field("period", &PickupBob::period);
}

void PickupBob::onFirstFrame() {
  m_restY = transform().localPosition().y;
  m_start = world().clock().gameTime();
}

void PickupBob::onFrame() {
  // Written as a negation so that a NaN period is turned away along with zero and negative ones.
  if (!(period > 0.0f)) return;
  const double phase = (world().clock().gameTime() - m_start) / period;
  kb::Vec3 p = transform().localPosition();
  // With the defaults, 0.4 s in gives phase 0.25, a sine of 1 and a height 0.08 above rest.
  p.y = m_restY + height * static_cast<float>(std::sin(phase * 2.0 * kb::kPi));
  transform().setLocalPosition(p);
}
