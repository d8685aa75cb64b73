/*
 * Runs a grab-and-drag from the primary pointer, frame by frame. onFrame detects the change from
 * released to held, pressedOnMe tests that press by raycast, and pointerToWorld turns the pixel
 * into a point on the object's z plane. The offset stored at the grab is added on later held
 * frames, so the object does not jump to the pointer.
 */
#include "game/Revive_Pos_Control.h"

#include <cmath>

#include "combat/GameLinks.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

KB_DEFINE_COMPONENT(Revive_Pos_Control, "Revive_Pos_Control")
void Revive_Pos_Control::describe(kb::TypeBuilder<Revive_Pos_Control>& t) {
  t.field("mousePos", &Revive_Pos_Control::mousePos).field("offset", &Revive_Pos_Control::offset);
}

std::optional<kb::Vec3> Revive_Pos_Control::pointerToWorld(kb::Vec2 pixel) {
  kb::Camera* cam = GameLinks::mainCamera(world());
  if (!cam) return std::nullopt;
  const kb::Ray ray = cam->screenToRay(pixel);
  const float z = transform().position().z;
  // A near-zero z direction would make the division below blow up.
  if (std::abs(ray.direction.z) < 1e-6f) return std::nullopt;
  const float d = (z - ray.origin.z) / ray.direction.z;
  // A negative d means the plane lies behind the ray's origin.
  if (!std::isfinite(d) || d < 0.0f) return std::nullopt;
  kb::Vec3 p = ray.at(d);
  p.z = z;
  return p;
}

bool Revive_Pos_Control::pressedOnMe(kb::Vec2 pixel) {
  kb::Camera* cam = GameLinks::mainCamera(world());
  if (!cam) return false;
  const kb::Ray ray = cam->screenToRay(pixel);
  const auto hit = kb::Physics::raycast(ray.origin, ray.direction, 1000.0f);
  return hit && hit->collider && &hit->collider->object() == &object();
}

void Revive_Pos_Control::onFrame() {
  const std::optional<kb::Pointer> p = kb::Input::instance().primaryPointer();
  const bool held = p && p->held;
  const bool newPress = held && !m_wasHeld;
  m_wasHeld = held;
  if (!held) {
    m_dragging = false;
    return;
  }
  // Only a fresh press can grab, so a pointer that slides onto the object while held moves
  // nothing.
  if (newPress) {
    m_dragging = false;
    if (!pressedOnMe(p->position)) return;
    const auto at = pointerToWorld(p->position);
    if (!at) return;
    mousePos = *at;
    offset = transform().position() - mousePos;
    m_dragging = true;
    return;
  }
  if (!m_dragging) return;
  if (const auto at = pointerToWorld(p->position)) {
    mousePos = *at;
    transform().setPosition(mousePos + offset);
  }
}
