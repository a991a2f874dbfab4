// Toggles of which at most one is on; with allowSwitchOff false, clicking the one that is on
// keeps it on.
#pragma once

#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/ref.h"

namespace platform {

class Toggle;

class ToggleGroup : public Behaviour {
 public:
  bool allowSwitchOff = false;

  void Register(Toggle& toggle);
  void Unregister(Toggle& toggle);
  // Turns the group's other toggles off.
  void NotifyToggleOn(Toggle& toggle);
  bool AnyTogglesOn() const;

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace platform
