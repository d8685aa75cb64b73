// The revive screen's draggable object: a press on its collider grabs it and it follows the pointer
// at its own depth; a press elsewhere moves nothing.

#include <gtest/gtest.h>

#include "combat/GameLinks.h"
#include "game/LevelFixture.h"
#include "game/Revive_Pos_Control.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

using namespace kb;

namespace {

// Loads a camera and one box-shaped marker, then sends pointer events at screen points computed
// from world points, with a frame after each so that the component can react. The first press
// misses the marker, the second grabs it off centre.
class RevivePosControl : public test::LevelFixture {
 protected:
  // Input is shared by the whole process. An ASSERT may leave a test with the pointer still down,
  // and the reset keeps that from the next test.
  ~RevivePosControl() override { Input::instance().reset(); }
};

TEST_F(RevivePosControl, APressOnItsColliderDragsItInItsOwnPlane) {
  // The text is a list of complete objects separated by commas, without an enclosing bracket.
  loadText(
      "{\"template\": \"GameCamera\", \"position\": [0, 3, 10]},"
      "{\"name\": \"Marker\", \"position\": [0, 1, 0], \"components\": ["
      "{\"type\": \"BoxCollider\", \"fields\": {\"size\": [1, 1, 1]}}, {\"type\": \"Revive_Pos_Control\"}]}");
  run(2);
  Camera* cam = GameLinks::mainCamera(w());
  ASSERT_NE(cam, nullptr);
  SceneObject* marker = w().findObject("Marker");
  auto* drag = marker->getComponent<Revive_Pos_Control>();
  const Vec3 start = marker->transform().position();
  // The box reaches 0.5 from its centre, so this point lies inside it, while s1 and away lie
  // outside. From here to s1 is 2.0 across and 0.5 up.
  const Vec3 s0 = cam->worldToScreen(start + Vec3(0.2f, 0.1f, 0.0f));
  const Vec3 s1 = cam->worldToScreen(start + Vec3(2.2f, 0.6f, 0.0f));
  const Vec3 away = cam->worldToScreen(start + Vec3(4.0f, 0.0f, 0.0f));

  // A press beside it grabs nothing.
  ASSERT_TRUE(Input::instance().pointerDown(0, away.x, away.y));
  run(1);
  ASSERT_TRUE(Input::instance().pointerMove(0, s1.x, s1.y));
  run(1);
  EXPECT_FALSE(drag->dragging());
  EXPECT_EQ(marker->transform().position(), start);
  // Ends the missed press, so the next pointerDown counts as a new one.
  ASSERT_TRUE(Input::instance().pointerUp(0, s1.x, s1.y));
  run(2);

  ASSERT_TRUE(Input::instance().pointerDown(0, s0.x, s0.y));
  run(1);
  EXPECT_TRUE(drag->dragging());
  // The offset is the object's position minus the grabbed point, 0 - 0.2 = -0.2, and it keeps the
  // marker from jumping to the pointer.
  EXPECT_NEAR(drag->offset.x, -0.2f, 0.02f);
  EXPECT_NEAR(drag->offset.y, -0.1f, 0.02f);
  EXPECT_FLOAT_EQ(drag->mousePos.z, start.z);
  ASSERT_TRUE(Input::instance().pointerMove(0, s1.x, s1.y));
  run(1);
  const Vec3 moved = marker->transform().position();
  // The pointer is now at 2.2 and the offset is -0.2, which puts the marker 2.0 from its start.
  EXPECT_NEAR(moved.x, start.x + 2.0f, 0.03f);
  EXPECT_NEAR(moved.y, start.y + 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(moved.z, start.z) << "it keeps its depth";
  ASSERT_TRUE(Input::instance().pointerUp(0, s1.x, s1.y));
  run(1);
  EXPECT_FALSE(drag->dragging());
}

}  // namespace
