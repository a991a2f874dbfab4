// Adapts the scene to VR when the VR switch is on: the rig's camera takes over from the player's
// and the HUD canvases float in the world in front of it. Outside VR it removes the rig and itself.
#pragma once

#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

class VrManager : public platform::Behaviour {
 public:
  // Canvas units to metres for a HUD in the world.
  static constexpr float kCanvasScale = 0.0009f;

  platform::Ref<platform::GameObject> Rig;
  platform::Ref<platform::GameObject> MainCamera;
  std::vector<platform::Ref<platform::GameObject>> canvases;
  platform::Ref<platform::Transform> VrCanvasPos;

  void Awake() override;

 private:
  void PlaceCanvas(platform::GameObject& holder);
};
