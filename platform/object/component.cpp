/*
 * Answers a component's questions through its owning game object, so an owner must be set before
 * these calls; the type name is looked up by dynamic type.
 */
#include "platform/object/component.h"

#include "platform/object/game_object.h"
#include "platform/object/type_registry.h"

namespace platform {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::GetWorld() const { return owner_->GetWorld(); }
const std::string& Component::Name() const { return owner_->Name(); }

const std::string& Component::TypeName() const {
  static const std::string unregistered;
  const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(typeid(*this)));
  return info ? info->name : unregistered;
}

}  // namespace platform
