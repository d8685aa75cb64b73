// PhysicsWorld: collider outlines for the debug renderer.

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace kb {

namespace {

constexpr int kCircleSegments = 16;
// These three tell motion types apart; kTriggerColor replaces whichever was picked when the body
// is a trigger.
constexpr Color kStaticColor{0.45f, 0.75f, 0.45f};
constexpr Color kKinematicColor{0.35f, 0.6f, 1.0f};
constexpr Color kDynamicColor{1.0f, 0.6f, 0.2f};
constexpr Color kTriggerColor{1.0f, 0.9f, 0.2f};

struct Outline {
  // Pose and output are held by reference, so an Outline may live no longer than the body's
  // transform and the caller's vector. Points go in as body-local coordinates and come out as
  // world-space lines.
  const btTransform& pose;
  Color color;
  std::vector<DebugLine>& out;

  void line(const btVector3& a, const btVector3& b) {
    out.push_back({fromBt(pose * a), fromBt(pose * b), color});
  }

  /// Arc around `centre` in the plane of unit axes `u`, `v`, from angle a0 to a1 (radians).
  void arc(const btVector3& centre, const btVector3& u, const btVector3& v, float r, float a0, float a1,
           int segments) {
    // Each chord starts where the last one ended, so n segments give n joined lines. A full circle
    // in 16 steps turns 22.5 degrees per step, as does a half circle in 8.
    btVector3 prev = centre + (u * std::cos(a0) + v * std::sin(a0)) * r;
    for (int i = 1; i <= segments; ++i) {
      const float a = a0 + (a1 - a0) * float(i) / float(segments);
      const btVector3 next = centre + (u * std::cos(a) + v * std::sin(a)) * r;
      line(prev, next);
      prev = next;
    }
  }
};

}  // namespace

void PhysicsWorld::appendDebugLines(std::vector<DebugLine>& out) const {
  const btVector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), o(0, 0, 0);
  for (const BodySlot& s : m_impl->slots) {
    // Skipped before s.body is dereferenced below.
    if (!s.alive || !s.inWorld) continue;
    const BodyDesc& d = s.desc;
    Color color = d.motion == MotionType::Static      ? kStaticColor
                  : d.motion == MotionType::Kinematic ? kKinematicColor
                                                      : kDynamicColor;
    if (d.isTrigger) color = kTriggerColor;
    Outline g{s.body->getWorldTransform(), color, out};
    const ShapeDesc& shape = d.shape;
    switch (shape.type) {
      case ShapeType::Sphere:
        g.arc(o, x, y, shape.radius, 0, 2 * kPi, kCircleSegments);
        g.arc(o, y, z, shape.radius, 0, 2 * kPi, kCircleSegments);
        g.arc(o, z, x, shape.radius, 0, 2 * kPi, kCircleSegments);
        break;
      case ShapeType::Capsule: {
        const float r = shape.radius;
        // The height includes both caps, so this is half the cylinder between the cap centres:
        // height 1.8 and radius 0.3 give 0.6. A height below two radii clamps to 0 and draws as a
        // sphere.
        const float half = std::max(0.0f, shape.height * 0.5f - r);
        const btVector3 top(0, half, 0), bottom(0, -half, 0);
        g.arc(top, x, z, r, 0, 2 * kPi, kCircleSegments);
        g.arc(bottom, x, z, r, 0, 2 * kPi, kCircleSegments);
        // With y as the second axis, angles 0 to pi have a positive sine and bulge upwards; pi to
        // 2 pi below bulges downwards.
        g.arc(top, x, y, r, 0, kPi, kCircleSegments / 2);
        g.arc(top, z, y, r, 0, kPi, kCircleSegments / 2);
        g.arc(bottom, x, y, r, kPi, 2 * kPi, kCircleSegments / 2);
        g.arc(bottom, z, y, r, kPi, 2 * kPi, kCircleSegments / 2);
        if (half > 0.0f) {
          for (const btVector3& side : {x * r, -x * r, z * r, -z * r}) g.line(top + side, bottom + side);
        }
        break;
      }
      case ShapeType::Box: {
        const btVector3 h = toBt(shape.size * 0.5f);
        // Bits 0, 1 and 2 of i choose the sign of x, y and z: corner 5 (binary 101) is (+x, -y,
        // +z).
        auto corner = [&](int i) {
          return btVector3(i & 1 ? h.x() : -h.x(), i & 2 ? h.y() : -h.y(), i & 4 ? h.z() : -h.z());
        };
        // Edges join corners that differ in exactly one axis bit.
        for (int i = 0; i < 8; ++i) {
          for (int bit = 1; bit < 8; bit <<= 1) {
            // Starting from the end whose bit is clear draws each edge once: 8 corners times 3
            // axes, halved, is 12 lines.
            if (!(i & bit)) g.line(corner(i), corner(i | bit));
          }
        }
        break;
      }
    }
  }
}

}  // namespace kb
