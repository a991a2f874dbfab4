// Registers the structure components with the content registry.
#pragma once

namespace platform {
class TypeRegistry;
}

void RegisterWorldTypes(platform::TypeRegistry& registry);
