// The look of the scene around its objects: ambient light, fog, sky and sun. One per world,
// held by its Renderer, and read from the "render" section of a scene file:
//   "render": {"ambient": [0.4, 0.4, 0.45], "ambientIntensity": 1, "fog": true, "fogColor": "#9fb0c0",
//              "fogDensity": 0.02, "sky": [0.5, 0.7, 0.9], "sun": "Sun"}
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "platform/base/math.h"
#include "platform/object/ref.h"
#include "platform/render/light.h"
#include "platform/render/material.h"

namespace platform {

class World;

struct RenderSettings {
  Color ambientLight{0.35f, 0.37f, 0.42f, 1};
  float ambientIntensity = 1;
  float reflectionIntensity = 1;
  bool fog = false;
  Color fogColor{0.5f, 0.55f, 0.6f, 1};
  float fogDensity = 0.01f;  // exponential squared
  Color skyColor{0.47f, 0.65f, 0.88f, 1};
  // When set, its colour is the sky.
  MaterialPtr skybox;
  // The light that acts as the sun; when none, the brightest enabled directional light.
  Ref<Light> sun;

  Color SkyColor() const { return skybox ? skybox->color : skyColor; }
  // The settings of the current world.
  static RenderSettings& Current();
  static RenderSettings& Of(World& world);
  // Applies a scene's "render" section; a malformed value is logged and left as it was.
  static void ApplySceneSection(World& world, const nlohmann::json& section);
};

}  // namespace platform
