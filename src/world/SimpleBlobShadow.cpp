/*
 * Casts a ray straight down from the followed bone each frame and puts this object where the ray
 * meets the ground. A miss disables the disc and leaves the transform alone; a hit enables it
 * again and then sets position, size and, if wanted, tilt. Without a bone the frame does nothing,
 * while without a disc the transform is still driven.
 */
#include "world/SimpleBlobShadow.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/BlobShadow.h"

KB_DEFINE_COMPONENT(SimpleBlobShadow, "SimpleBlobShadow")

void SimpleBlobShadow::describe(kb::TypeBuilder<SimpleBlobShadow>& t) {
  t.field("FollowBone", &SimpleBlobShadow::FollowBone)
      .field("BlobShadowSize", &SimpleBlobShadow::BlobShadowSize)
      .field("DistanceScale", &SimpleBlobShadow::DistanceScale)
      .field("Yoffset", &SimpleBlobShadow::Yoffset)
      .field("GroundLayerMask", &SimpleBlobShadow::GroundLayerMask)
      .field("followTerrainRotation", &SimpleBlobShadow::followTerrainRotation)
      .field("rayDist", &SimpleBlobShadow::rayDist);
}

void SimpleBlobShadow::onFirstFrame() {
  // An authored bone takes priority; an object with neither a bone nor a parent stays without one.
  if (!FollowBone)
    if (kb::Transform* p = transform().parent()) FollowBone = &p->object();
  m_disc = getComponent<kb::BlobShadow>();
  if (!m_disc)
    kb::logError("SimpleBlobShadow: no BlobShadow disc on '{}'; nothing is drawn", object().path());
}

void SimpleBlobShadow::onFrame() {
  kb::SceneObject* bone = FollowBone.get();
  if (!bone) return;
  const kb::Vec3 from = bone->transform().position();
  // Trigger volumes are ignored so that they cannot catch the shadow above the real ground, and
  // ground further down than rayDist counts as a miss.
  const auto hit = kb::Physics::raycast(from, kb::Vec3(0.0f, -1.0f, 0.0f), rayDist, GroundLayerMask,
                                        kb::QueryTriggers::Ignore);
  kb::BlobShadow* disc = m_disc.get();
  if (!hit) {
    if (disc) disc->setEnabled(false);
    return;
  }
  if (disc) disc->setEnabled(true);
  setPosition(*hit);
  // Measured to the hit point itself, so Yoffset lifts the shadow without changing its size.
  setScale(from.y - hit->point.y);
  if (followTerrainRotation) setRotation(hit->normal);
}

void SimpleBlobShadow::setPosition(const kb::RaycastHit& hit) {
  const kb::Vec3 at = hit.point + kb::Vec3(0.0f, Yoffset, 0.0f);
  transform().setPosition(at);
  // The disc is drawn at its ground height: the point just found.
  if (kb::BlobShadow* disc = m_disc.get()) disc->groundHeight = at.y;
}

// With the defaults, a bone 1 m above the ground gives 1 + 1 / 2 = 1.5.
void SimpleBlobShadow::setScale(float floorDistance) {
  // A zero DistanceScale would divide by zero: the shadow then keeps its ground size.
  const float s = BlobShadowSize + (DistanceScale != 0.0f ? floorDistance / DistanceScale : 0.0f);
  transform().setLocalScale(kb::Vec3(s));
}

// Finds the shortest turn from world up to the ground normal. The cross product gives the axis and
// the sine, the dot product the cosine, and atan2 joins them into the angle. A normal of (0.707,
// 0.707, 0) gives axis (0, 0, -1) and 45 degrees.
void SimpleBlobShadow::setRotation(kb::Vec3 normal) {
  const kb::Vec3 up(0.0f, 1.0f, 0.0f);
  const float len = glm::length(normal);
  // A normal without length has no direction, so the last rotation is kept.
  if (!(len > 0.0f)) return;
  const kb::Vec3 n = normal / len;
  const kb::Vec3 axis = glm::cross(up, n);
  const float sinA = glm::length(axis);
  const float cosA = glm::dot(up, n);
  // The two directions are parallel here and the axis has almost no length, so dividing by sinA
  // below would be meaningless. The sign of the cosine tells up from down.
  if (sinA < 1e-6f) {
    // Level ground keeps the shadow flat; ground facing down turns it over about x.
    transform().setRotation(cosA > 0.0f ? kb::identityQuat()
                                        : glm::angleAxis(kb::kPi, kb::Vec3(1.0f, 0.0f, 0.0f)));
    return;
  }
  transform().setRotation(glm::angleAxis(std::atan2(sinA, cosA), axis / sinA));
}
