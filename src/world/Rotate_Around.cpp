/*
 * Runs one of two motions each frame, chosen by isRot_From_To_Enable: a free spin of its own
 * object, or a stepped turn of the target. In the stepped motion index names the goal angle;
 * reaching it switches the flip-flop objects and moves index on. The end of a non-looping run
 * swaps the hide and show sets and clears isGo_Enable.
 */
#include "world/Rotate_Around.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(Rotate_Around, "Rotate_Around")

void Rotate_Around::describe(kb::TypeBuilder<Rotate_Around>& t) {
  t.field("isRot_From_To_Enable", &Rotate_Around::isRot_From_To_Enable)
      .field("RotateSpeed", &Rotate_Around::RotateSpeed)
      .field("Rotate_Vec", &Rotate_Around::Rotate_Vec)
      .field("Tran_Target", &Rotate_Around::Tran_Target)
      .field("Angles", &Rotate_Around::Angles)
      .field("currentAngle", &Rotate_Around::currentAngle)
      .field("isLoop", &Rotate_Around::isLoop)
      .field("index", &Rotate_Around::index)
      .field("isGo_Enable", &Rotate_Around::isGo_Enable)
      .field("Obj_hide", &Rotate_Around::Obj_hide)
      .field("Obj_show", &Rotate_Around::Obj_show)
      .field("Obj_Flipflop", &Rotate_Around::Obj_Flipflop);
}

void Rotate_Around::onFirstFrame() {
  if (!Tran_Target) Tran_Target = &object();
}

kb::Transform& Rotate_Around::target() {
  kb::SceneObject* t = Tran_Target.get();
  return t ? t->transform() : transform();
}

float Rotate_Around::angleZ(const kb::Transform& t) {
  // fmod keeps the sign of its input, so -90 stays -90 here and the next line turns it into 270.
  float z = std::fmod(kb::toEulerDegrees(t.localRotation()).z, 360.0f);
  return z < 0.0f ? z + 360.0f : z;
}

void Rotate_Around::onFrame() {
  Rotate();
  Rotate_From_To();
  currentAngle = angleZ(target());
}

void Rotate_Around::Rotate() {
  if (isRot_From_To_Enable) return;
  Rotate_Vec = kb::Vec3(0.0f, RotateSpeed * world().clock().frameTime(), 0.0f);
  transform().rotate(Rotate_Vec);
}

void Rotate_Around::Rotate_From_To() {
  if (!isRot_From_To_Enable || Angles.empty() || !isGo_Enable) return;
  const int last = static_cast<int>(Angles.size()) - 1;
  // index is an exposed field and may hold an unusable value, so it is checked before it is used
  // on Angles. Clearing isGo_Enable keeps the error from repeating every frame.
  if (index < 0 || index > last) {
    kb::logError("Rotate_Around: index {} of '{}' is outside its {} angles; stepping stopped", index,
                 object().name(), Angles.size());
    isGo_Enable = false;
    return;
  }
  kb::Transform& t = target();
  const float a = angleZ(t);
  // Frame steps rarely land exactly on the goal, so 88.5 already counts as having reached 90.
  if (std::abs(a - Angles[static_cast<std::size_t>(index)]) < 2.0f) {
    // Called before index moves on, so the entry shown belongs to the angle just reached.
    Obj_FlipFlop_Work(index);
    if (index < last) {
      ++index;
    } else {
      // Resetting index in both cases lets a finished run start again from the first angle once
      // isGo_Enable is set.
      index = 0;
      if (!isLoop) {
        Obj_Work();
        isGo_Enable = false;
      }
    }
  }
  // Read again because index may just have changed; the turn then heads for the new goal in the
  // same frame.
  const float goal = Angles[static_cast<std::size_t>(index)];
  const float sign = goal - a >= 0.0f ? 1.0f : -1.0f;
  const kb::Vec3 e = kb::toEulerDegrees(t.localRotation());
  t.setLocalRotation(
      kb::eulerDegrees(kb::Vec3(e.x, e.y, a + sign * RotateSpeed * world().clock().frameTime())));
}

void Rotate_Around::Obj_FlipFlop_Work(int i) {
  if (Obj_Flipflop.empty()) return;
  for (auto& o : Obj_Flipflop)
    if (kb::SceneObject* s = o.get()) s->setActive(false);
  // An index beyond the list leaves every entry hidden.
  if (i >= 0 && i < static_cast<int>(Obj_Flipflop.size()))
    if (kb::SceneObject* s = Obj_Flipflop[static_cast<std::size_t>(i)].get()) s->setActive(true);
}

// Hiding comes first, so an object in both lists ends up active.
void Rotate_Around::Obj_Work() {
  for (auto& o : Obj_hide)
    if (kb::SceneObject* s = o.get()) s->setActive(false);
  for (auto& o : Obj_show)
    if (kb::SceneObject* s = o.get()) s->setActive(true);
}
