/*
 * Counts presses and hovers, and turns the counts into a tint that LateUpdate hands to the
 * graphic.
 */
#include "platform/ui/selectable.h"

#include <algorithm>

#include "platform/object/game_object.h"

namespace platform {

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

Color Selectable::StateColor() const {
  // The first match wins, so a widget both pressed and hovered shows pressedColor.
  if (!IsInteractable()) return disabledColor;
  if (IsPressed()) return pressedColor;
  if (IsHighlighted()) return highlightedColor;
  return normalColor;
}

void Selectable::LateUpdate() {
  if (Graphic* g = targetGraphic.Get()) g->SetTint(StateColor());
}

void Selectable::OnDisable() {
  pressedBy_ = 0;
  hoveredBy_ = 0;
  // Chosen by the flag alone, since StateColor also asks whether the widget is enabled.
  if (Graphic* g = targetGraphic.Get()) g->SetTint(interactable ? normalColor : disabledColor);
}

void Selectable::OnPointerDown(const PointerEventData&) { ++pressedBy_; }

// Held at 0, since an up may follow after OnDisable has cleared the count.
void Selectable::OnPointerUp(const PointerEventData&) { pressedBy_ = std::max(0, pressedBy_ - 1); }

void Selectable::OnPointerEnter(const PointerEventData&) { ++hoveredBy_; }

void Selectable::OnPointerExit(const PointerEventData&) { hoveredBy_ = std::max(0, hoveredBy_ - 1); }

}  // namespace platform
