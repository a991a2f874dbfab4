/*
 * Looks up the target at the moment of the call and runs the named method through the registry,
 * logging a warning if either is not found.
 */
#include "platform/ui/method_call.h"

#include "platform/base/log.h"
#include "platform/object/method_registry.h"

namespace platform {

void MethodCall::Invoke(const std::string& caller, const MethodRegistry::Argument& value) const {
  GameObject* object = target.Get();
  if (!object) {
    Log::Warning("call to " + method + " has no target object", caller);
    return;
  }
  if (MethodRegistry::Instance().Invoke(*object, method, value) == 0) {
    Log::Warning("no component of " + object->Name() + " has a method named " + method, caller);
  }
}

}  // namespace platform
