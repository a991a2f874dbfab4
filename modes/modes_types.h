// Registers the game modes' components and records with the content registry.
#pragma once

namespace platform {
class TypeRegistry;
}

void RegisterModesTypes(platform::TypeRegistry& registry);
