// One match option's row: its name, the selected choice between two arrows, and its description.
// The row holds the option record of the match options list itself, so its arrows change that list.
#pragma once

#include <memory>

#include "modes/lobby_setting.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/ui/text.h"

class LobbySettingButton : public platform::Behaviour {
 public:
  platform::Ref<platform::Text> SettingName;
  platform::Ref<platform::Text> Selected;
  platform::Ref<platform::Text> Description;
  std::shared_ptr<LobbySetting> ls;

  // Shows `l`; a client's row has no arrows, since only the host chooses.
  void Setup(std::shared_ptr<LobbySetting> l);
  // One choice on or back, stopping at both ends; the match options take the change over.
  void SelectNext();
  void SelectPrevious();

 private:
  void Step(int by);
};
