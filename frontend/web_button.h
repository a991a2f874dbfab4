// A menu button that opens its link in the system browser.
#pragma once

#include <string>

#include "platform/object/behaviour.h"

class WebButton : public platform::Behaviour {
 public:
  std::string link;

  void OnClicked();
};
