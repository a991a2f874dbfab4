// Registers the navigation components with the component registry.
#pragma once

namespace platform {

class TypeRegistry;

void RegisterNavTypes(TypeRegistry& registry);

}  // namespace platform
