// Registers every platform component with the content registry.
#pragma once

namespace platform {

class TypeRegistry;

void RegisterPlatformTypes(TypeRegistry& registry);

}  // namespace platform
