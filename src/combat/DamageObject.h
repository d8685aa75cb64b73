#pragma once
// One attack move, the interface through which it reaches what it hits, and the attack box.

#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeInfo.h"

namespace kb {
class SceneObject;
}

/// One attack move, authored on fighters, enemies, weapons and projectiles; shared by reference.
class DamageObject {
 public:
  KB_RECORD(DamageObject)

  std::string animTrigger = "";
  int damage = 0;
  float duration = 1.0f;
  float comboResetTime = 0.5f;
  std::string hitSFX = "";
  bool knockDown = false;
  bool slowMotionEffect = false;
  bool DefenceOverride = false;
  bool isGroundAttack = false;
  float CollSize = 0.0f;
  float collDistance = 0.0f;
  float collHeight = 0.0f;
  kb::Ref<kb::SceneObject> inflictor;

  DamageObject() = default;
  DamageObject(int _damage, kb::SceneObject* _inflictor) : damage(_damage), inflictor(_inflictor) {}
};

/// Not read or written by any rule; kept for authored content.
enum class AttackType : std::int32_t {
  Default = 0,
  SoftPunch = 10,
  MediumPunch = 20,
  KnockDown = 30,
  SoftKick = 40,
  HardKick = 50,
  SpecialMove = 60,
  DeathBlow = 70,
};

/// Everything that can be struck implements IDamagable of DamageObject.
template <class T>
class IDamagable {
 public:
  virtual ~IDamagable() = default;
  virtual void Hit(T& DO) = 0;
};

/// The first component of `object` that implements IDamagable of DamageObject, or nullptr.
IDamagable<DamageObject>* findDamagable(kb::SceneObject& object);

/// The world-aligned box of a melee hit check.
struct AttackBox {
  kb::Vec3 centre{0.0f};
  kb::Vec3 halfExtents{0.0f};
};

/// Centre = p + (0, collHeight, 0) + (collDistance × d, 0, 0); half extents (CollSize/2, CollSize/2, z/2).
AttackBox makeAttackBox(kb::Vec3 p, float d, const DamageObject& r, float zRange);
