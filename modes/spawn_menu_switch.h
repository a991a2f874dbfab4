// One of the host's switches in the spawn menu: a toggle whose changes go to the matching switch of
// the menu.
#pragma once

#include "platform/base/event.h"
#include "platform/object/behaviour.h"

class SpawnMenuSwitch : public platform::Behaviour {
 public:
  enum class Setting { Pvp, AiWalk, AiAttack, Fire, NpcSpawn };

  Setting Switch = Setting::Pvp;

  // Hands the new state to the menu.
  void Changed(bool state) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Subscription subscription_ = 0;
};
