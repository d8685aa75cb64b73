#pragma once
// Plain records of the physics layer: handles, body and shape descriptions, query and trigger results.
// No backend header here; PhysicsWorld turns these into Bullet objects.

#include <compare>
#include <cstdint>

#include "platform/core/Math.h"

namespace kb {

/// Handle of a body in a PhysicsWorld. A default handle is null; a handle whose body was removed reads as
/// invalid (`PhysicsWorld::isValid`) because its generation no longer matches, even if the slot is reused.
/// Handles order by slot index, then generation: that is the order of every query result.
struct BodyId {
  uint32_t index = 0;  ///< Slot in the world; 0 is never used, so {0, 0} is the null handle.
  uint32_t generation = 0;

  bool isNull() const { return index == 0; }
  bool operator==(const BodyId&) const = default;
  auto operator<=>(const BodyId&) const = default;
};

/// How a body moves. Static: never moves by itself (moving it by hand is a teleport). Kinematic: moved by
/// setting its transform before a step; it pushes dynamic bodies and is not pushed. Dynamic: simulated.
enum class MotionType { Static, Kinematic, Dynamic };

enum class ShapeType { Capsule, Box, Sphere };

/// `Continuous`: a force in newtons applied over exactly the next physics step (then cleared).
/// `Impulse`: a change of momentum in N·s applied at once (velocity changes before the next step).
enum class ForceMode { Continuous, Impulse };

/// Whether queries report trigger bodies.
enum class QueryTriggers { Include, Ignore };

/// Collider shape in the body's local frame (metres). Only the fields of `type` are read.
struct ShapeDesc {
  ShapeType type = ShapeType::Box;
  Vec3 centre{0.0f};    ///< Offset of the shape from the body origin, in body space.
  float radius = 0.5f;  ///< Capsule and sphere.
  float height = 2.0f;  ///< Capsule: total height along the body's y axis, caps included (>= 2 * radius).
  Vec3 size{1.0f};      ///< Box: full edge lengths.

  static ShapeDesc capsule(Vec3 centre, float radius, float height) {
    ShapeDesc s;
    s.type = ShapeType::Capsule, s.centre = centre, s.radius = radius, s.height = height;
    return s;
  }
  static ShapeDesc box(Vec3 centre, Vec3 size) {
    ShapeDesc s;
    s.type = ShapeType::Box, s.centre = centre, s.size = size;
    return s;
  }
  static ShapeDesc sphere(Vec3 centre, float radius) {
    ShapeDesc s;
    s.type = ShapeType::Sphere, s.centre = centre, s.radius = radius;
    return s;
  }
};

/// Everything a body is made from (see PhysicsWorld::createBody). Every field can also be changed later.
struct BodyDesc {
  MotionType motion = MotionType::Static;
  ShapeDesc shape;
  Vec3 position{0.0f};  ///< World position of the body origin (the shape sits at origin + rotation * centre).
  Quat rotation = identityQuat();
  int layer = 0;           ///< 0..31, see PhysicsLayers.
  bool enabled = true;     ///< A disabled body takes no part in collisions, queries or triggers.
  bool isTrigger = false;  ///< No contact response; reports trigger enter/exit instead.
  float mass = 1.0f;       ///< kg, dynamic bodies only.
  bool useGravity = true;
  bool freezeRotation = false;  ///< Angular factor 0: contacts never turn the body.
  bool noSleep = false;         ///< Never deactivated (characters, bodies driven by velocity each step).
  float friction = 0.5f;        ///< Combined with the other body's friction by product.
  uint64_t userData = 0;        ///< Free for the owner (the component layer maps bodies back to colliders).

  /// A character body: dynamic capsule, rotation frozen, never sleeping, no friction.
  static BodyDesc character(Vec3 position, float radius, float height, int layer = 0) {
    BodyDesc d;
    d.motion = MotionType::Dynamic;
    d.shape = ShapeDesc::capsule(Vec3(0.0f, height * 0.5f, 0.0f), radius, height);
    d.position = position, d.layer = layer, d.freezeRotation = true, d.noSleep = true, d.friction = 0.0f;
    return d;
  }
};

/// World-space axis-aligned box.
struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
  Vec3 centre() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

/// Closest hit of a ray.
struct RayHit {
  BodyId body;
  Vec3 point{0.0f};       ///< World position of the hit.
  Vec3 normal{0.0f};      ///< Unit surface normal at the hit, facing the ray origin.
  float distance = 0.0f;  ///< Metres from the ray origin.
};

/// A trigger body and another body that began (or stopped) to touch it during the last step. When both
/// are triggers, `trigger` is the one with the lower handle.
struct TriggerContact {
  BodyId trigger;
  BodyId other;
  bool operator==(const TriggerContact&) const = default;
  auto operator<=>(const TriggerContact&) const = default;
};

/// One collider outline segment for the debug renderer (world space).
struct DebugLine {
  Vec3 start{0.0f};
  Vec3 end{0.0f};
  Color color;
};

/// Extra test a query applies to each candidate body after the layer mask (no allocation: a function
/// pointer and a context). Returning false leaves the body out.
struct QueryFilter {
  bool (*accept)(const void* context, BodyId body) = nullptr;
  const void* context = nullptr;
  bool operator()(BodyId body) const { return !accept || accept(context, body); }
};

/// Layer mask that selects every layer.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

/// Shapes closer than this count as touching (metres). Queries and triggers grow the testing shape by it,
/// so an exactly touching shape is found despite rounding, and one 1 cm away is not.
inline constexpr float kTouchTolerance = 0.001f;

}  // namespace kb
