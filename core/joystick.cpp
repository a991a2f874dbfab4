/*
 * Turns a finger's screen position into a stick vector of length at most 1 and moves the handle to
 * match. OnPointerDown passes a new touch to OnDrag, which measures the offset from the
 * background's centre, drops a locked axis, lets HandleInput apply the dead zone and the limit,
 * then places the handle. OnPointerUp clears it all. Horizontal and Vertical snap only when read,
 * so `input` keeps the unsnapped value.
 */
#include "core/joystick.h"

#include <algorithm>
#include <cmath>

#include "core/finger_id.h"
#include "core/fixed_touch_field.h"
#include "platform/base/log.h"

namespace {

// Input this short has no direction to normalise.
constexpr float kNoLength = 1e-5f;

float Sign(float value) { return value > 0 ? 1.0f : -1.0f; }

// Degrees between two directions; 0 when either has no length.
float AngleBetween(platform::Vector2 a, platform::Vector2 b) {
  const float lengths = glm::dot(a, a) * glm::dot(b, b);
  if (lengths < 1e-15f) return 0;
  // Rounding can push the cosine slightly past 1, where acos would give NaN.
  const float cosine = std::clamp(glm::dot(a, b) / std::sqrt(lengths), -1.0f, 1.0f);
  return glm::degrees(std::acos(cosine));
}

}  // namespace

float Joystick::Horizontal() const { return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x; }

float Joystick::Vertical() const { return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y; }

void Joystick::SetHandleRange(float value) { handleRange = std::abs(value); }

void Joystick::SetDeadZone(float value) { deadZone = std::abs(value); }

void Joystick::Awake() { instance = this; }

void Joystick::Start() {
  // The public fields can be set without the setters, so they pass through them here to drop a
  // negative sign.
  SetHandleRange(handleRange);
  SetDeadZone(deadZone);
  baseRect = GetComponent<platform::RectTransform>();
  canvas = GetComponentInParent<platform::Canvas>();
  if (!canvas) platform::Log::Error("The Joystick is not placed inside a canvas");
  if (!background || !handle) {
    platform::Log::Error("The Joystick on " + gameObject().Name() + " has no background or handle; it reads no input");
    return;
  }
  background->pivot = {0.5f, 0.5f};
  handle->anchorMin = handle->anchorMax = handle->pivot = {0.5f, 0.5f};
  handle->anchoredPosition = {0, 0};
}

void Joystick::OnPointerDown(const platform::PointerEventData& eventData) {
  // That finger turns the camera.
  if (eventData.pointerId == FixedTouchField::PointerId) return;
  OnDrag(eventData);
}

void Joystick::OnDrag(const platform::PointerEventData& eventData) {
  JoystickPointerId = FingerIdOf(eventData);
  if (!canvas || !background || !handle) return;
  const platform::Vector2 centre = background->LocalToScreen({0, 0});
  // In canvas units. With a half-width of 100 and a scale factor of 2, a finger 100 pixels right
  // of the centre gives x = 0.5.
  const platform::Vector2 radius = background->LocalRect().Size() / 2.0f;
  // The root canvas's factor is the one that scales this canvas's units to pixels.
  input = (eventData.position - centre) / (radius * background->ScaleFactor());
  if (axisOptions == AxisOptions::Horizontal) input.y = 0;
  if (axisOptions == AxisOptions::Vertical) input.x = 0;
  const float magnitude = glm::length(input);
  HandleInput(magnitude, magnitude > kNoLength ? input / magnitude : platform::Vector2(0, 0), radius);
  handle->anchoredPosition = input * radius * handleRange;
}

void Joystick::HandleInput(float magnitude, platform::Vector2 normalised, platform::Vector2) {
  // A length equal to the dead zone still counts as rest. Beyond it the input is not rescaled, so
  // with a dead zone of 0.2 it starts just above 0.2, not at 0.
  if (magnitude <= deadZone) {
    input = {0, 0};
  } else if (magnitude > 1) {
    input = normalised;
  }
}

platform::Vector2 Joystick::ScreenPointToAnchoredPosition(platform::Vector2 screenPosition) const {
  if (!baseRect || !background) return {0, 0};
  const platform::Rect rect = baseRect->LocalRect();
  // From the rectangle's lower-left corner, less the background's anchor point inside it.
  return baseRect->ScreenToLocal(screenPosition) - rect.Min() - background->anchorMax * rect.Size();
}

void Joystick::OnPointerUp(const platform::PointerEventData&) {
  JoystickPointerId = -1;
  input = {0, 0};
  if (handle) handle->anchoredPosition = {0, 0};
}

float Joystick::SnapFloat(float value, AxisOptions snapAxis) const {
  if (value == 0) return 0;
  if (axisOptions != AxisOptions::Both) return Sign(value);
  // Measured from straight up, 0 to 180 degrees, which splits the circle into eight equal sectors.
  // Input (0.3, 0.9) lies at about 18 degrees and reads as (0, 1); (0.5, 0.5) lies at 45 and reads
  // as (1, 1).
  const float angle = AngleBetween(input, {0, 1});
  if (snapAxis == AxisOptions::Horizontal) return angle < 22.5f || angle > 157.5f ? 0 : Sign(value);
  if (snapAxis == AxisOptions::Vertical) return angle > 67.5f && angle < 112.5f ? 0 : Sign(value);
  return value;
}
