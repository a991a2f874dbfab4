// Registers every component of the game's own subsystems with the content registry.
#pragma once

namespace platform {
class TypeRegistry;
}

void RegisterGameTypes(platform::TypeRegistry& registry);
