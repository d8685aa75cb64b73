/*
 * Checks the rotation and interpolation helpers with small tolerances, above all at their limits:
 * a zero direction, steps larger than the way left, and factors outside 0 to 1.
 */
#include <gtest/gtest.h>

#include "platform/core/Math.h"

using namespace kb;

namespace {
Vec3 forwardOf(Quat q) { return q * kForward; }
}  // namespace

TEST(Math, LookRotationPointsForwardAlongTheGivenDirection) {
  const Vec3 dirs[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 1}, {0, 1, 0}};
  for (Vec3 d : dirs) {
    Vec3 f = forwardOf(lookRotation(d));
    // The direction (1, 0, 1) is not of unit length, so the expected vector is normalised first.
    Vec3 e = glm::normalize(d);
    EXPECT_NEAR(f.x, e.x, 1e-4f);
    EXPECT_NEAR(f.y, e.y, 1e-4f);
    EXPECT_NEAR(f.z, e.z, 1e-4f);
  }
  // A zero vector has no direction; the result must be the identity, not NaN.
  Quat q = lookRotation(Vec3(0));
  EXPECT_NEAR(angleBetween(q, identityQuat()), 0.0f, 1e-3f);
}

TEST(Math, RotateTowardsStepsByTheGivenAngleAndNeverOvershoots) {
  Quat from = identityQuat();
  Quat to = lookRotation({0, 0, -1});  // half turn
  Quat step = rotateTowards(from, to, 30.0f);
  EXPECT_NEAR(angleBetween(from, step), 30.0f, 0.05f);
  // 500 degrees exceeds the 180 left, so the result is the target itself.
  Quat done = rotateTowards(from, to, 500.0f);
  EXPECT_NEAR(angleBetween(done, to), 0.0f, 0.05f);
  EXPECT_NEAR(angleBetween(rotateTowards(from, to, 0.0f), from), 0.0f, 1e-3f);
}

TEST(Math, EulerRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {-45, 180, 0}, {0, 90, 0}, {30, -120, 15}};
  for (Vec3 e : cases) {
    Quat q = eulerDegrees(e);
    Quat back = eulerDegrees(toEulerDegrees(q));
    // Compares rotations, not angles, since different Euler triples can describe the same
    // rotation.
    EXPECT_NEAR(angleBetween(q, back), 0.0f, 0.05f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Math, LerpClampsAndMoveTowardsStops) {
  EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(moveTowards(0.0f, 1.0f, 0.3f), 0.3f);
  // 0.9 + 0.3 would be 1.2, so it stops at 1.
  EXPECT_FLOAT_EQ(moveTowards(0.9f, 1.0f, 0.3f), 1.0f);
  EXPECT_FLOAT_EQ(moveTowards(0.0f, -1.0f, 0.3f), -0.3f);
}
