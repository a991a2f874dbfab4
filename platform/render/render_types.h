// Registers the render components with the component registry, so content can name them.
#pragma once

namespace platform {

class TypeRegistry;

void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace platform
