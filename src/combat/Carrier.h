#pragma once
// Carrier: a unit that can carry another one on a bone (the fighter carrying a lifted enemy). The
// carried side finds it among the carrier's components without knowing the carrier's type.

class DamageObject;

namespace kb {
class SceneObject;
}

class Carrier {
 public:
  virtual ~Carrier() = default;
  /// The bone a carried unit hangs from; nullptr when there is none.
  virtual kb::SceneObject* carryBone() const = 0;
  /// True when `d` is the carrier's own lift move, the only blow that lifts what it reaches.
  virtual bool isLiftMove(const DamageObject& d) const = 0;
};

/// The first live component of `object` that is a Carrier; nullptr when none is.
Carrier* findCarrier(kb::SceneObject& object);
