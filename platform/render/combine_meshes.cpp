#include "platform/render/combine_meshes.h"

namespace platform {
namespace {

// Inline, as it runs for every vertex of a structure on each rebuild; zero stays zero.
Vector3 UnitOrZero(Vector3 v) {
  const float squared = glm::dot(v, v);
  return squared > 1e-10f ? v * glm::inversesqrt(squared) : Vector3(0);
}

struct Channels {
  bool normals = false, uvs = false, colors = false;
};

Channels ChannelsOf(const std::vector<const CombineInstance*>& entries) {
  Channels c;
  for (const CombineInstance* e : entries) {
    c.normals |= !e->mesh->Normals().empty();
    c.uvs |= !e->mesh->Uvs().empty();
    c.colors |= !e->mesh->Colors().empty();
  }
  return c;
}

struct Output {
  std::vector<Vector3> vertices, normals;
  std::vector<Vector2> uvs;
  std::vector<Color> colors;
};

// Appends the entry's vertices and returns the index of its first one. One pass per channel,
// with the matrix split into its linear part and offset, as it runs for every plate of a structure.
std::uint32_t AppendVertices(Output& out, const CombineInstance& e, Channels channels, bool useMatrices) {
  const Mesh& m = *e.mesh;
  const auto first = static_cast<std::uint32_t>(out.vertices.size());
  const std::vector<Vector3>& positions = m.Vertices();
  const std::size_t count = positions.size();
  if (useMatrices) {
    const glm::mat3 linear(e.transform);
    const Vector3 offset(e.transform[3]);
    for (const Vector3& p : positions) out.vertices.push_back(linear * p + offset);
  } else {
    out.vertices.insert(out.vertices.end(), positions.begin(), positions.end());
  }
  if (channels.normals) {
    if (m.Normals().empty()) {
      out.normals.insert(out.normals.end(), count, Vector3(0));
    } else if (useMatrices) {
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(e.transform)));
      // The corners of one flat face share a normal and come one after another: turn it once.
      Vector3 last(0), turned(0);
      bool any = false;
      for (const Vector3& n : m.Normals()) {
        if (!any || n != last) {
          last = n;
          turned = UnitOrZero(normalMatrix * n);
          any = true;
        }
        out.normals.push_back(turned);
      }
    } else {
      out.normals.insert(out.normals.end(), m.Normals().begin(), m.Normals().end());
    }
  }
  if (channels.uvs) {
    if (m.Uvs().empty()) {
      out.uvs.insert(out.uvs.end(), count, Vector2(0));
    } else {
      out.uvs.insert(out.uvs.end(), m.Uvs().begin(), m.Uvs().end());
    }
  }
  if (channels.colors) {
    if (m.Colors().empty()) {
      out.colors.insert(out.colors.end(), count, Color{1, 1, 1, 1});
    } else {
      out.colors.insert(out.colors.end(), m.Colors().begin(), m.Colors().end());
    }
  }
  return first;
}

void AppendIndices(std::vector<std::uint32_t>& out, const CombineInstance& e, std::uint32_t first, bool mirrored) {
  const auto& indices = e.mesh->Triangles(e.subMeshIndex);
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    // A mirroring matrix turns clockwise into anticlockwise; swapping two corners keeps faces out.
    out.push_back(first + indices[t]);
    out.push_back(first + indices[mirrored ? t + 2 : t + 1]);
    out.push_back(first + indices[mirrored ? t + 1 : t + 2]);
  }
}

}  // namespace

CombineResult CombineMeshes(Mesh& target, const std::vector<CombineInstance>& entries, bool mergeSubMeshes,
                            bool useMatrices) {
  CombineResult result;
  std::vector<const CombineInstance*> valid;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CombineInstance& e = entries[i];
    if (!e.mesh) {
      if (result.Ok()) result.error = "Combine entry " + std::to_string(i) + " has no mesh";
    } else if (e.subMeshIndex < 0 || e.subMeshIndex >= e.mesh->SubMeshCount()) {
      if (result.Ok())
        result.error = "Combine entry " + std::to_string(i) + ": mesh \"" + e.mesh->name + "\" has no sub-mesh " +
                       std::to_string(e.subMeshIndex);
    } else {
      valid.push_back(&e);
    }
  }
  const Channels channels = ChannelsOf(valid);
  Output out;
  // Sized once: a structure combines hundreds of plates, and growing the arrays copies them often.
  std::size_t vertexCount = 0;
  for (const CombineInstance* e : valid) vertexCount += static_cast<std::size_t>(e->mesh->VertexCount());
  out.vertices.reserve(vertexCount);
  if (channels.normals) out.normals.reserve(vertexCount);
  if (channels.uvs) out.uvs.reserve(vertexCount);
  if (channels.colors) out.colors.reserve(vertexCount);
  std::vector<std::vector<std::uint32_t>> subMeshes(mergeSubMeshes ? 1 : std::max<std::size_t>(valid.size(), 1));
  if (mergeSubMeshes) {
    std::size_t indexCount = 0;
    for (const CombineInstance* e : valid) indexCount += e->mesh->Triangles(e->subMeshIndex).size();
    subMeshes[0].reserve(indexCount);
  }
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const CombineInstance& e = *valid[i];
    std::uint32_t first = AppendVertices(out, e, channels, useMatrices);
    bool mirrored = useMatrices && glm::determinant(glm::mat3(e.transform)) < 0;
    AppendIndices(subMeshes[mergeSubMeshes ? 0 : i], e, first, mirrored);
  }
  target.Clear();
  target.SetVertices(std::move(out.vertices));
  target.SetNormals(std::move(out.normals));
  target.SetUvs(std::move(out.uvs));
  target.SetColors(std::move(out.colors));
  target.SetSubMeshCount(static_cast<int>(subMeshes.size()));
  for (std::size_t s = 0; s < subMeshes.size(); ++s) target.SetTriangles(std::move(subMeshes[s]), static_cast<int>(s));
  return result;
}

}  // namespace platform
