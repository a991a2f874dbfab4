// An on/off switch that flips when clicked; in a group, turning one on turns the others off.
#pragma once

#include <vector>

#include "platform/base/event.h"
#include "platform/object/ref.h"
#include "platform/ui/method_call.h"
#include "platform/ui/selectable.h"

namespace platform {

class ToggleGroup;
class TypeRegistry;

class Toggle : public Selectable, public PointerClickHandler {
 public:
  Ref<Graphic> graphic;  // the check mark, shown while on
  Ref<ToggleGroup> group;
  Event<bool> onValueChanged;
  // The calls authored in content, made with the new state after onValueChanged's handlers.
  std::vector<MethodCall> onValueChangedCalls;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerClick(const PointerEventData& event) override;

 private:
  friend void RegisterUiTypes(TypeRegistry&);
  void Apply(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = false;
};

}  // namespace platform
