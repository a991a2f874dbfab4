#include "platform/render/render_types.h"

#include "platform/object/type_registry.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_codecs.h"

namespace platform {

void RegisterRenderTypes(TypeRegistry& registry) {
  registry.Enum<ShadowCasting>({"Off", "On"});
  RUBBLE_COMPONENT(registry, MeshFilter, sharedMesh);
  RUBBLE_COMPONENT(registry, MeshRenderer, sharedMaterials, shadowCastingMode, receiveShadows);
}

}  // namespace platform
