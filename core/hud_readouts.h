// The HUD's plain read-outs: the frame-rate window and its colour bands, the memory line and the
// notice timer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/math.h"

// Frames counted over windows of m_refreshTime seconds; m_lastFramerate is the last full window's rate.
struct FrameRateWindow {
  std::int32_t m_frameCounter = 0;
  float m_timeCounter = 0;
  float m_lastFramerate = 0;
  float m_refreshTime = 0.5f;

  void Step(float dt);
};

// The rate rounded to the nearest whole number, halves to the even neighbour, and " fps".
std::string FrameRateText(float framesPerSecond);
// Blue above 61, green above 40, yellow above 25, red below; none at exactly 61, 40 or 25, where the
// read-out keeps the colour it had.
std::optional<platform::Color> FrameRateColor(float framesPerSecond);

// "MEM:" and the bytes in whole millions, cut toward zero, and "mb".
std::string MemoryText(std::uint64_t bytesInUse);

// Counts a notice's time left down by one frame; true once it has run out.
bool NoticeRunOut(float& secondsLeft, float dt);
