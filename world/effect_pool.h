// Pooled particle effects: copies of each effect template made once when the scene starts and
// handed out in turn, so low-quality effects never create objects while playing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fx/particle_system.h"
#include "platform/object/behaviour.h"
#include "platform/object/field_codec.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class EffectPool : public platform::Behaviour {
 public:
  struct Pool {
    std::string name;  // the template's object name
    std::vector<platform::Ref<platform::ParticleSystem>> copies;
  };

  static inline platform::PeerLocal<platform::Ref<EffectPool>> instance;

  std::int32_t effectBudget = 5;
  std::vector<platform::TemplateRef> effects;
  std::vector<Pool> pools;

  void Awake() override;
  // The next copy of the last template named `fx`, activated; the caller places and plays it.
  // Copies are reused in turn even while they still play.
  platform::ParticleSystem* getEffect(std::string_view fx);
};
