#pragma once
// CameraFollow: moves the camera rig it sits on after the fighter. Sideways and in height with damping,
// in depth only when asked, between the level's two limits; while a wave is fought, the limit on the
// side the fighter advances to (screen-right, world -x) can be the wave's area. The level's variant
// picks the style through the game manager's `CameraPos`: 0 the normal follow, which also turns the rig
// to look along -z tilted down by `viewAngle`; 1 the pick-up follow, which sits `heightOffset_PG`
// higher and keeps the rotation the level start gave the rig; anything else leaves the rig alone.

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {
class BoxCollider;
class SceneObject;
}  // namespace kb

class CameraFollow : public kb::Behaviour {
  KB_COMPONENT(CameraFollow, kb::Behaviour)
 public:
  /// The level's rig: the most recently created one (absent once destroyed).
  static inline kb::Ref<CameraFollow> instance;

  /// What the rig follows; the object tagged "Player" is looked for while it is empty.
  kb::Ref<kb::SceneObject> target;
  float distanceToTarget = 5.0f;    ///< rig z: target z plus this (followed), or this itself
  float heightOffset = 5.0f;        ///< rig y aims at target y minus this
  float viewAngle = 10.0f;          ///< degrees the normal style looks down
  kb::Vec3 AdditionalOffset{0.0f};  ///< shifts the settled rig position
  bool FollowZAxis = false;
  float heightOffset_PG = 7.7f;  ///< added to the height aim in the pick-up style
  float DampX = 3.0f;            ///< per second
  float DampY = 3.0f;
  float DampZ = 3.0f;
  float MinLeft = 0.0f;   ///< upper limit of the rig's x (the screen-left end)
  float MaxRight = 0.0f;  ///< lower limit of the rig's x (the screen-right end)
  /// Lets the current wave's area replace `MaxRight`; cleared while there is no area.
  bool UseWaveAreaCollider = false;
  /// The current wave's area, set by the wave system.
  kb::Ref<kb::BoxCollider> CurrentAreaCollider;
  float AreaColliderViewOffset = 0.0f;  ///< added to the area's centre x for the lower limit

  /// Camera styles of the game manager's `CameraPos`.
  static constexpr int kNormalStyle = 0;
  static constexpr int kPickupStyle = 1;

  /// The style in force: the game manager's `CameraPos`, or the normal style when the scene has none.
  int cameraStyle();
  /// The lower x limit: the wave area's centre plus `AreaColliderViewOffset` while the area is used,
  /// else `MaxRight`.
  float lowerLimit() const;
  /// One step of the normal and of the pick-up follow over `dt` game seconds.
  void FollowTarget_OnUpdate(float dt);
  void FollowTarget_OnUpdate_PickupGame(float dt);
  /// Sets `target` to the object tagged "Player" when there is one; true when it did.
  bool FindPlayer();
  /// Puts the rig where the follow settles for the current target, style and limits.
  void SnapToTarget();

  void onCreate() override;
  void onDestroy() override;
  void onFirstFrame() override;
  void onPhysicsStep() override;
  void onFrame() override;

 private:
  void follow(float dt, float heightAim, bool snap);
  void faceAlongView();
  bool m_toldNoManager = false;
};
