/*
 * Places the camera relative to a named part of the fighter. Fighter and part are looked up afresh
 * in every late step, so a replaced fighter is followed without registering.
 */
#include "game/PortraitCamera.h"

#include <glm/geometric.hpp>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(PortraitCamera, "PortraitCamera")
void PortraitCamera::describe(kb::TypeBuilder<PortraitCamera>& t) {
  t.field("part", &PortraitCamera::part)
      .field("offset", &PortraitCamera::offset)
      .field("lookOffset", &PortraitCamera::lookOffset);
}

namespace {
// Depth first: a child's whole branch is searched before its next sibling, and the first match
// wins. The starting object itself is not tested.
kb::SceneObject* findNamed(kb::Transform& t, const std::string& name) {
  for (kb::Transform* c : t.children()) {
    if (c->object().name() == name) return &c->object();
    if (kb::SceneObject* found = findNamed(*c, name)) return found;
  }
  return nullptr;
}
}  // namespace

void PortraitCamera::onLateFrame() {
  kb::SceneObject* fighter = world().findWithTag("Player");
  kb::SceneObject* target = fighter ? findNamed(fighter->transform(), part) : nullptr;
  if (!target) {
    if (!m_reported)
      kb::logWarning("PortraitCamera: no fighter with a part '{}' to frame; the camera stays put", part);
    m_reported = true;
    return;
  }
  const kb::Vec3 at = target->transform().position();
  const kb::Vec3 eye = at + offset;
  const kb::Vec3 look = at + lookOffset - eye;
  // The direction equals lookOffset minus offset, about 2.29 long with the defaults. If the two
  // coincide there is no direction to normalize, so the camera keeps its pose.
  if (glm::length(look) < 1e-4f) return;
  transform().setPositionAndRotation(eye, kb::lookRotation(glm::normalize(look)));
}
