#include "modes/bone_data.h"

#include <algorithm>

void BoneData::CopyFrom(const BoneData& other) {
  const std::size_t count = std::min(Bones.size(), other.Bones.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (Bones[i] && other.Bones[i]) Bones[i]->SetLocalRotation(other.Bones[i]->LocalRotation());
  }
}
