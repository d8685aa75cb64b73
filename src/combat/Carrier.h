#pragma once
// Carrier: a unit that can carry another one on a bone (the fighter carrying a lifted enemy). The
// carried side finds it among the carrier's components without knowing the carrier's type.

namespace kb {
class SceneObject;
}

class Carrier {
 public:
  virtual ~Carrier() = default;
  /// The bone a carried unit hangs from; nullptr when there is none.
  virtual kb::SceneObject* carryBone() const = 0;
};

/// The first live component of `object` that is a Carrier; nullptr when none is.
Carrier* findCarrier(kb::SceneObject& object);
