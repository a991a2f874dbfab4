// A view that moves its content inside a viewport by dragging or by the wheel, kept within the
// content's bounds. Normalised positions run from the left and from the bottom.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"

namespace platform {

class ScrollRect : public Behaviour, public DragHandler, public ScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // this object's rectangle when not set
  bool horizontal = true;
  bool vertical = true;
  float scrollSensitivity = 20;  // canvas units per wheel step

  Vector2 NormalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);

  void OnDrag(const PointerEventData& event) override;
  void OnScroll(const PointerEventData& event) override;

 private:
  RectTransform* View() const;
  // Moves the content by `offset` canvas units on the enabled axes, then keeps it in bounds.
  void MoveContent(Vector2 offset);
  void Clamp();
};

}  // namespace platform
