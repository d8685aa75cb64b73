// The camera rig in the authored scenes: the Arena and the Sandbox follow with the "GameCamera" rig, and
// the fight reaches its shake and slow motion through the main camera.
#include <gtest/gtest.h>

#include "camera/CamShake.h"
#include "camera/CamSlowMotionDelay.h"
#include "camera/CameraFollow.h"
#include "combat/GameLinks.h"
#include "platform/content/SceneLoader.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

class CameraScene : public test::HeadlessWorld {};

TEST_F(CameraScene, TheArenaAndSandboxFollowWithTheGameCameraRig) {
  for (const char* scene : {"Arena", "Sandbox"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(loadScene(w(), scene));
    step(2);
    CameraFollow* rig = CameraFollow::instance.get();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->object().name(), "GameCamera");
    ASSERT_NE(rig->target.get(), nullptr);
    EXPECT_EQ(rig->target->tag(), "Player");
    SceneObject* cam = GameLinks::mainCameraObject(w());
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->transform().parent(), &rig->transform());
    EXPECT_NE(GameLinks::onMainCamera<CamShake>(w()), nullptr);
    EXPECT_NE(GameLinks::onMainCamera<CamSlowMotionDelay>(w()), nullptr);
    // The fighter walks off towards the screen-left end; the rig follows up to its limit.
    rig->target->transform().setPosition(Vec3(30, 0, 0));
    simulate(0.2);
    const float limit = rig->MinLeft;
    rig->target->transform().setPosition(Vec3(limit + 30, 0, 0));
    simulate(4.0);
    EXPECT_NEAR(rig->transform().position().x, limit, 1e-3f);
  }
}

}  // namespace
