// The split arithmetic: rounding, the kept axis and how the quarters tile a plate.
#include "world/plate_split.h"

#include <gtest/gtest.h>

namespace {

using platform::Vector3;

TEST(PlateSplit, RoundsToHundredthsWithHalvesToEven) {
  struct Case {
    float in, out;
  } cases[] = {{0.125f, 0.12f}, {0.135f, 0.14f}, {1.0f, 1.0f}, {0.2049f, 0.2f}, {0.2051f, 0.21f}, {-0.125f, -0.12f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(PlateSplit::RoundHundredths(c.in), c.out) << c.in;
}

TEST(PlateSplit, KeptAxisIsTheOneThatDiffersTestedZThenY) {
  struct Case {
    Vector3 scale;
    int axis;
  } cases[] = {
      {{0.2f, 1, 1}, 0},            // a wall plate: thickness along X
      {{1, 1, 0.2f}, 2},            // thickness along Z
      {{1, 0.2f, 1}, 1},            // a floor plate
      {{1, 1, 1}, 0},               // a cube keeps X
      {{0.2f, 0.5f, 1}, 2},         // all differ: Z first
      {{0.2f, 1.001f, 1.004f}, 0},  // equal once rounded
  };
  for (const Case& c : cases) EXPECT_EQ(PlateSplit::KeptAxis(c.scale), c.axis) << c.scale.x << "," << c.scale.y << "," << c.scale.z;
}

TEST(PlateSplit, QuartersHalveTheTwoOtherAxesUnrounded) {
  const Vector3 q = PlateSplit::QuarterScale({0.2003f, 0.8f, 0.8f});
  EXPECT_FLOAT_EQ(q.x, 0.2003f);
  EXPECT_FLOAT_EQ(q.y, 0.4f);
  EXPECT_FLOAT_EQ(q.z, 0.4f);
}

TEST(PlateSplit, QuarterOffsetsTileASquarePlate) {
  // A plate of 0.8 with forward +Z and up +Y: quarters of 0.4 sit at the four corners' centres.
  const auto offsets = PlateSplit::QuarterOffsets({0, 0, 1}, {0, 1, 0}, 0.4f);
  const Vector3 expected[] = {{0, 0.2f, 0.2f}, {0, -0.2f, 0.2f}, {0, -0.2f, -0.2f}, {0, 0.2f, -0.2f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(offsets[i].x, expected[i].x, 1e-6f);
    EXPECT_NEAR(offsets[i].y, expected[i].y, 1e-6f);
    EXPECT_NEAR(offsets[i].z, expected[i].z, 1e-6f);
  }
}

}  // namespace
