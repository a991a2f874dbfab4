/*
 * Tells the type registry which enums, components and records of the renderer exist and which of
 * their fields it exposes. Enum names are listed first, then the components whose fields hold
 * those enums. The last step hooks the "render" section of a scene to the global render settings,
 * which are not a component.
 */
#include "platform/render/render_types.h"

#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/lod_group.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_effects.h"
#include "platform/render/render_codecs.h"
#include "platform/render/render_settings.h"

namespace platform {

void RegisterRenderTypes(TypeRegistry& registry) {
  registry.Enum<ShadowCasting>({"Off", "On"});
  registry.Enum<CameraClearFlags>({"Skybox", "SolidColor", "Depth"});
  registry.Enum<LightType>({"Directional", "Point"});
  registry.Enum<LightShadows>({"None", "Hard", "Soft"});
  RUBBLE_COMPONENT(registry, MeshFilter, sharedMesh);
  RUBBLE_COMPONENT(registry, MeshRenderer, sharedMaterials, shadowCastingMode, receiveShadows);
  RUBBLE_COMPONENT(registry, Camera, fieldOfView, nearClipPlane, farClipPlane, clearFlags, backgroundColor,
                   cullingMask, depth);
  RUBBLE_COMPONENT(registry, Light, type, color, intensity, range, shadows);
  // LOD goes in as a record and not as a component, since it lives inside the lods list of the
  // LODGroup.
  RUBBLE_RECORD(registry, LOD, screenRelativeTransitionHeight, renderers);
  RUBBLE_COMPONENT(registry, LODGroup, lods, size, localReferencePoint);
  RUBBLE_COMPONENT(registry, Bloom, intensity, threshold);
  RUBBLE_COMPONENT(registry, ColorAdjustments, saturation, postExposure);
  Content::RegisterSceneSection("render", &RenderSettings::ApplySceneSection);
}

}  // namespace platform
