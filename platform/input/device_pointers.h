// The UI's pointers read from the world's input: the mouse, and every finger of a touch screen.
#pragma once

#include "platform/input/input_system.h"
#include "platform/ui/pointer_source.h"

namespace platform {

class DevicePointers : public PointerSource {
 public:
  explicit DevicePointers(InputSystem& input) : input_(input) {}
  // The mouse first, then the fingers. A finger the mouse only emulates is left out, so one press
  // never reaches the UI twice.
  std::vector<PointerSample> Pointers() override;

 private:
  InputSystem& input_;
};

}  // namespace platform
