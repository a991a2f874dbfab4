/*
 * Turns the components that have added themselves into views for a RenderBackend. Add and Remove
 * fill lists of plain pointers that the renderer does not own. Render sorts the cameras by depth,
 * builds one FrameLighting for the frame, then builds a culled CameraView per camera, counts its
 * draws and hands it to the backend between BeginFrame and EndFrame. Settings and quality are read
 * afresh each frame, so a change shows in the next one. The backend is a null one until UseWindow
 * puts OpenGL in its place, and again once that window closes.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <fstream>

#include <unistd.h>

#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/frustum.h"
#include "platform/render/gl_backend.h"
#include "platform/render/image_file.h"
#include "platform/render/light.h"
#include "platform/render/lod_group.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null_backend.h"
#include "platform/render/particle_source.h"
#include "platform/render/post_effects.h"
#include "platform/render/texture_library.h"
#include "platform/render/window.h"

namespace platform {
namespace {

// Fills the gap with the last pointer instead of shifting the rest: [A, B, C] without A becomes
// [C, B]. An item that is not in the list changes nothing.
template <class T>
void Erase(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

// The point lights the backend draws for a camera: the nearest ones, nearest first; equally near
// ones in the order they were enabled.
FrameLighting NearestPointLights(FrameLighting lighting, Vector3 camera) {
  // The lighting came in by value, so trimming it for one camera leaves the frame's full list
  // intact for the next. Up to the limit the points return in the order BuildLighting gave them,
  // unsorted.
  auto& points = lighting.points;
  constexpr auto kMax = static_cast<std::size_t>(GlBackend::kMaxPointLights);
  if (points.size() <= kMax) return lighting;
  // Squared distances sort the same way as distances and need no square root.
  auto distance = [&](const PointLightData& p) { return glm::dot(p.position - camera, p.position - camera); };
  std::stable_sort(points.begin(), points.end(),
                   [&](const PointLightData& a, const PointLightData& b) { return distance(a) < distance(b); });
  points.resize(kMax);
  return lighting;
}

// One shared instance, built on first use. Because the pointer is the same for each renderer
// without a material, their draws end up side by side in the opaque sort.
const std::shared_ptr<const Material>& DefaultMaterial() {
  static const std::shared_ptr<const Material> material = std::make_shared<Material>("Default");
  return material;
}

}  // namespace

// Starting with a null backend means backend_ is never null, so Render calls it without a check.
Renderer::Renderer(World& world) : WorldSystem(world), backend_(std::make_unique<NullBackend>()) {}
// Drops the window subscription too, whose callback holds this renderer; a window still in use
// must therefore outlive it.
Renderer::~Renderer() { UseNullBackend(); }

bool Renderer::UseWindow(Window& window) {
  // Created before anything else is touched, so a failure leaves the present backend and window as
  // they were.
  auto gl = GlBackend::Create(window);
  if (!gl) return false;
  // Lets go of an earlier window and its subscription before the new one is stored.
  UseNullBackend();
  backend_ = std::move(gl);
  window_ = &window;
  windowClosing_ = window.Closing().Subscribe([this] { UseNullBackend(); });
  window.DrawableSize(width_, height_);
  return true;
}

void Renderer::UseNullBackend() {
  if (window_) window_->Closing().Unsubscribe(windowClosing_);
  // The GL backend frees its buffers here, while the window's context still exists.
  backend_ = std::make_unique<NullBackend>();
  // With the pointer cleared, a second call, such as the destructor's after the window closed,
  // does not unsubscribe again, and Render stops asking the window for its size.
  window_ = nullptr;
}

void Renderer::SetOverlay(OverlaySource source, ImFontAtlas* fonts) {
  overlay_ = std::move(source);
  overlayFonts_ = fonts;
}

void Renderer::SetWorldCanvases(WorldCanvasSource source) { worldCanvases_ = std::move(source); }

void* Renderer::UiTexture(std::string_view name) {
  TexturePtr texture = TextureLibrary::Find(name);
  if (!texture) return nullptr;
  // The id is the texture's own address. The map keeps a shared owner beside it, so the address
  // cannot be freed and reused for another texture while draw lists still name it. Asking again
  // for the same picture gives the same id.
  void* id = texture.get();
  uiTextures_.insert_or_assign(id, std::move(texture));
  return id;
}

void Renderer::SetScreenSize(int width, int height) {
  // A drawable of 0 by 0, as a minimised window can report, becomes 1 by 1, which keeps the ratio
  // of the two finite.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

// Keywords form a set and are not counted: after two enables, one disable switches the keyword
// off.
void Renderer::EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }

void Renderer::DisableKeyword(std::string_view keyword) {
  if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

void Renderer::Add(MeshRenderer& renderer) { renderers_.push_back(&renderer); }
void Renderer::Remove(MeshRenderer& renderer) { Erase(renderers_, &renderer); }
void Renderer::Add(Camera& camera) { cameras_.push_back(&camera); }
void Renderer::Remove(Camera& camera) { Erase(cameras_, &camera); }
void Renderer::Add(Light& light) { lights_.push_back(&light); }
void Renderer::Remove(Light& light) { Erase(lights_, &light); }
void Renderer::Add(LODGroup& group) { lodGroups_.push_back(&group); }
void Renderer::Remove(LODGroup& group) { Erase(lodGroups_, &group); }
void Renderer::Add(Bloom& volume) { blooms_.push_back(&volume); }
// The volumes are removed with std::erase, which keeps the others in order, because
// EffectiveQuality takes the last entry as the newest.
void Renderer::Remove(Bloom& volume) { std::erase(blooms_, &volume); }
void Renderer::Add(ColorAdjustments& volume) { colorAdjustments_.push_back(&volume); }
void Renderer::Remove(ColorAdjustments& volume) { std::erase(colorAdjustments_, &volume); }
void Renderer::Add(ParticleSource& source) { particleSources_.push_back(&source); }
void Renderer::Remove(ParticleSource& source) { std::erase(particleSources_, &source); }

QualitySettings Renderer::EffectiveQuality() const {
  // Works on a copy, so the values set through Quality() survive and apply again once the last
  // volume is gone. With a saturation of 5 there and a volume of 20, the frame uses 20, and 5
  // after the volume is disabled.
  QualitySettings q = quality_;
  // The volume enabled last wins, as the newest volume a scene switched on.
  if (!blooms_.empty()) {
    q.bloom = true;
    q.bloomIntensity = blooms_.back()->intensity;
    q.bloomThreshold = blooms_.back()->threshold;
  }
  if (!colorAdjustments_.empty()) {
    q.colorAdjustments = true;
    q.saturation = colorAdjustments_.back()->saturation;
    q.postExposure = colorAdjustments_.back()->postExposure;
  }
  return q;
}

void Renderer::Render() {
  if (window_) {
    int w = 0, h = 0;
    window_->DrawableSize(w, h);
    SetScreenSize(w, h);
  }
  // Runs before the stats are reset, so that the new average is among the values carried over.
  UpdateFrameRate();
  // The frame rate is a running average and the memory figure is read only now and then, so both
  // carry over; the other counters start the frame at zero.
  const FrameStats previous = stats_;
  stats_ = {};
  stats_.framesPerSecond = previous.framesPerSecond;
  stats_.processMemoryBytes = previous.processMemoryBytes;
  UpdateProcessMemory();
  // The sort works on a copy and leaves the order of cameras_ alone.
  std::vector<Camera*> cameras = cameras_;
  // Equal depths keep the order the cameras were enabled in.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  backend_->SetKeywords(keywords_);
  backend_->BeginFrame(width_, height_, EffectiveQuality());
  const FrameLighting lighting = BuildLighting();
  // The lists of the last frame are dropped even when no source is asked, so no view can pick up
  // stale draw list pointers.
  frameCanvases_.clear();
  if (worldCanvases_ && !cameras.empty()) worldCanvases_(frameCanvases_);
  for (const Camera* camera : cameras) {
    // The culled count adds up over the cameras: a box outside the views of two cameras counts
    // twice.
    CameraView view = BuildView(*camera, lighting, stats_.culled);
    CountDraws(view);
    backend_->DrawView(view, NearestPointLights(lighting, view.position));
  }
  if (overlay_) {
    if (const ImDrawData* data = overlay_()) backend_->DrawOverlay(*data, overlayFonts_, uiTextures_);
  }
  backend_->EndFrame();
  stats_.gpuMemoryBytes = backend_->GpuMemoryBytes();
  stats_.meshUploads = backend_->MeshUploads();
}

// Adds up what one view draws, so a mesh seen by two cameras counts twice. Shadow casters are left
// out.
void Renderer::CountDraws(const CameraView& view) {
  for (const auto* list : {&view.opaque, &view.transparent}) {
    for (const DrawItem& d : *list) {
      ++stats_.drawCalls;
      // Three indices make a triangle: the 36 indices of a cube count as 12.
      stats_.triangles += d.mesh->Triangles(d.subMesh).size() / 3;
      stats_.vertices += static_cast<std::size_t>(d.mesh->VertexCount());
    }
  }
  // Each particle system and each canvas is one draw of two triangles a square.
  stats_.drawCalls += static_cast<int>(view.particles.size() + view.canvases.size());
  // A batch of 10 squares adds 20 triangles and 40 vertices.
  for (const ParticleBatch& b : view.particles) {
    stats_.triangles += b.quads.size() * 2;
    stats_.vertices += b.quads.size() * 4;
  }
}

void Renderer::UpdateProcessMemory() {
  const double now = world().GetClock().realtime;
  // The start value of -1 forces a read on the first frame; after that half a second of real time
  // must pass. The time is stored before the read, so a failed one also waits.
  if (memoryReadAt_ >= 0 && now - memoryReadAt_ < 0.5) return;
  memoryReadAt_ = now;
  // The second number of statm is the resident set, in pages.
  std::ifstream statm("/proc/self/statm");
  std::size_t total = 0, resident = 0;
  // If the file cannot be read, the last figure stays. With pages of 4096 bytes, 1000 resident
  // pages give 4096000 bytes.
  if (statm >> total >> resident) stats_.processMemoryBytes = resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void Renderer::UpdateFrameRate() {
  const float dt = world().GetClock().unscaledDeltaTime;
  if (dt <= 0) return;
  const float instant = 1.0f / dt;
  // The first frame sets the value outright, later ones move it a tenth of the way: at 60, one
  // frame of 0.1 s (10 per second) gives 55. A zero delta was skipped above, as it would divide by
  // zero.
  stats_.framesPerSecond = stats_.framesPerSecond <= 0 ? instant : Lerp(stats_.framesPerSecond, instant, 0.1f);
}

namespace {

// Sub-meshes past the last slot reuse it: with two materials, sub-meshes 0, 1 and 2 take slots 0,
// 1 and 1. The empty list is handled first because size() - 1 would wrap around. The result is
// never null, so callers use it unchecked.
std::shared_ptr<const Material> SlotMaterial(const MeshRenderer& r, int subMesh) {
  if (r.sharedMaterials.empty()) return DefaultMaterial();
  const auto slot = std::min<std::size_t>(static_cast<std::size_t>(subMesh), r.sharedMaterials.size() - 1);
  const MaterialPtr& m = r.sharedMaterials[slot];
  return m ? m : DefaultMaterial();
}

// One draw per non-empty sub-mesh; opaque ones to `opaque`, transparent ones to `transparent`
// (none when it is null, as for shadow casters).
void AppendDraws(const MeshRenderer& r, const MeshPtr& mesh, float depth, std::vector<DrawItem>& opaque,
                 std::vector<DrawItem>* transparent) {
  const Matrix4x4& model = r.transform().LocalToWorldMatrix();
  for (int s = 0; s < mesh->SubMeshCount(); ++s) {
    if (mesh->Triangles(s).empty()) continue;
    auto material = SlotMaterial(r, s);
    if (material->transparent && !transparent) continue;
    // The depth is that of the whole renderer, so its transparent sub-meshes tie in the
    // far-to-near sort.
    DrawItem item{mesh, s, material, model, depth, r.shadowCastingMode == ShadowCasting::On, r.receiveShadows};
    (material->transparent ? *transparent : opaque).push_back(std::move(item));
  }
}

}  // namespace

// Takes each renderer through the layer mask, the mesh check, the LOD choice, the shadow caster
// test and the frustum, in that order. LOD comes before shadows so that a hidden level throws
// none. Only LOD and frustum rejects add to `culled`, which the caller must have initialised.
CameraView Renderer::BuildView(const Camera& camera, const FrameLighting& lighting, int& culled) const {
  CameraView view;
  view.view = camera.WorldToCameraMatrix();
  view.projection = camera.ProjectionMatrix();
  view.position = camera.transform().Position();
  // A Depth camera keeps the colors drawn by the cameras before it.
  view.clearColor = camera.clearFlags != CameraClearFlags::Depth;
  view.clear = camera.clearFlags == CameraClearFlags::SolidColor ? camera.backgroundColor : settings_.SkyColor();
  // Projection times view gives the planes in world space, so world bounds can be tested against
  // them directly.
  const Frustum frustum(view.projection * view.view);
  const Vector3 forward = camera.transform().Forward();
  const bool shadows = lighting.hasSun && lighting.sunShadows != LightShadows::None;
  const auto hidden = HiddenByLod(camera);
  for (MeshRenderer* r : renderers_) {
    if (!(camera.cullingMask & Layers::Bit(r->gameObject().Layer()))) continue;
    MeshPtr mesh = r->DrawnMesh();
    if (!mesh || mesh->VertexCount() == 0) continue;
    if (hidden.count(r)) {
      ++culled;
      continue;
    }
    const Bounds bounds = r->WorldBounds();
    // Measured along the camera's forward axis, not in a straight line: from the origin looking
    // along z, a box at (3, 0, 5) has depth 5. Behind the camera it is negative.
    const float depth = glm::dot(bounds.center - view.position, forward);
    // Casters outside the view still throw shadows into it, out to the shadow distance.
    if (shadows && r->shadowCastingMode == ShadowCasting::On &&
        glm::distance(bounds.center, view.position) - glm::length(bounds.Extents()) < quality_.shadowDistance)
      AppendDraws(*r, mesh, depth, view.shadowCasters, nullptr);
    // Tested only after the caster check, so a box behind the camera can be in shadowCasters and
    // still count as culled.
    if (!frustum.Intersects(bounds)) {
      ++culled;
      continue;
    }
    AppendDraws(*r, mesh, depth, view.opaque, &view.transparent);
  }
  // Grouping by material, then mesh, puts draws with the same state next to each other. The keys
  // are addresses, so the order can differ from run to run.
  std::sort(view.opaque.begin(), view.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.material != b.material ? a.material < b.material : a.mesh < b.mesh;
  });
  // Blending needs what lies behind to be drawn first.
  std::sort(view.transparent.begin(), view.transparent.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
  view.right = camera.transform().Right();
  view.up = camera.transform().Up();
  // Both calls read view.position, so it must be set by now. They measure viewDepth as the meshes
  // do, which makes the three sorted lists comparable.
  AddParticles(camera, view);
  AddCanvases(camera, view);
  return view;
}

void Renderer::AddParticles(const Camera& camera, CameraView& view) const {
  const Vector3 forward = camera.transform().Forward();
  auto depth = [&](const ParticleQuad& q) { return glm::dot(q.position - view.position, forward); };
  for (const ParticleSource* source : particleSources_) {
    if (!(camera.cullingMask & Layers::Bit(source->ParticleObject().Layer()))) continue;
    ParticleBatch batch;
    source->AppendQuads(batch.quads);
    if (batch.quads.empty()) continue;
    std::sort(batch.quads.begin(), batch.quads.end(),
              [&](const ParticleQuad& a, const ParticleQuad& b) { return depth(a) > depth(b); });
    // After the sort the front square is the farthest: depths 4, 9 and 6 become 9, 6, 4 and the
    // batch gets 9. The empty check above makes front() valid.
    batch.viewDepth = depth(batch.quads.front());
    batch.material = source->ParticleMaterial();
    view.particles.push_back(std::move(batch));
  }
  std::sort(view.particles.begin(), view.particles.end(),
            [](const ParticleBatch& a, const ParticleBatch& b) { return a.viewDepth > b.viewDepth; });
}

void Renderer::AddCanvases(const Camera& camera, CameraView& view) const {
  const Vector3 forward = camera.transform().Forward();
  for (const WorldCanvasDraw& canvas : frameCanvases_) {
    if (!canvas.list || !(camera.cullingMask & Layers::Bit(canvas.layer))) continue;
    // Copied because the depth differs per camera while frameCanvases_ serves them all.
    WorldCanvasDraw seen = canvas;
    seen.viewDepth = glm::dot(canvas.position - view.position, forward);
    view.canvases.push_back(seen);
  }
  std::sort(view.canvases.begin(), view.canvases.end(),
            [](const WorldCanvasDraw& a, const WorldCanvasDraw& b) { return a.viewDepth > b.viewDepth; });
  if (view.canvases.empty()) return;
  // Points into this renderer, so the view must not outlive it.
  view.uiTextures = &uiTextures_;
  view.uiFonts = overlayFonts_;
}

// Collects two sets because a renderer may be listed in several levels or groups. One listed in
// levels 0 and 1 with level 1 chosen lands in both sets and is then taken out of `hidden`. A level
// that matches no index hides the whole group.
std::unordered_set<const MeshRenderer*> Renderer::HiddenByLod(const Camera& camera) const {
  std::unordered_set<const MeshRenderer*> hidden;
  std::unordered_set<const MeshRenderer*> shown;
  for (const LODGroup* group : lodGroups_) {
    const int level = group->LevelFor(camera, quality_.lodBias);
    for (std::size_t i = 0; i < group->lods.size(); ++i) {
      for (const Ref<MeshRenderer>& r : group->lods[i].renderers) {
        if (MeshRenderer* renderer = r.Get()) (static_cast<int>(i) == level ? shown : hidden).insert(renderer);
      }
    }
  }
  // A renderer in the chosen level of any group stays drawn.
  for (const MeshRenderer* r : shown) hidden.erase(r);
  return hidden;
}

FrameLighting Renderer::BuildLighting() const {
  FrameLighting l;
  const Light* sun = settings_.sun.Get();
  // A sun named in the settings but switched off leaves the scene without one: the loop below
  // looks for a substitute only when the setting is empty.
  if (sun && !sun->IsActiveAndEnabled()) sun = nullptr;
  // Among directional lights only a strictly brighter one replaces the current pick, so the first
  // of two equals stays.
  for (const Light* light : lights_) {
    if (light->type == LightType::Point) {
      l.points.push_back({light->transform().Position(), light->color, light->intensity, light->range});
    } else if (!settings_.sun && (!sun || light->intensity > sun->intensity)) {
      sun = light;
    }
  }
  if (sun) {
    l.hasSun = true;
    l.sunDirection = sun->transform().Forward();
    l.sunColor = sun->color;
    l.sunIntensity = sun->intensity;
    // Quality can only lower the light's own choice: HardOnly turns Soft into Hard but leaves None
    // and Hard alone.
    l.sunShadows = quality_.shadows == ShadowQuality::Disable ? LightShadows::None
                   : quality_.shadows == ShadowQuality::HardOnly && sun->shadows == LightShadows::Soft
                       ? LightShadows::Hard
                       : sun->shadows;
  }
  const Color a = settings_.ambientLight;
  const float k = settings_.ambientIntensity;
  // The intensity is multiplied in here: blue 0.3 at intensity 2 gives 0.6. Nothing clamps the
  // result, and alpha stays 1.
  l.ambient = {a.r * k, a.g * k, a.b * k, 1};
  l.fog = settings_.fog;
  l.fogColor = settings_.fogColor;
  l.fogDensity = settings_.fogDensity;
  return l;
}

Picture Renderer::ReadScreen() {
  Picture image;
  // Returns a fresh picture on failure, whatever ReadPixels may have left in `image`. Unlike
  // CaptureScreenshot it logs nothing.
  if (!backend_->ReadPixels(image)) return {};
  return image;
}

bool Renderer::CaptureScreenshot(const std::filesystem::path& file) {
  Picture image;
  if (!backend_->ReadPixels(image)) {
    Log::Error("Screenshot " + file.string() + " not written: nothing is drawn without a window");
    return false;
  }
  return WritePng(file, image);
}

}  // namespace platform
