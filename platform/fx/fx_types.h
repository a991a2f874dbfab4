// Registers the effect components and their fields.
#pragma once

namespace platform {

class TypeRegistry;

void RegisterFxTypes(TypeRegistry& registry);

}  // namespace platform
