// Keeps a weapon model aligned so that a point of it (its sight) sits on a reference point with the
// reference's orientation: each frame it moves the model by the sight's offset from the reference.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

class Test : public platform::Behaviour {
 public:
  platform::Ref<platform::Transform> ScreenCenter;
  platform::Ref<platform::Transform> Weapon;
  platform::Ref<platform::Transform> Sight;
  // The alignment runs.
  bool upd = false;

  void Update() override;
};
