/*
 * Computes the HUD's read-outs from numbers handed in by the caller; the only state is the
 * caller's own window or timer.
 */
#include "core/hud_readouts.h"

#include <cmath>

void FrameRateWindow::Step(float dt) {
  // The call that finds the window full measures it and is not counted itself: at 0.02 s a frame,
  // the 26th call divides 25 by about 0.5 and gives 50.
  if (m_timeCounter < m_refreshTime) {
    m_timeCounter += dt;
    ++m_frameCounter;
    return;
  }
  m_lastFramerate = static_cast<float>(m_frameCounter) / m_timeCounter;
  m_frameCounter = 0;
  m_timeCounter = 0;
}

std::string FrameRateText(float framesPerSecond) {
  // nearbyint rounds in the default mode, to nearest with halves to even.
  return std::to_string(static_cast<long long>(std::nearbyint(framesPerSecond))) + " fps";
}

std::optional<platform::Color> FrameRateColor(float framesPerSecond) {
  if (framesPerSecond > 61) return platform::Color{0, 0, 1, 1};
  if (framesPerSecond > 40 && framesPerSecond < 61) return platform::Color{0, 1, 0, 1};
  if (framesPerSecond > 25 && framesPerSecond < 40) return platform::Color{1, 235.0f / 255, 4.0f / 255, 1};
  if (framesPerSecond < 25) return platform::Color{1, 0, 0, 1};
  return std::nullopt;
}

std::string MemoryText(std::uint64_t bytesInUse) {
  return "MEM:" + std::to_string(bytesInUse / 1000000) + "mb";
}

bool NoticeRunOut(float& secondsLeft, float dt) {
  // A timer already spent is left as it is and does not sink further.
  if (secondsLeft > 0) secondsLeft -= dt;
  return secondsLeft <= 0;
}
