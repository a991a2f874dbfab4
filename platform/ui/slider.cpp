/*
 * Turns pointer positions into a value, and the value into anchors. Setters and pointer input meet
 * in Apply, which constrains the value, stops when it is unchanged, and moves the visuals before
 * it tells listeners. A press or drag is measured along the track in screen pixels as a share from
 * 0 to 1.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/object/game_object.h"

namespace platform {

float Slider::Constrain(float value) const {
  // The bounds may be given in reverse, and clamping needs them in order. NaN and both infinities
  // become the lower one.
  float lo = std::min(minValue, maxValue);
  float hi = std::max(minValue, maxValue);
  if (!std::isfinite(value)) value = lo;
  value = Clamp(value, lo, hi);
  return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) { Apply(value, true); }

void Slider::SetValueWithoutNotify(float value) { Apply(value, false); }

void Slider::Apply(float value, bool notify) {
  float constrained = Constrain(value);
  // Compared after constraining: with whole numbers, 3.2 set on a value of 3 rounds to 3 and
  // raises no event.
  if (constrained == value_) return;
  value_ = constrained;
  UpdateVisuals();
  if (!notify) return;
  onValueChanged.Invoke(value_);
  for (const MethodCall& call : onValueChangedCalls) call.Invoke(gameObject().Name(), value_);
}

float Slider::NormalizedValue() const {
  return minValue == maxValue ? 0.0f : Clamp01(InverseLerp(minValue, maxValue, value_));
}

void Slider::SetNormalizedValue(float normalized) { SetValue(Lerp(minValue, maxValue, Clamp01(normalized))); }

void Slider::Start() {
  // Brings the stored value within the bounds without notifying.
  value_ = Constrain(value_);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  float t = NormalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    // At 0.25 a forward fill spans 0 to 0.25 and a reversed one 0.75 to 1. Anchors on the other
    // axis are left alone.
    fill->anchorMin[axis] = reversed ? 1 - t : 0;
    fill->anchorMax[axis] = reversed ? 1 : t;
  }
  if (RectTransform* handle = handleRect.Get()) {
    float at = reversed ? 1 - t : t;
    handle->anchorMin[axis] = at;
    handle->anchorMax[axis] = at;
  }
}

RectTransform* Slider::TrackRect() const {
  // The parent is measured because the part itself moves with the value. The handle's parent comes
  // before the fill's, and the slider's own rectangle is the last resort.
  for (const Ref<RectTransform>& part : {handleRect, fillRect}) {
    if (Transform* parent = part ? part->transform().Parent() : nullptr) {
      if (auto* r = parent->gameObject().GetComponent<RectTransform>()) return r;
    }
  }
  return GetComponent<RectTransform>();
}

void Slider::SetFromPointer(Vector2 screen) {
  RectTransform* track = TrackRect();
  if (!track) return;
  Rect r = track->ScreenRect();
  bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  float t = horizontal ? InverseLerp(r.x, r.x + r.width, screen.x) : InverseLerp(r.y, r.y + r.height, screen.y);
  t = Clamp01(t);
  // Screen positions grow to the right and up, so reversed directions count from the far end,
  // matching UpdateVisuals: 0.75 becomes 0.25.
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& event) {
  // The press is counted even when not interactable, so that the later release balances it.
  Selectable::OnPointerDown(event);
  if (IsInteractable()) SetFromPointer(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
  if (IsInteractable()) SetFromPointer(event.position);
}

}  // namespace platform
