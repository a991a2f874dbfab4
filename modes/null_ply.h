// The apparition of the single-player encounter: it hums once, keeps its face to the camera and
// leaves after being in view for a second.
#pragma once

#include <string>

#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

class nullPly : public platform::Behaviour {
 public:
  // The head, which turns toward the camera.
  platform::Ref<platform::Transform> h;
  // The clip played when it appears.
  std::string s;
  // Seconds spent in view.
  float tm = 0;

  void Start() override;
  void Update() override;
};
