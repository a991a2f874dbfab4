// Registers the game core's components with the content registry.
#pragma once

namespace platform {
class TypeRegistry;
}

void RegisterCoreTypes(platform::TypeRegistry& registry);
