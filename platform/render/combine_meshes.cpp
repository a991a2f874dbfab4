#include "platform/render/combine_meshes.h"

namespace platform {
namespace {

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

// Appends the entry's vertices and returns the index of its first one.
std::uint32_t AppendVertices(Output& out, const CombineInstance& e, Channels channels, bool useMatrices) {
  const Mesh& m = *e.mesh;
  const auto first = static_cast<std::uint32_t>(out.vertices.size());
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(e.transform)));
  for (int i = 0; i < m.VertexCount(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    Vector3 p = m.Vertices()[k];
    out.vertices.push_back(useMatrices ? Vector3(e.transform * Vector4(p, 1)) : p);
    if (channels.normals) {
      Vector3 n = m.Normals().empty() ? Vector3(0) : m.Normals()[k];
      out.normals.push_back(useMatrices ? Normalized(normalMatrix * n) : n);
    }
    if (channels.uvs) out.uvs.push_back(m.Uvs().empty() ? Vector2(0) : m.Uvs()[k]);
    if (channels.colors) out.colors.push_back(m.Colors().empty() ? Color{1, 1, 1, 1} : m.Colors()[k]);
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
  std::vector<std::vector<std::uint32_t>> subMeshes(mergeSubMeshes ? 1 : std::max<std::size_t>(valid.size(), 1));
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
