// What the renderer hands a backend each frame: a resolved list of draws per camera, with the
// lighting worked out. Backends are OpenGL (a window exists) or null (headless and tests).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/math.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/quality_settings.h"

struct ImDrawData;
struct ImDrawList;
struct ImFontAtlas;

namespace platform {

struct DrawItem {
  std::shared_ptr<const Mesh> mesh;
  int subMesh = 0;
  std::shared_ptr<const Material> material;
  Matrix4x4 model{1};
  float viewDepth = 0;  // transparent draws go far to near by this
  bool castShadows = true;
  bool receiveShadows = true;
};

// One camera-facing square of a particle system, in world space.
struct ParticleQuad {
  Vector3 position{0};
  float size = 1;  // metres across
  Color color{1, 1, 1, 1};
};

// One particle system's squares as a camera sees them, far to near.
struct ParticleBatch {
  std::shared_ptr<const Material> material;  // none draws a soft white disc
  std::vector<ParticleQuad> quads;
  float viewDepth = 0;  // of its farthest square
};

// A world-space canvas: its draw list, in canvas units from the canvas's top-left corner with y
// going down, and the matrix that places those units in the world.
struct WorldCanvasDraw {
  const ImDrawList* list = nullptr;
  Matrix4x4 model{1};
  Vector3 position{0};  // the canvas object's, which orders it among the blended draws
  int layer = 0;
  float viewDepth = 0;
};

// Pictures the UI's draw lists name, by the texture id the UI was given for them.
using UiTextures = std::unordered_map<const void*, std::shared_ptr<const Texture>>;

struct PointLightData {
  Vector3 position{0};
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;
};

struct FrameLighting {
  bool hasSun = false;
  Vector3 sunDirection{0, -1, 0};  // the way the light travels
  Color sunColor{1, 1, 1, 1};
  float sunIntensity = 1;
  LightShadows sunShadows = LightShadows::None;
  std::vector<PointLightData> points;  // for each camera, the ones nearest it that the backend draws
  Color ambient{0.3f, 0.3f, 0.3f, 1};  // already scaled by the ambient intensity
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0;
};

struct CameraView {
  Matrix4x4 view{1};
  Matrix4x4 projection{1};
  Vector3 position{0};
  Vector3 right{1, 0, 0};  // the camera's axes in the world, for camera-facing squares
  Vector3 up{0, 1, 0};
  bool clearColor = true;
  Color clear{0, 0, 0, 1};
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;
  // Opaque casters of the sun's shadow near the camera, seen or not; empty without shadows.
  std::vector<DrawItem> shadowCasters;
  // Blended after the opaque draws, merged with `transparent` far to near.
  std::vector<ParticleBatch> particles;
  std::vector<WorldCanvasDraw> canvases;
  // What the canvases' texture ids stand for, and the atlas of their text; none without canvases.
  const UiTextures* uiTextures = nullptr;
  ImFontAtlas* uiFonts = nullptr;
};

// Global shader keywords, switches every shader may read ("_SHADERNORMALS").
using ShaderKeywords = std::set<std::string, std::less<>>;

// An RGBA picture read back from the screen, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // The keywords enabled for the coming frame; told before BeginFrame. No shader of the GL
  // backend reads one yet.
  virtual void SetKeywords(const ShaderKeywords&) {}
  virtual void BeginFrame(int width, int height, const QualitySettings& quality) = 0;
  virtual void DrawView(const CameraView& view, const FrameLighting& lighting) = 0;
  // Screen-space draw lists over the finished picture (the UI), after post effects. The font
  // atlas is uploaded on first use; other texture ids are looked up in `textures`.
  virtual void DrawOverlay(const ImDrawData& data, ImFontAtlas* fonts, const UiTextures& textures) = 0;
  virtual void EndFrame() = 0;
  // False when the backend has no picture (null).
  virtual bool ReadPixels(Picture& out) = 0;
  virtual std::size_t GpuMemoryBytes() const = 0;
  // Meshes sent to the GPU since BeginFrame: only new and changed ones are.
  virtual int MeshUploads() const = 0;
};

}  // namespace platform
