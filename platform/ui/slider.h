// A value between a minimum and a maximum, set by pressing or dragging along the widget. The fill
// and the handle follow the value through their anchors.
#pragma once

#include <vector>

#include "platform/base/event.h"
#include "platform/object/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/method_call.h"
#include "platform/ui/selectable.h"

namespace platform {

class TypeRegistry;

class Slider : public Selectable, public DragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Event<float> onValueChanged;
  // The calls authored in content, made with the new value after onValueChanged's handlers.
  std::vector<MethodCall> onValueChangedCalls;

  float Value() const { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float NormalizedValue() const;
  void SetNormalizedValue(float normalized);

  void Start() override;
  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;

 private:
  friend void RegisterUiTypes(TypeRegistry&);
  void Apply(float value, bool notify);
  float Constrain(float value) const;
  void UpdateVisuals();
  void SetFromPointer(Vector2 screen);
  // The rectangle the pointer is measured against: where the handle or the fill slides.
  RectTransform* TrackRect() const;
  float value_ = 0;
};

}  // namespace platform
