#pragma once
// Rotate_Around: spins its object about its local Y axis (pickups, decorations), or turns a target
// about Z through a list of angles, showing one object per angle reached (a pointer stepping through
// marks), and at the end of a non-looping run swaps two sets of objects.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

class Rotate_Around : public kb::Behaviour {
  KB_COMPONENT(Rotate_Around, kb::Behaviour)
 public:
  bool isRot_From_To_Enable = false;     ///< false: spin freely; true: step through Angles
  float RotateSpeed = 100.0f;            ///< degrees per second
  kb::Vec3 Rotate_Vec{0.0f};             ///< the last spin step
  kb::Ref<kb::SceneObject> Tran_Target;  ///< what the angle stepping turns; this object when not authored
  std::vector<float> Angles;             ///< target angles about Z, degrees in [0, 360)
  float currentAngle = 0.0f;
  bool isLoop = false;
  int index = 0;
  bool isGo_Enable = true;
  std::vector<kb::Ref<kb::SceneObject>> Obj_hide;
  std::vector<kb::Ref<kb::SceneObject>> Obj_show;
  std::vector<kb::Ref<kb::SceneObject>> Obj_Flipflop;

  void onFirstFrame() override;
  void onFrame() override;

  void Rotate();
  void Rotate_From_To();
  /// Shows only entry `i` of Obj_Flipflop.
  void Obj_FlipFlop_Work(int i);
  /// Hides every Obj_hide and shows every Obj_show.
  void Obj_Work();

 private:
  kb::Transform& target();
  static float angleZ(const kb::Transform& t);
};
