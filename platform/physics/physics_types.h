// Registers the physics components and records with the component registry, for content and copies.
#pragma once

namespace platform {

class TypeRegistry;

void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace platform
