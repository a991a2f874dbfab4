#include "modes/ai_base.h"

#include <algorithm>

#include "platform/object/transform.h"

platform::Vector3 AiBase::GetRaySource() const { return transform().Position() + platform::Vector3(0, 1.5f, 0); }

void AiBase::Awake() { AllAis->emplace_back(this); }

void AiBase::OnDestroy() {
  std::erase_if(AllAis.Get(), [this](const platform::Ref<AiBase>& ai) { return !ai || ai.Get() == this; });
}
