// Registers the network components with their content fields, so templates and scenes can carry
// them and Instantiate copies them.
#pragma once

namespace platform {

class TypeRegistry;

void RegisterNetComponents(TypeRegistry& registry);

}  // namespace platform
