// Registers the animation components and their fields.
#pragma once

namespace platform {

class TypeRegistry;

void RegisterAnimTypes(TypeRegistry& registry);

}  // namespace platform
