/*
 * Checks the space conventions and the edge cases of the math helpers. Rotations are mostly
 * compared by what they do to a vector, because a quaternion and its negation turn it alike and
 * comparing components would tell them apart.
 */
#include "platform/base/math.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, YawTurnsForwardTowardsRight) {
  ExpectNear(Euler(0, 90, 0) * axis::Forward, axis::Right);
  ExpectNear(Euler(0, -90, 0) * axis::Forward, -axis::Right);
}

TEST(Math, PositivePitchLooksDown) {
  ExpectNear(Euler(90, 0, 0) * axis::Forward, -axis::Up);
}

TEST(Math, EulerAppliesZThenXThenY) {
  Quaternion q = Euler(30, 40, 50);
  Quaternion composed = AngleAxis(40, axis::Up) * AngleAxis(30, axis::Right) * AngleAxis(50, axis::Forward);
  ExpectNear(q * Vector3(1, 2, 3), composed * Vector3(1, 2, 3));
}

TEST(Math, EulerAnglesReadBackIn0To360) {
  struct Case { Vector3 in, out; };
  for (const Case& c : {Case{{10, 20, 30}, {10, 20, 30}}, Case{{-10, -20, -30}, {350, 340, 330}},
                        Case{{0, 370, 0}, {0, 10, 0}}, Case{{80, 0, 0}, {80, 0, 0}}}) {
    // The tolerance is in degrees here, and looser because the angles pass through a quaternion, a
    // matrix and inverse trigonometry.
    ExpectNear(EulerAngles(Euler(c.in)), c.out, 1e-2f);
  }
}

TEST(Math, LookRotationFacesTheDirection) {
  Vector3 dir = Normalized(Vector3(1, 1, -2));
  ExpectNear(LookRotation(dir) * axis::Forward, dir);
  EXPECT_GT((LookRotation(dir) * axis::Up).y, 0);
}

TEST(Math, VectorRotateTowardsLimitsTurnAndLength) {
  // The vectors are 90 degrees (1.57 radians) apart and their lengths 1 and 3, so both limits
  // bite: the turn stops at 1 radian and the length at 2.
  ExpectNear(RotateTowards(axis::Forward, axis::Right * 3.0f, 1, 1), Normalized(Vector3(std::sin(1.0f), 0, std::cos(1.0f))) * 2.0f);
  // About 0.46 radians and 0.12 of length away, so both are within reach and the target is
  // returned.
  ExpectNear(RotateTowards(axis::Forward, Vector3(0.5f, 0, 1), 1, 1), Vector3(0.5f, 0, 1));
  const Vector3 back = RotateTowards(axis::Forward, -axis::Forward, 1, 1);
  // Many axes fit a half turn, so only the angle turned is checked, not the direction taken.
  EXPECT_NEAR(Angle(axis::Forward, back), kRadToDeg, 1e-2f);
  // A zero start has no direction, so it moves one unit straight toward the target.
  ExpectNear(RotateTowards(Vector3(0), axis::Up * 3.0f, 1, 1), axis::Up);
}

TEST(Math, QuaternionLerpTakesTheShorterWay) {
  const Quaternion a = Euler(0, 10, 0);
  // Negated on purpose: the same rotation, but with a negative dot product against a.
  const Quaternion b = -Euler(0, 50, 0);
  ExpectNear(Lerp(a, b, 0.5f) * axis::Forward, Euler(0, 30, 0) * axis::Forward, 1e-3f);
  ExpectNear(Lerp(a, b, 2.0f) * axis::Forward, Euler(0, 50, 0) * axis::Forward);
}

TEST(Math, AnglesAndScalars) {
  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
  EXPECT_NEAR(Angle(axis::Forward, axis::Right), 90, 1e-3);
  EXPECT_NEAR(SignedAngle(axis::Forward, axis::Right, axis::Up), 90, 1e-3);
  ExpectNear(Normalized(Vector3(0)), Vector3(0));
}

}  // namespace
}  // namespace platform
