/*
 * Checks the camera's projection maths with hand-computed geometry, from world to pixel, back
 * again, and into frustum planes. Most cases share one street camera, while the axis,
 * field-of-view and degenerate cases start from a default camera at the origin looking along +z.
 * The third component of a screen position is the depth along the view axis in world units, and
 * the same number feeds the way back to the world. Comparisons allow small float errors.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/CameraView.h"

using namespace kb;

namespace {

// Stands at (0, 3, -10) and looks slightly down at (0, 1, 0), about 10.2 units away. The frustum
// cases depend on these numbers, so changing one can move a box across a plane. The position is
// set before lookAt because the view direction runs from the camera to the target.
CameraView streetCamera() {
  CameraView c;
  c.fovY = 50;
  c.nearClip = 0.1f;
  c.farClip = 100;
  c.viewport = Vec2(1280, 720);
  c.position = Vec3(0, 3, -10);
  c.lookAt(Vec3(0, 1, 0));
  return c;
}

// One box with its expected class; the name is printed on failure, since the cases run in a loop
// inside a single test.
struct FrustumCase {
  const char* name;
  Aabb box;
  FrustumTest expected;
};

}  // namespace

TEST(CameraView, AxesFollowTheRotation) {
  CameraView c;  // identity: looks along +z, +x is screen right
  // The centre of a 200 × 100 viewport is pixel (100, 50), which is where a point straight ahead
  // must land.
  c.viewport = Vec2(200, 100);
  Vec3 ahead = c.worldToScreen(Vec3(0, 0, 5));
  EXPECT_NEAR(ahead.x, 100, 1e-3f);
  EXPECT_NEAR(ahead.y, 50, 1e-3f);
  EXPECT_NEAR(ahead.z, 5, 1e-4f);
  EXPECT_GT(c.worldToScreen(Vec3(1, 0, 5)).x, 100) << "+x is to the right";
  EXPECT_LT(c.worldToScreen(Vec3(0, 1, 5)).y, 50) << "+y is up (smaller pixel y)";
  EXPECT_LT(c.worldToScreen(Vec3(0, 0, -5)).z, 0) << "behind the camera has negative depth";
}

TEST(CameraView, FrustumClassifiesBoxes) {
  const CameraView cam = streetCamera();
  const Frustum f = cam.frustum();
  // The edge case follows from the lens: at depth 10.2 the half width is 10.2 · tan 25° ·
  // 1280/720, about 8.45, so a box from x = -9.8 to -6.8 straddles the left plane. Inside means
  // the whole box is in view, so a box that encloses the entire frustum is still Intersects. A
  // default Aabb counts as empty and is Outside.
  const FrustumCase cases[] = {
      {"AtTheTarget", Aabb::fromCenterExtents({0, 1, 0}, Vec3(0.5f)), FrustumTest::Inside},
      {"BehindTheCamera", Aabb::fromCenterExtents({0, 3, -20}, Vec3(1)), FrustumTest::Outside},
      {"BeyondFar", Aabb::fromCenterExtents({0, 1, 150}, Vec3(1)), FrustumTest::Outside},
      {"StraddlingFar", Aabb::fromCenterExtents(cam.position + cam.forward() * 100.0f, Vec3(2)),
       FrustumTest::Intersects},
      {"FarToTheLeft", Aabb::fromCenterExtents({-40, 1, 0}, Vec3(1)), FrustumTest::Outside},
      {"FarToTheRight", Aabb::fromCenterExtents({40, 1, 0}, Vec3(1)), FrustumTest::Outside},
      {"HighAbove", Aabb::fromCenterExtents({0, 40, 0}, Vec3(1)), FrustumTest::Outside},
      {"CrossingTheLeftEdge", Aabb::fromCenterExtents({-8.3f, 1, 0}, Vec3(1.5f)), FrustumTest::Intersects},
      {"ContainsTheCamera", Aabb::fromCenterExtents(cam.position, Vec3(0.5f)), FrustumTest::Intersects},
      {"HugeAroundEverything", Aabb::fromCenterExtents({0, 0, 0}, Vec3(1000)), FrustumTest::Intersects},
      {"Empty", Aabb{}, FrustumTest::Outside},
  };
  for (const FrustumCase& c : cases) EXPECT_EQ(f.test(c.box), c.expected) << c.name;
  EXPECT_TRUE(f.contains({0, 1, 0}));
  EXPECT_FALSE(f.contains({0, 1, -30}));
}

TEST(CameraView, FrustumPlanesPointInward) {
  const CameraView cam = streetCamera();
  const Frustum f = cam.frustum();
  // A point 10 units ahead lies between the clips at 0.1 and 100 and on the view axis, so its
  // signed distance to each plane must be positive.
  Vec3 inside = cam.position + cam.forward() * 10.0f;
  for (const Plane& p : f.planes()) {
    EXPECT_NEAR(glm::length(p.normal), 1.0f, 1e-4f);
    EXPECT_GT(p.distance(inside), 0);
  }
  EXPECT_NEAR(f.plane(Frustum::Near).distance(cam.position + cam.forward() * 0.1f), 0, 1e-3f);
  EXPECT_NEAR(f.plane(Frustum::Far).distance(cam.position + cam.forward() * 100.0f), 0, 1e-2f);
}

TEST(CameraView, AabbTransformHoldsTheRotatedCorners) {
  Aabb unit = Aabb::fromCenterExtents(Vec3(0), Vec3(1, 2, 3));
  // The rotation applies first, then the translation. A quarter turn about y swaps the x and z
  // half sizes, 1 and 3, so x spans 5 ± 3, from 2 to 8, and z ends at 1.
  Mat4 m = glm::translate(Mat4(1), Vec3(5, 0, 0)) * glm::mat4_cast(glm::angleAxis(kPi / 2, Vec3(0, 1, 0)));
  Aabb t = unit.transformed(m);
  EXPECT_NEAR(t.min.x, 2, 1e-4f);
  EXPECT_NEAR(t.max.x, 8, 1e-4f);
  EXPECT_NEAR(t.max.z, 1, 1e-4f);
  EXPECT_NEAR(t.max.y, 2, 1e-4f);
}

TEST(CameraView, WorldToScreenAndBackRoundTrip) {
  CameraView cams[3] = {streetCamera(), streetCamera(), streetCamera()};
  cams[1].fovY = 30;
  cams[1].viewport = Vec2(320, 240);
  cams[1].position = Vec3(7, 1, 4);
  cams[1].rotation = eulerDegrees(Vec3(12, 200, 5));
  cams[2].fovY = 90;
  cams[2].viewport = Vec2(1080, 2340);  // portrait phone
  cams[2].position = Vec3(-3, 10, 2);
  cams[2].lookAt(Vec3(0, 0, 0));
  const Vec3 points[] = {{0, 1, 0}, {1.5f, 0.2f, 3}, {-2, 4, 1}, {0.3f, -0.5f, -0.2f}};
  for (const CameraView& c : cams) {
    for (Vec3 p : points) {
      Vec3 s = c.worldToScreen(p);
      // Points at or before the near clip are skipped, as a pixel and depth there need not lead
      // back to the point.
      if (s.z <= c.nearClip) continue;
      Vec3 back = c.screenToWorld(Vec2(s.x, s.y), s.z);
      EXPECT_NEAR(glm::distance(back, p), 0, 1e-3f) << p.x << "," << p.y << "," << p.z;
      Ray r = c.screenToRay(Vec2(s.x, s.y));
      EXPECT_NEAR(glm::length(r.direction), 1, 1e-5f);
      // The point lies on the ray through its pixel.
      float along = glm::dot(p - r.origin, r.direction);
      // The dot product gives the distance along the ray only because the direction has unit
      // length; what remains is the perpendicular miss.
      EXPECT_NEAR(glm::distance(r.at(along), p), 0, 1e-3f);
    }
  }
}

TEST(CameraView, ScreenCornersMapToTheFieldOfView) {
  CameraView c;
  c.viewport = Vec2(1600, 900);
  c.fovY = 60;
  // Pixel y = 0 is the top edge, so the ray through its middle rises by half of the 60° vertical
  // field.
  Ray top = c.screenToRay(Vec2(800, 0));
  EXPECT_NEAR(std::atan2(top.direction.y, top.direction.z) * kRadToDeg, 30, 1e-2f);
  Vec3 corner = c.screenToWorld(Vec2(1600, 900), 10);
  EXPECT_NEAR(corner.z, 10, 1e-4f);
  // The depth of 10 is measured along the view axis, not along the slanted ray, so z stays 10. The
  // bottom right corner is then at x = 10 · 0.577 · 16/9, about 10.26, and y is about -5.77.
  EXPECT_NEAR(corner.x, 10 * std::tan(30 * kDegToRad) * 16.0f / 9.0f, 1e-3f);
  EXPECT_NEAR(corner.y, -10 * std::tan(30 * kDegToRad), 1e-3f);
}

TEST(CameraView, DegenerateSettingsStayFinite) {
  CameraView c;
  // A zero field of view, a zero-sized viewport and reversed negative clips would each put a zero
  // or a wrong sign into a plain perspective formula. Only finiteness is required here, not
  // particular values.
  c.fovY = 0;
  c.nearClip = -1;
  c.farClip = -5;
  c.viewport = Vec2(0, 0);
  Mat4 vp = c.viewProjection();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(vp[i][j]));
  Vec3 s = c.worldToScreen(Vec3(0, 0, 1));
  EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
  Ray r = c.screenToRay(Vec2(10, 10));
  EXPECT_TRUE(std::isfinite(r.direction.x));
}
