// The bones of a jointed body in a fixed order, so that a body made after another (a ragdoll after an
// avatar or a soldier) can take its pose bone by bone.
#pragma once

#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

class BoneData : public platform::Behaviour {
 public:
  std::vector<platform::Ref<platform::Transform>> Bones;

  // Each bone takes the local rotation of the other body's bone at the same place in the list;
  // bones past the end of the shorter list keep theirs, and the first such copy logs a warning.
  void CopyFrom(const BoneData& other);

 private:
  bool warnedCounts_ = false;
};
