// Registers the weapon and damage components with the content registry.
#pragma once

namespace platform {
class TypeRegistry;
}

void RegisterCombatTypes(platform::TypeRegistry& registry);
