// Shows a freshly spawned networked object where it is at once, then smooths its pose.
#pragma once

#include "platform/net/network_transform.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/time/routine.h"

class NetworkTransformAddition : public platform::Behaviour {
 public:
  platform::Ref<platform::NetworkTransform> no;

  void Awake() override;

 private:
  platform::Routine WaitInterpolate();
};
