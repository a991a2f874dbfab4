/*
 * Finds a world's render settings through its Renderer and applies a scene's section to them key
 * by key. Each key stands alone: a missing one keeps the present value, and a bad one is logged
 * without stopping the rest.
 */
#include "platform/render/render_settings.h"

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/object/field_codec.h"
#include "platform/object/world.h"
#include "platform/render/renderer.h"

namespace platform {
namespace {

template <class T>
void ReadKey(const nlohmann::json& section, const char* key, T& out) {
  auto it = section.find(key);
  if (it == section.end()) return;
  LoadContext context;
  // Reading into a temporary keeps `out` intact when the codec fails, even if it has already
  // written part of the value.
  T value{};
  if (FieldCodec<T>::Read(value, *it, context)) {
    out = value;
  } else {
    Log::Error(std::string("Scene render settings: \"") + key + "\": " + context.error);
  }
}

}  // namespace

// Needs a current world, as the pointer is dereferenced directly.
RenderSettings& RenderSettings::Current() { return Of(*World::Current()); }
RenderSettings& RenderSettings::Of(World& world) { return world.GetSystem<Renderer>().Settings(); }

void RenderSettings::ApplySceneSection(World& world, const nlohmann::json& section) {
  if (!section.is_object()) {
    Log::Error("Scene render settings: the \"render\" section is not an object");
    return;
  }
  RenderSettings& s = Of(world);
  ReadKey(section, "ambient", s.ambientLight);
  ReadKey(section, "ambientIntensity", s.ambientIntensity);
  ReadKey(section, "reflectionIntensity", s.reflectionIntensity);
  ReadKey(section, "fog", s.fog);
  ReadKey(section, "fogColor", s.fogColor);
  ReadKey(section, "fogDensity", s.fogDensity);
  ReadKey(section, "sky", s.skyColor);
  std::string sun;
  ReadKey(section, "sun", sun);
  // Empty when the key is missing or unreadable; the present sun then stays.
  if (sun.empty()) return;
  // The name is resolved right here, so the scene's objects must already exist in the world.
  GameObject* object = world.Find(sun);
  Light* light = object ? object->GetComponent<Light>() : nullptr;
  if (!light) {
    Log::Error("Scene render settings: no light on an object named \"" + sun + "\"");
    return;
  }
  s.sun = light;
}

}  // namespace platform
