#include "platform/input/ui_input_bridge.h"

#include "platform/object/world.h"
#include "platform/ui/ui_system.h"

namespace platform {

UiInputBridge::UiInputBridge(World& world) : WorldSystem(world), pointers_(world.GetSystem<InputSystem>()) {
  world.GetSystem<UiSystem>().SetPointerSource(&pointers_);
}

void UiInputBridge::FrameBegin() {
  const std::string& typed = world().GetSystem<InputSystem>().InputString();
  if (typed.empty()) return;
  UiSystem& ui = world().GetSystem<UiSystem>();
  std::string run;
  // Backspace and return arrive inside the text as '\b' and '\n'; the field takes them as keys.
  for (char c : typed) {
    if (c != '\b' && c != '\n') {
      run += c;
      continue;
    }
    if (!run.empty()) ui.TypeText(run);
    run.clear();
    ui.PressEditKey(c == '\b' ? EditKey::Backspace : EditKey::Submit);
  }
  if (!run.empty()) ui.TypeText(run);
}

}  // namespace platform
