#pragma once
// The look of one segment of a rig (head, torso, upper arm...): a primitive shape placed in the
// part's local space. The renderer draws it; until it does, tools and the clip viewer read it.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace kb {

enum class RigShape { Box, RoundedBox, Capsule, Sphere };

class RigPart : public Component {
  KB_COMPONENT(RigPart, Component)

 public:
  RigShape shape = RigShape::RoundedBox;
  /// Full extents in metres (capsule: diameter x length x diameter).
  Vec3 size{0.1f};
  /// Centre of the shape relative to the part's pivot (joints pivot at one end of the segment).
  Vec3 offset{0.0f};
  Color color{};
};

}  // namespace kb
