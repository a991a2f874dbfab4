// Registers every component of the game's own subsystems with the content registry.
#pragma once

namespace platform {
class TypeRegistry;
}

void RegisterGameTypes(platform::TypeRegistry& registry);

// Registers the platform's and the game's types with the process's registry the first time it is
// called; later calls do nothing, because a second registration would add every content-named
// method's caller again (animation events would then run twice). Tests and benchmarks use it.
void RegisterAllTypesOnce();
