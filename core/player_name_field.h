// The nickname row of the main menu's settings: shows the stored name, and stores an edit of 3 to 12
// UTF-16 units through the main menu, or says why it does not.
#pragma once

#include "platform/base/event.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

class PlayerNameField : public platform::Behaviour {
 public:
  platform::Ref<platform::InputField> field;
  platform::Ref<platform::Text> ErrorMsg;

  // Each edit of the field.
  void OnChanged();

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  platform::Subscription changed_{};
};
