/*
 * Transfers a pose between two bodies by position in their lists, so index i must mean the same
 * joint in both.
 */
#include "modes/bone_data.h"

#include <algorithm>
#include <string>

#include "platform/base/log.h"

void BoneData::CopyFrom(const BoneData& other) {
  if (Bones.size() != other.Bones.size() && !warnedCounts_) {
    warnedCounts_ = true;
    platform::Log::Warning("bone counts differ: " + std::to_string(Bones.size()) + " here, " +
                           std::to_string(other.Bones.size()) + " to copy from; only the shared bones are copied");
  }
  const std::size_t count = std::min(Bones.size(), other.Bones.size());
  for (std::size_t i = 0; i < count; ++i) {
    // An empty entry on either side leaves that bone's rotation as it is.
    if (Bones[i] && other.Bones[i]) Bones[i]->SetLocalRotation(other.Bones[i]->LocalRotation());
  }
}
