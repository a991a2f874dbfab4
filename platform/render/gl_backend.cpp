/*
 * Draws camera views with OpenGL and keeps GPU copies of the meshes and textures they use. A frame
 * runs BeginFrame, DrawView for each camera, an optional DrawOverlay, then EndFrame. Each view
 * draws its shadow map, if it has one, then opaque items, then blended ones from far to near. With
 * post effects on, the scene goes to an offscreen target and reaches the window once, before the
 * overlay or at the end. Copies are keyed by id, refreshed when the version changes, and freed in
 * EndFrame once their source is gone.
 */
#include "platform/render/gl_backend.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/base/log.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/window.h"

namespace platform {
namespace {

constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4

Vector3 Rgb(Color c, float scale = 1) { return Vector3(c.r, c.g, c.b) * scale; }

// Vertices [first, first + count) of the mesh, as the vertex buffer holds them.
std::vector<float> Interleave(const Mesh& m, std::size_t first, std::size_t count) {
  std::vector<float> data;
  data.reserve(count * kFloatsPerVertex);
  for (std::size_t i = first; i < first + count; ++i) {
    Vector3 p = m.Vertices()[i];
    // Channels the mesh lacks get constants (normal up, uv 0, white), so every vertex has the same
    // twelve floats and one attribute layout serves all meshes.
    Vector3 n = m.Normals().empty() ? Vector3(0, 1, 0) : m.Normals()[i];
    Vector2 uv = m.Uvs().empty() ? Vector2(0) : m.Uvs()[i];
    Color c = m.Colors().empty() ? Color{1, 1, 1, 1} : m.Colors()[i];
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
  }
  return data;
}

// White, its alpha falling from the centre to nothing at the edge.
std::shared_ptr<Texture> SoftDisc() {
  constexpr int kSize = 32;
  auto t = std::make_shared<Texture>(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Pixel centres map to -1..1: x = 0 gives 0.5 / 16 - 1 = -0.97. In the corners the length
      // exceeds 1, so the fall-off clamps to 0.
      const Vector2 d = (Vector2(x, y) + 0.5f) / (kSize * 0.5f) - 1.0f;
      const float fall = Clamp01(1 - glm::length(d));
      // Smooths the linear fall so it flattens at both ends: 0.5 stays 0.5, 0.25 becomes 0.0625 *
      // 2.5 = 0.16.
      t->SetPixel(x, y, {1, 1, 1, fall * fall * (3 - 2 * fall)});
    }
  }
  t->name = "Particle";
  return t;
}

}  // namespace

std::unique_ptr<GlBackend> GlBackend::Create(Window& window) {
  window.MakeCurrent();
  // The version can only be read with a context current; 33 stands for 3.3, major times ten plus
  // minor.
  if (epoxy_gl_version() < 33) {
    Log::Error("OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10) +
               " is too old: the renderer needs 3.3");
    return nullptr;
  }
  Programs programs{GlProgram::Build(gl_shaders::kLitVertex, gl_shaders::kLitFragment),
                    GlProgram::Build(gl_shaders::kDepthVertex, gl_shaders::kDepthFragment),
                    GlProgram::Build(gl_shaders::kPostVertex, gl_shaders::kPostFragment), GlOverlay::Create(),
                    GlParticles::Create()};
  if (!programs.lit || !programs.depth || !programs.post || !programs.overlay || !programs.particles) return nullptr;
  Log::Info(std::string("Rendering with OpenGL: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return std::unique_ptr<GlBackend>(new GlBackend(window, std::move(programs)));
}

GlBackend::GlBackend(Window& window, Programs programs)
    : window_(window),
      program_(std::move(programs.lit)),
      depthProgram_(std::move(programs.depth)),
      postProgram_(std::move(programs.post)),
      overlay_(std::move(programs.overlay)),
      particles_(std::move(programs.particles)),
      white_(std::make_shared<Texture>(1, 1)),
      disc_(SoftDisc()) {
  glGenVertexArrays(1, &emptyVao_);
}

GlBackend::~GlBackend() {
  // GL deletes act on whichever context is current, so this window's must be made current first.
  window_.MakeCurrent();
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteVertexArrays(1, &emptyVao_);
}

void GlBackend::BeginFrame(int width, int height, const QualitySettings& quality) {
  window_.MakeCurrent();
  width_ = width;
  height_ = height;
  quality_ = quality;
  uploads_ = 0;
  postDone_ = false;
  // Post effects cost an extra target and pass, so the scene goes offscreen only if a setting
  // needs it; BindSceneTarget may still turn this off for the frame.
  post_ = quality.antiAliasing != AntiAliasing::None || quality.bloom || quality.colorAdjustments;
  BindSceneTarget();
  // Clears the picture even when no camera draws, and gives views that clear only depth a defined
  // background.
  const Color c = window_.ClearColor();
  glClearColor(c.r, c.g, c.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlBackend::BindSceneTarget() {
  // Without a usable offscreen target the picture goes straight to the window, unprocessed.
  if (post_ && scene_.Bind(width_, height_)) return;
  // Stays off for the rest of the frame, so later views also go to the window and no post pass
  // overwrites them.
  post_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
}

void GlBackend::DrawView(const CameraView& view, const FrameLighting& lighting) {
  Matrix4x4 lightMatrix(1);
  const bool shadows = DrawShadowMap(view, lighting, lightMatrix);
  BindSceneTarget();
  if (view.clearColor) {
    glClearColor(view.clear.r, view.clear.g, view.clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Our front faces wind clockwise; the projection keeps left-handed space unmirrored on screen.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  program_->Use();
  program_->Set("uViewProjection", view.projection * view.view);
  SetLighting(view, lighting);
  // 0 is no shadows, 1 hard, 2 soft. It is also 0 when the shadow map could not be bound, whatever
  // the light asks for.
  program_->Set("uShadowMode", shadows ? (lighting.sunShadows == LightShadows::Soft ? 2 : 1) : 0);
  program_->Set("uShadowMatrix", lightMatrix);
  program_->Set("uShadowMap", 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadow_.Texture() : 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const DrawItem& d : view.opaque) Draw(d);
  DrawBlended(view, lighting);
}

void GlBackend::DrawBlended(const CameraView& view, const FrameLighting& lighting) {
  enum class Kind { Mesh, Particles, Canvas };
  struct Entry {
    float depth;
    Kind kind;
    std::size_t index;
  };
  // Meshes, particles and canvases share one list, since each must blend over whatever lies behind
  // it, of its own kind or not.
  std::vector<Entry> order;
  order.reserve(view.transparent.size() + view.particles.size() + view.canvases.size());
  for (std::size_t i = 0; i < view.transparent.size(); ++i) order.push_back({view.transparent[i].viewDepth, Kind::Mesh, i});
  for (std::size_t i = 0; i < view.particles.size(); ++i) order.push_back({view.particles[i].viewDepth, Kind::Particles, i});
  for (std::size_t i = 0; i < view.canvases.size(); ++i) order.push_back({view.canvases[i].viewDepth, Kind::Canvas, i});
  // Farthest first, as blending needs what is behind already drawn. The sort is stable, so equal
  // depths keep the order meshes, particles, canvases, and list order within each.
  std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
  // Blended draws test the opaque depth but leave it, so what is behind them still shows.
  glDepthMask(GL_FALSE);
  Kind current = Kind::Canvas;
  // `current` has to start with some kind; without this flag a list beginning with a canvas would
  // match it and skip the setup.
  bool started = false;
  for (const Entry& e : order) {
    if (!started || e.kind != current) {
      started = true;
      current = e.kind;
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      if (current == Kind::Mesh) {
        glEnable(GL_CULL_FACE);
        // Uniforms belong to the program, so the view and lighting set in DrawView still hold when
        // drawing returns to it.
        program_->Use();
      } else {
        glDisable(GL_CULL_FACE);
        if (current == Kind::Particles) particles_->Begin(view, lighting);
      }
    }
    if (e.kind == Kind::Mesh) Draw(view.transparent[e.index]);
    if (e.kind == Kind::Particles) DrawParticles(view.particles[e.index], view);
    if (e.kind == Kind::Canvas) DrawCanvas(view.canvases[e.index], view);
  }
  // The mask must be on again: it also governs depth clears, so the next view could not clear its
  // depth otherwise.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

void GlBackend::DrawParticles(const ParticleBatch& batch, const CameraView& view) {
  const Material* m = batch.material.get();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, Bind(m && m->mainTexture ? m->mainTexture : disc_));
  particles_->Draw(batch, view);
}

void GlBackend::DrawCanvas(const WorldCanvasDraw& canvas, const CameraView& view) {
  overlay_->DrawInWorld(*canvas.list, view.projection * view.view * canvas.model, view.uiFonts, LookupIn(view.uiTextures));
}

GlOverlay::TextureLookup GlBackend::LookupIn(const UiTextures* textures) {
  // The function keeps raw pointers to the map and to this backend, so it must not outlive either.
  // An id that is not in the map gives 0, no texture.
  return [this, textures](const void* id) -> unsigned {
    if (!textures) return 0;
    auto it = textures->find(id);
    return it == textures->end() ? 0 : Bind(it->second);
  };
}

void GlBackend::SetLighting(const CameraView& view, const FrameLighting& l) {
  GlProgram& p = *program_;
  p.Set("uCamera", view.position);
  p.Set("uAmbient", Rgb(l.ambient));
  p.Set("uHasSun", l.hasSun ? 1 : 0);
  p.Set("uSunDirection", Normalized(l.sunDirection));
  p.Set("uSunColor", Rgb(l.sunColor, l.sunIntensity));
  // Lights past the limit are dropped in list order. The name tables below hold four entries, so
  // kMaxPointLights may not exceed four unless they grow too.
  const int points = std::min(static_cast<int>(l.points.size()), kMaxPointLights);
  p.Set("uPointCount", points);
  for (int i = 0; i < points; ++i) {
    const PointLightData& pl = l.points[static_cast<std::size_t>(i)];
    static constexpr const char* kPosition[] = {"uPointPosition[0]", "uPointPosition[1]", "uPointPosition[2]",
                                                "uPointPosition[3]"};
    static constexpr const char* kColor[] = {"uPointColor[0]", "uPointColor[1]", "uPointColor[2]", "uPointColor[3]"};
    static constexpr const char* kRange[] = {"uPointRange[0]", "uPointRange[1]", "uPointRange[2]", "uPointRange[3]"};
    p.Set(kPosition[i], pl.position);
    p.Set(kColor[i], Rgb(pl.color, pl.intensity));
    p.Set(kRange[i], std::max(pl.range, 1e-3f));
  }
  p.Set("uFog", l.fog ? 1 : 0);
  p.Set("uFogColor", Rgb(l.fogColor));
  p.Set("uFogDensity", l.fogDensity);
  p.Set("uTexture", 0);
}

void GlBackend::Draw(const DrawItem& item) {
  // Upload may bind and unbind vertex arrays, so it has to come before this mesh's own is bound.
  GpuMesh& gpu = Upload(item.mesh);
  const Material& m = *item.material;
  program_->Set("uModel", item.model);
  // The inverse transpose keeps normals at right angles to surfaces under uneven scale; the model
  // matrix alone would tilt them.
  program_->Set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(item.model))));
  program_->Set("uColor", Vector4(m.color.r, m.color.g, m.color.b, m.color.a));
  program_->Set("uEmission", Rgb(m.emission));
  program_->Set("uUvOffset", m.TextureOffset());
  program_->Set("uReceiveShadows", item.receiveShadows ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, Bind(m.mainTexture ? m.mainTexture : white_));
  glBindVertexArray(gpu.vao);
  const auto& indices = item.mesh->Triangles(item.subMesh);
  // All sub-meshes share one index buffer, and the draw call wants a byte offset into it: first
  // index 36 becomes 144.
  const std::size_t first = gpu.firstIndex[static_cast<std::size_t>(item.subMesh)];
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
  glBindVertexArray(0);
}

GlBackend::GpuMesh& GlBackend::Upload(const std::shared_ptr<const Mesh>& mesh) {
  GpuMesh& gpu = meshes_[mesh->Id()];
  if (gpu.vao && gpu.version == mesh->Version()) return gpu;
  ++uploads_;
  if (gpu.vao && UploadRanges(gpu, *mesh)) return gpu;
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ebo);
  }
  gpu.source = mesh;
  gpu.version = mesh->Version();
  const std::size_t vertexCount = static_cast<std::size_t>(mesh->VertexCount());
  const std::vector<float> vertices = Interleave(*mesh, 0, vertexCount);
  std::vector<std::uint32_t> indices;
  gpu.firstIndex.clear();
  for (int s = 0; s < mesh->SubMeshCount(); ++s) {
    // Sub-meshes are laid end to end: with 36 and 6 indices they start at 0 and 36.
    gpu.firstIndex.push_back(indices.size());
    const auto& part = mesh->Triangles(s);
    indices.insert(indices.end(), part.begin(), part.end());
  }
  // A mesh written in parts gets room to grow, so that its next parts go by range too.
  const bool byParts = mesh->WholeVersion() != mesh->Version();
  // Half as much again: 1000 vertices get room for 1500. The two versions differ when the latest
  // change was a part write.
  gpu.vertexCapacity = byParts ? vertexCount + vertexCount / 2 : vertexCount;
  gpu.indexCapacity = byParts ? indices.size() + indices.size() / 2 : indices.size();
  const std::size_t vertexBytes = gpu.vertexCapacity * kFloatsPerVertex * sizeof(float);
  const std::size_t indexBytes = gpu.indexCapacity * sizeof(std::uint32_t);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  // Allocates the whole capacity without data, then fills only the front; the spare end is not
  // drawn, as index counts come from the mesh.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), nullptr, GL_STATIC_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data());
  // Bound while the vertex array is, so the array remembers it; UploadRanges and the draws rely on
  // that and do not bind it themselves.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), nullptr, GL_STATIC_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                  indices.data());
  SetFloatAttributes({3, 3, 2, 4});  // kFloatsPerVertex in all
  glBindVertexArray(0);
  gpu.bytes = vertexBytes + indexBytes;
  return gpu;
}

bool GlBackend::UploadRanges(GpuMesh& gpu, const Mesh& mesh) {
  // Ranges suffice only if the copy already holds the last whole change, there is one sub-mesh,
  // and the mesh still fits the room set aside. Otherwise Upload rebuilds the buffers in full.
  if (gpu.version < mesh.WholeVersion() || mesh.SubMeshCount() != 1 ||
      static_cast<std::size_t>(mesh.VertexCount()) > gpu.vertexCapacity || mesh.IndexCount() > gpu.indexCapacity) {
    return false;
  }
  const auto& indices = mesh.Triangles(0);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  for (const Mesh::RangeChange& change : mesh.RangeChanges()) {
    // Already in the copy. For a copy at version 7, changes 6 and 7 are skipped and 8 is sent.
    if (change.version <= gpu.version) continue;
    const Mesh::Slot& slot = change.written;
    const std::vector<float> vertices = Interleave(mesh, slot.firstVertex, slot.vertexCount);
    // Offsets are in bytes: vertex 24 starts at 24 * 12 * 4 = 1152. The data is read from the mesh
    // as it is now, so two changes to one slot send the same final content twice.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(slot.firstVertex * kFloatsPerVertex * sizeof(float)),
                    static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(slot.firstIndex * sizeof(std::uint32_t)),
                    static_cast<GLsizeiptr>(slot.indexCount * sizeof(std::uint32_t)), indices.data() + slot.firstIndex);
  }
  glBindVertexArray(0);
  gpu.version = mesh.Version();
  return true;
}

unsigned GlBackend::Bind(const std::shared_ptr<const Texture>& texture) {
  GpuTexture& gpu = textures_[texture->Id()];
  if (!gpu.id) glGenTextures(1, &gpu.id);
  glBindTexture(GL_TEXTURE_2D, gpu.id);
  if (gpu.version != texture->Version()) {
    gpu.source = texture;
    gpu.version = texture->Version();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->Pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gpu.bytes = texture->Pixels().size() * 4 / 3;
    gpu.baseLevel = -1;
  }
  // The texture quality setting skips the largest mip levels, never past the smallest one.
  const int levels = static_cast<int>(std::log2(std::max(texture->Width(), texture->Height())));
  // A 256 by 64 texture has levels 0 to 8, so a limit of 10 is held to 8.
  const int base = std::clamp(quality_.masterTextureLimit, 0, levels);
  if (gpu.baseLevel != base) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
    gpu.baseLevel = base;
  }
  return gpu.id;
}

bool GlBackend::DrawShadowMap(const CameraView& view, const FrameLighting& lighting, Matrix4x4& lightMatrix) {
  if (!lighting.hasSun || lighting.sunShadows == LightShadows::None || quality_.shadows == ShadowQuality::Disable)
    return false;
  // An orthographic box around the part of the view within the shadow distance.
  const float radius = std::max(quality_.shadowDistance, 1.0f) * 0.5f;
  const Vector3 forward = Vector3(glm::inverse(view.view)[2]);
  const Vector3 centre = view.position + forward * radius;
  const Vector3 dir = Normalized(lighting.sunDirection);
  // Looking straight along the up vector gives no sideways axis, so a nearly vertical sun uses Z
  // instead.
  const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  const float depth = radius + 100;  // casters behind the box still throw shadows into it
  // The eye sits `depth` back from the centre and sees 2 * depth, so the centre falls in the
  // middle: radius 25 gives 125 back and a range of 250.
  lightMatrix = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, 2 * depth) *
                glm::lookAtLH(centre - dir * depth, centre, up);
  if (!shadow_.Bind(kShadowMapSize, kShadowMapSize)) return false;
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // planes are one-sided and must cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths back a little, more on steep slopes, so lit surfaces do not shadow
  // themselves.
  glPolygonOffset(2.0f, 4.0f);
  depthProgram_->Use();
  depthProgram_->Set("uLightMatrix", lightMatrix);
  for (const DrawItem& d : view.shadowCasters) {
    GpuMesh& gpu = Upload(d.mesh);
    depthProgram_->Set("uModel", d.model);
    glBindVertexArray(gpu.vao);
    const std::size_t first = gpu.firstIndex[static_cast<std::size_t>(d.subMesh)];
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.mesh->Triangles(d.subMesh).size()), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  return true;
}

void GlBackend::DrawPost() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  GlProgram& p = *postProgram_;
  p.Use();
  p.Set("uScene", 0);
  p.Set("uTexel", Vector2(1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_)));
  p.Set("uAntiAliasing", static_cast<int>(quality_.antiAliasing));
  p.Set("uBloom", quality_.bloom ? 1 : 0);
  p.Set("uBloomIntensity", std::max(quality_.bloomIntensity, 0.0f));
  p.Set("uBloomThreshold", quality_.bloomThreshold);
  p.Set("uAdjust", quality_.colorAdjustments ? 1 : 0);
  // Exposure is in stops: 0 gives a factor of 1, 1 gives 2 and -1 gives 0.5.
  p.Set("uExposure", std::exp2(quality_.postExposure));
  p.Set("uSaturation", Clamp(1 + quality_.saturation / 100, 0, 2));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_.Texture());
  // The core profile draws nothing without a vertex array bound, even though these three vertices
  // read no attributes.
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void GlBackend::DrawOverlay(const ImDrawData& data, ImFontAtlas* fonts, const UiTextures& textures) {
  // The UI goes over the finished picture, untouched by post effects.
  if (post_ && !postDone_) DrawPost();
  // Set even without post effects; a second overlay in the frame then draws on top instead of
  // running the pass over the first.
  postDone_ = true;
  overlay_->Draw(data, fonts, LookupIn(&textures), width_, height_);
}

void GlBackend::EndFrame() {
  // Covers frames with no overlay, which would otherwise leave the scene in the offscreen target.
  if (post_ && !postDone_) DrawPost();
  Collect();
}

void GlBackend::Collect() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    GpuMesh& m = it->second;
    if (!m.source.expired()) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    it = meshes_.erase(it);
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (!it->second.source.expired()) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.id);
    it = textures_.erase(it);
  }
}

bool GlBackend::ReadPixels(Picture& out) {
  window_.MakeCurrent();
  out.width = width_;
  out.height = height_;
  out.pixels.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
  std::vector<std::uint8_t> bottomUp(out.pixels.size());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads the back buffer, so it has to run before the window swaps; afterwards the contents are
  // undefined.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y) {
    // OpenGL rows start at the bottom; with height 3, output row 0 comes from row 2.
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height_ - 1 - y) * row), row,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
  }
  // The window may have no alpha channel; a screenshot is opaque.
  for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

std::size_t GlBackend::GpuMemoryBytes() const {
  std::size_t total = 0;
  for (const auto& [id, m] : meshes_) total += m.bytes;
  for (const auto& [id, t] : textures_) total += t.bytes;
  return total;
}

}  // namespace platform
