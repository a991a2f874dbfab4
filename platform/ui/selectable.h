// The base of widgets a pointer operates: an interactable flag, and the tint of a target graphic
// that follows the widget's state (normal, highlighted, pressed, disabled).
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handlers.h"

namespace platform {

class Selectable : public Behaviour,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // the graphic on the same object when not set
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
  bool IsPressed() const { return pressedBy_ > 0; }
  bool IsHighlighted() const { return hoveredBy_ > 0; }

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  void OnPointerEnter(const PointerEventData& event) override;
  void OnPointerExit(const PointerEventData& event) override;

 private:
  Color StateColor() const;
  // Counted, since two fingers may rest on one widget.
  int pressedBy_ = 0;
  int hoveredBy_ = 0;
};

}  // namespace platform
