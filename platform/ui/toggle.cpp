/*
 * Passes state changes through Apply, which updates the graphic, then the group, then the
 * listeners. Enabling joins the group and disabling leaves it.
 */
#include "platform/ui/toggle.h"

#include "platform/ui/toggle_group.h"

namespace platform {

void Toggle::SetIsOn(bool on) { Apply(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

void Toggle::Apply(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  ShowGraphic();
  // The others are turned off with notification, even when `notify` is false for this toggle.
  if (on && group) group->NotifyToggleOn(*this);
  if (!notify) return;
  onValueChanged.Invoke(on);
  for (const MethodCall& call : onValueChangedCalls) call.Invoke(gameObject().Name(), on);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::Start() { ShowGraphic(); }

void Toggle::OnEnable() {
  if (ToggleGroup* g = group.Get()) {
    g->Register(*this);
    // Of several toggles that start on, the last one enabled stays on.
    if (isOn_) g->NotifyToggleOn(*this);
  }
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group.Get()) g->Unregister(*this);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  // Only the click is refused; SetIsOn(false) can still leave the group with none on.
  if (isOn_ && group && !group->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

}  // namespace platform
