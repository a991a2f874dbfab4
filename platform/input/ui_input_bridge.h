// Connects a world's input to its UI: pointers from the mouse and fingers, and the frame's typed
// text and edit keys for the focused field. Made once per world with world.GetSystem<UiInputBridge>();
// it lives, like the UI it feeds, as long as the world.
#pragma once

#include "platform/input/device_pointers.h"
#include "platform/object/world_system.h"

namespace platform {

class UiInputBridge : public WorldSystem {
 public:
  explicit UiInputBridge(World& world);

  // After the input system has applied the frame's events, before the UI routes pointers.
  int Order() const override { return 0; }
  void FrameBegin() override;

 private:
  DevicePointers pointers_;
};

}  // namespace platform
