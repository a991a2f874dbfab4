/*
 * Keeps a mesh's vertex channels and index lists consistent and records what changed for the GPU
 * side. The setters refuse data that does not fit the vertices, while new vertices drop whatever
 * no longer fits them, so vertices must be set before the other channels and the triangles. Edits
 * of channels or triangles raise the version through Changed, which marks the whole mesh as new;
 * WritePart instead logs the range it wrote, until that list is full.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <atomic>

#include "platform/base/log.h"

namespace platform {
namespace {

// The counter is atomic, so meshes made on different threads still get different ids. Ids start at
// 1.
std::uint64_t NextMeshId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

template <class T>
bool FitsVertices(const std::vector<T>& channel, std::size_t vertexCount, const std::string& mesh, const char* what) {
  if (channel.empty() || channel.size() == vertexCount) return true;
  Log::Error("Mesh \"" + mesh + "\": " + std::to_string(channel.size()) + " " + what + " for " +
             std::to_string(vertexCount) + " vertices; refused");
  return false;
}

}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}

Mesh::Mesh(const Mesh& other)
    : name(other.name),
      vertices_(other.vertices_),
      normals_(other.normals_),
      uvs_(other.uvs_),
      colors_(other.colors_),
      subMeshes_(other.subMeshes_),
      bounds_(other.bounds_),
      id_(NextMeshId()) {}

// The target keeps its own id, unlike a copy-constructed mesh, and raises its version instead so
// that its GPU copy is refreshed.
Mesh& Mesh::operator=(const Mesh& other) {
  if (this == &other) return *this;
  name = other.name;
  vertices_ = other.vertices_;
  normals_ = other.normals_;
  uvs_ = other.uvs_;
  colors_ = other.colors_;
  subMeshes_ = other.subMeshes_;
  bounds_ = other.bounds_;
  Changed();
  return *this;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  const std::size_t n = vertices_.size();
  // Channels of the same length are kept even when the positions moved, so normals may need
  // RecalculateNormals afterwards.
  if (normals_.size() != n) normals_.clear();
  if (uvs_.size() != n) uvs_.clear();
  if (colors_.size() != n) colors_.clear();
  // One index past the end empties that whole sub-mesh; the others keep their triangles.
  for (auto& indices : subMeshes_) {
    for (std::uint32_t i : indices) {
      if (i >= n) {
        indices.clear();
        break;
      }
    }
  }
  RecalculateBounds();
  Changed();
}

bool Mesh::SetNormals(std::vector<Vector3> normals) {
  if (!FitsVertices(normals, vertices_.size(), name, "normals")) return false;
  normals_ = std::move(normals);
  Changed();
  return true;
}

bool Mesh::SetUvs(std::vector<Vector2> uvs) {
  if (!FitsVertices(uvs, vertices_.size(), name, "UVs")) return false;
  uvs_ = std::move(uvs);
  Changed();
  return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
  if (!FitsVertices(colors, vertices_.size(), name, "colours")) return false;
  colors_ = std::move(colors);
  Changed();
  return true;
}

void Mesh::SetSubMeshCount(int count) {
  // At least one sub-mesh always remains, because WritePart uses sub-mesh 0 without a check.
  // Shrinking drops the index lists at the end.
  subMeshes_.resize(static_cast<std::size_t>(std::max(count, 1)));
  Changed();
}

const std::vector<std::uint32_t>& Mesh::Triangles(int subMesh) const {
  // Static, so the reference returned for a sub-mesh out of range stays valid.
  static const std::vector<std::uint32_t> kNone;
  if (subMesh < 0 || subMesh >= SubMeshCount()) return kNone;
  return subMeshes_[static_cast<std::size_t>(subMesh)];
}

bool Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
  if (subMesh < 0 || subMesh >= SubMeshCount()) {
    Log::Error("Mesh \"" + name + "\": no sub-mesh " + std::to_string(subMesh) + "; triangles refused");
    return false;
  }
  if (indices.size() % 3 != 0) {
    Log::Error("Mesh \"" + name + "\": " + std::to_string(indices.size()) + " indices is not whole triangles; refused");
    return false;
  }
  // All indices are checked before the old list is replaced, so a refusal leaves the mesh as it
  // was.
  for (std::uint32_t i : indices) {
    if (i >= vertices_.size()) {
      Log::Error("Mesh \"" + name + "\": index " + std::to_string(i) + " is past its " +
                 std::to_string(vertices_.size()) + " vertices; triangles refused");
      return false;
    }
  }
  subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(indices);
  Changed();
  return true;
}

// Everything is checked before anything is written. For example, a part of 24 vertices in a slot
// of 32 at vertex 24 grows a 24-vertex mesh to 56: the part fills 24 to 47, its first vertex is
// repeated in 48 to 55, and its indices are raised by 24.
bool Mesh::WritePart(const Mesh& part, const Slot& slot) {
  const std::size_t count = part.vertices_.size();
  const auto& from = part.Triangles(0);
  // An empty part has no channels to compare, and an empty mesh takes over the part's channels.
  const bool channelsMatch = count == 0 || vertices_.empty() ||
                             ((part.normals_.empty() == normals_.empty()) && (part.uvs_.empty() == uvs_.empty()) &&
                              (part.colors_.empty() == colors_.empty()));
  // An empty part writes no vertices, so the slot's old ones stay and the logged range has a
  // vertex count of 0.
  const std::size_t written = count == 0 ? 0 : slot.vertexCount;
  const std::size_t vertexEnd = std::max(vertices_.size(), slot.firstVertex + written);
  // Starting at the end of the buffers is allowed, as that appends; starting past it would leave a
  // gap. The last test makes sure that the vertex used by the filler indices exists.
  if (!channelsMatch || count > slot.vertexCount || from.size() > slot.indexCount ||
      slot.firstVertex > vertices_.size() || slot.firstIndex > subMeshes_[0].size() ||
      (slot.indexCount > 0 && slot.firstVertex >= vertexEnd)) {
    Log::Error("Mesh \"" + name + "\": a part of " + std::to_string(count) + " vertices and " +
               std::to_string(from.size()) + " indices does not fit its slot at vertex " +
               std::to_string(slot.firstVertex) + ", index " + std::to_string(slot.firstIndex) + "; refused");
    return false;
  }
  // Taken before the vertices grow, since the choice of channels and the change log below both
  // depend on it.
  const bool fresh = vertices_.empty();
  auto place = [&](auto& into, const auto& channel, bool kept) {
    if (!kept || count == 0) return;
    into.resize(vertexEnd);
    const auto at = into.begin() + static_cast<std::ptrdiff_t>(slot.firstVertex);
    // std::copy returns the end of what it copied, so the fill covers just the rest of the slot.
    std::fill(std::copy(channel.begin(), channel.end(), at), at + static_cast<std::ptrdiff_t>(written), channel[0]);
  };
  place(vertices_, part.vertices_, true);
  place(normals_, part.normals_, fresh ? !part.normals_.empty() : !normals_.empty());
  place(uvs_, part.uvs_, fresh ? !part.uvs_.empty() : !uvs_.empty());
  place(colors_, part.colors_, fresh ? !part.colors_.empty() : !colors_.empty());
  auto& indices = subMeshes_[0];
  indices.resize(std::max(indices.size(), slot.firstIndex + slot.indexCount));
  const auto shift = static_cast<std::uint32_t>(slot.firstVertex);
  const auto at = indices.begin() + static_cast<std::ptrdiff_t>(slot.firstIndex);
  std::fill(std::transform(from.begin(), from.end(), at, [shift](std::uint32_t i) { return i + shift; }),
            at + static_cast<std::ptrdiff_t>(slot.indexCount), shift);
  ++version_;
  // The first part sets the channels and counts as a whole change. With 64 ranges already logged,
  // the next write also moves the whole version up and empties the list, so older GPU copies need
  // a full upload.
  if (fresh || rangeChanges_.size() >= kMaxRangeChanges) {
    wholeVersion_ = version_;
    rangeChanges_.clear();
  } else {
    rangeChanges_.push_back({version_, {slot.firstVertex, written, slot.firstIndex, slot.indexCount}});
  }
  return true;
}

std::size_t Mesh::IndexCount() const {
  std::size_t count = 0;
  for (const auto& indices : subMeshes_) count += indices.size();
  return count;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (Vector3 v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> normals(vertices_.size(), Vector3(0));
  for (const auto& indices : subMeshes_) {
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
      Vector3 a = vertices_[indices[t]], b = vertices_[indices[t + 1]], c = vertices_[indices[t + 2]];
      // Front faces wind clockwise seen from outside, which makes this cross product point out.
      Vector3 n = glm::cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) normals[indices[t + k]] += n;
    }
  }
  for (Vector3& n : normals) n = Normalized(n);
  normals_ = std::move(normals);
  Changed();
}

// The name and id survive, and one empty sub-mesh remains for new triangles.
void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  subMeshes_.assign(1, {});
  bounds_ = {};
  Changed();
}

}  // namespace platform
