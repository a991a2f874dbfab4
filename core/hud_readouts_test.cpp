// The HUD's plain rules, driven as tables without a scene: the pedal ramps, the frame-rate window,
// its rounding and colours, the memory line and the notice timer.
#include <gtest/gtest.h>

#include "core/hud_readouts.h"
#include "core/pedal_ramp.h"

namespace {

// Feeds RampPedal its own result for a stretch of time. Stopping half a step early keeps rounding
// in t from adding or losing a call: 0.2 s at 0.02 s runs while t is below 0.19, which is ten
// calls.
float Hold(float value, bool positive, bool negative, float seconds, float dt = 0.02f) {
  for (float t = 0; t < seconds - dt / 2; t += dt) value = RampPedal(value, positive, negative, dt);
  return value;
}

TEST(PedalRamp, RampsClampsAndComesBackToRest) {
  // The expected values follow from a rate of 3 a second: 0.2 s moves the axis by 0.6, and one
  // step of 0.02 s by 0.06. With both pedals held at 1, the step up is clamped back to 1 and the
  // step down then leaves 0.94.
  struct Case {
    const char* what;
    float start;
    bool positive, negative;
    float seconds;
    float expected;
  } const cases[] = {
      {"forward 0.2 s from rest", 0, true, false, 0.2f, 0.6f},
      {"reverse 0.2 s from rest", 0, false, true, 0.2f, -0.6f},
      {"forward held long stops at 1", 0, true, false, 2, 1},
      {"reverse held long stops at -1", 0, false, true, 2, -1},
      {"both held keep the axis", 0.3f, true, true, 0.5f, 0.3f},
      {"both held at the stop: the clamp comes before the step down", 1, true, true, 0.02f, 0.94f},
      {"released from 0.6 is at rest within 0.2 s", 0.6f, false, false, 0.2f, 0},
      {"released from -0.6 is at rest within 0.2 s", -0.6f, false, false, 0.2f, 0},
      {"released from full stays positive after 0.1 s", 1, false, false, 0.1f, 0.7f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Hold(c.start, c.positive, c.negative, c.seconds), c.expected, 1e-5f) << c.what;
  }
  // Rest is exactly 0, never a drift either side of it, also where the steps land on 0 itself.
  for (const float dt : {0.02f, 1.0f / 60, 1.0f / 30}) {
    // The release lasts 0.25 s, longer than the 0.2 s the ramp took, and the comparison is exact,
    // so a tiny remainder left by rounding would fail.
    EXPECT_EQ(Hold(Hold(0, true, false, 0.2f, dt), false, false, 0.25f, dt), 0.0f) << dt;
    EXPECT_EQ(Hold(Hold(0, false, true, 0.2f, dt), false, false, 0.25f, dt), 0.0f) << dt;
  }
  // A step of 0.05 would carry 0.01 past zero, so it has to stop there.
  EXPECT_EQ(RampPedal(0.01f, false, false, 1.0f / 60), 0.0f);
  // Here the step is only 0.003, yet -0.04 comes to rest at once: values this close to zero count
  // as rest.
  EXPECT_EQ(RampPedal(-0.04f, false, false, 0.001f), 0.0f);
}

TEST(FrameRateReadout, WindowRoundingAndColours) {
  FrameRateWindow window;
  // These 25 frames only fill the half second, so the rate still reads its initial 0.
  for (int i = 0; i < 25; ++i) {
    window.Step(0.02f);
    EXPECT_EQ(FrameRateText(window.m_lastFramerate), "0 fps") << i;
  }
  window.Step(0.02f);  // the frame after the window's half second measures it
  EXPECT_NEAR(window.m_lastFramerate, 50, 0.01f);
  EXPECT_EQ(window.m_frameCounter, 0);
  EXPECT_EQ(window.m_timeCounter, 0);

  const std::pair<float, const char*> rounding[] = {
      {40.4f, "40 fps"}, {40.5f, "40 fps"}, {41.5f, "42 fps"}, {40.6f, "41 fps"}, {0, "0 fps"}, {299.7f, "300 fps"}};
  for (const auto& [rate, text] : rounding) EXPECT_EQ(FrameRateText(rate), text) << rate;

  const platform::Color blue{0, 0, 1, 1}, green{0, 1, 0, 1}, yellow{1, 235.0f / 255, 4.0f / 255, 1},
      red{1, 0, 0, 1};
  // Each threshold is tried just above, exactly on it and just below.
  const std::pair<float, std::optional<platform::Color>> bands[] = {
      {120, blue}, {61.01f, blue}, {61, std::nullopt}, {60.9f, green}, {40.1f, green}, {40, std::nullopt},
      {39.9f, yellow}, {25.1f, yellow}, {25, std::nullopt}, {24.9f, red}, {0, red}};
  for (const auto& [rate, colour] : bands) EXPECT_EQ(FrameRateColor(rate), colour) << rate;
}

TEST(MemoryReadout, WholeMillionsCutTowardZero) {
  EXPECT_EQ(MemoryText(0), "MEM:0mb");
  EXPECT_EQ(MemoryText(999999), "MEM:0mb");
  EXPECT_EQ(MemoryText(1000000), "MEM:1mb");
  EXPECT_EQ(MemoryText(123987654), "MEM:123mb");
}

TEST(NoticeTimer, RunsOutInTheFirstFrameAfterItsTime) {
  // Each false result adds a frame, and the frame that returns true is added after the loop. With
  // 0.3 s frames the notice ends on the seventh, at 2.1 s, inside the allowed 2 to 2.3.
  for (const float dt : {0.5f, 0.3f, 0.25f}) {
    float left = 2;
    float elapsed = 0;
    while (!NoticeRunOut(left, dt)) elapsed += dt;
    elapsed += dt;
    EXPECT_GE(elapsed, 2 - 1e-4f) << dt;
    EXPECT_LT(elapsed, 2 + dt - 1e-4f) << dt;
  }
  float none = 0;
  EXPECT_TRUE(NoticeRunOut(none, 0.02f));
  EXPECT_EQ(none, 0);
}

}  // namespace
