// A call written in content: a method registered by name, on an object named by its path.
#pragma once

#include <string>

#include "platform/object/game_object.h"
#include "platform/object/method_registry.h"
#include "platform/object/ref.h"

namespace platform {

struct MethodCall {
  Ref<GameObject> target;
  std::string method;

  // Logs a warning naming `caller` when the target is gone or has no such method.
  void Invoke(const std::string& caller, const MethodRegistry::Argument& value = {}) const;
};

}  // namespace platform
