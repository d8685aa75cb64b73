#include "camera/CameraFollow.h"

#include <cmath>

#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"

KB_DEFINE_COMPONENT(CameraFollow, "CameraFollow")

void CameraFollow::describe(kb::TypeBuilder<CameraFollow>& t) {
  t.field("target", &CameraFollow::target)
      .field("distanceToTarget", &CameraFollow::distanceToTarget)
      .field("heightOffset", &CameraFollow::heightOffset)
      .field("viewAngle", &CameraFollow::viewAngle)
      .field("AdditionalOffset", &CameraFollow::AdditionalOffset)
      .field("FollowZAxis", &CameraFollow::FollowZAxis)
      .field("heightOffset_PG", &CameraFollow::heightOffset_PG)
      .field("DampX", &CameraFollow::DampX)
      .field("DampY", &CameraFollow::DampY)
      .field("DampZ", &CameraFollow::DampZ)
      .field("MinLeft", &CameraFollow::MinLeft)
      .field("MaxRight", &CameraFollow::MaxRight)
      .field("UseWaveAreaCollider", &CameraFollow::UseWaveAreaCollider)
      .field("CurrentAreaCollider", &CameraFollow::CurrentAreaCollider)
      .field("AreaColliderViewOffset", &CameraFollow::AreaColliderViewOffset);
}

void CameraFollow::onCreate() { instance = this; }

void CameraFollow::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void CameraFollow::onFirstFrame() {
  if (!target) FindPlayer();
  if (target) SnapToTarget();
}

// A fighter placed after the level started (spawned late, revived) is picked up here.
void CameraFollow::onPhysicsStep() {
  if (target) return;
  if (FindPlayer()) SnapToTarget();
}

void CameraFollow::onFrame() {
  const float dt = world().clock().frameTime();
  switch (cameraStyle()) {
    case kNormalStyle:
      FollowTarget_OnUpdate(dt);
      break;
    case kPickupStyle:
      FollowTarget_OnUpdate_PickupGame(dt);
      break;
    default:
      break;
  }
}

bool CameraFollow::FindPlayer() {
  kb::SceneObject* p = world().findWithTag("Player");
  if (!p) return false;
  target = p;
  return true;
}

int CameraFollow::cameraStyle() {
  if (const GameManager* gm = GameManager::instance.get()) return gm->CameraPos;
  // Test scenes have no game manager: they follow in the normal style.
  if (!m_toldNoManager)
    kb::logInfo("CAMERA: no GameManager in the scene; '{}' follows in the normal style", object().name());
  m_toldNoManager = true;
  return kNormalStyle;
}

float CameraFollow::lowerLimit() const {
  const kb::BoxCollider* area = CurrentAreaCollider.get();
  if (!area || !UseWaveAreaCollider) return MaxRight;
  return area->transform().transformPoint(area->centre).x + AreaColliderViewOffset;
}

void CameraFollow::FollowTarget_OnUpdate(float dt) {
  if (!target) return;
  follow(dt, -heightOffset, false);
  faceAlongView();
}

void CameraFollow::FollowTarget_OnUpdate_PickupGame(float dt) {
  if (!target) return;
  follow(dt, -heightOffset + heightOffset_PG, false);
}

void CameraFollow::SnapToTarget() {
  if (!target) return;
  switch (cameraStyle()) {
    case kNormalStyle:
      follow(0.0f, -heightOffset, true);
      faceAlongView();
      break;
    case kPickupStyle:
      follow(0.0f, -heightOffset + heightOffset_PG, true);
      break;
    default:
      break;
  }
}

// The damping runs on the plain aim (the rig position without the offset), and the offset is added once
// to the result: damping from a position that already holds it would add it again every frame and let
// the rig settle offset / (damp x dt) away, which depends on the frame rate.
void CameraFollow::follow(float dt, float heightAim, bool snap) {
  const kb::SceneObject* t = target.get();
  if (!t) return;
  const kb::Vec3 p = transform().position() - AdditionalOffset;
  const kb::Vec3 tp = t->transform().position();
  float x = kb::lerp(p.x, tp.x, snap ? 1.0f : DampX * dt);
  const float y = kb::lerp(p.y, tp.y + heightAim, snap ? 1.0f : DampY * dt);
  const float z =
      FollowZAxis ? kb::lerp(p.z, tp.z + distanceToTarget, snap ? 1.0f : DampZ * dt) : distanceToTarget;
  // A wave-less stretch (after the last wave) gives up the area for good. The snap on the first frame
  // leaves the flag alone: the wave system hands over the first area in that same frame.
  if (!snap && !CurrentAreaCollider) UseWaveAreaCollider = false;
  const float lower = lowerLimit();
  if (x < lower)
    x = lower;
  else if (x > MinLeft)
    x = MinLeft;
  transform().setPosition(kb::Vec3(x, y, z) + AdditionalOffset);
}

// A half turn about y (looking along -z), tilted down by the view angle.
void CameraFollow::faceAlongView() {
  const float a = viewAngle * kb::kDegToRad;
  transform().setRotation(kb::lookRotation(kb::Vec3(0.0f, -std::sin(a), -std::cos(a))));
}
