/*
 * Answers where a target is aimed at, and keeps it in the peer's list from Awake until it is
 * destroyed.
 */
#include "modes/ai_target.h"

#include <algorithm>

platform::Vector3 AiTarget::GetPoint() const {
  if (TargetPoint) return TargetPoint->Position();
  return transform().Position() + platform::Vector3(0, 0.4f, 0);
}

void AiTarget::Awake() { All->emplace_back(this); }

void AiTarget::OnDestroy() {
  // References that have gone empty are swept out as well.
  std::erase_if(All.Get(), [this](const platform::Ref<AiTarget>& target) { return !target || target.Get() == this; });
}
