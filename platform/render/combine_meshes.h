// Joins many placed meshes into one: a structure of hundreds of plates becomes one draw.
#pragma once

#include <string>
#include <vector>

#include "platform/render/mesh.h"

namespace platform {

struct CombineInstance {
  std::shared_ptr<const Mesh> mesh;
  int subMeshIndex = 0;
  Matrix4x4 transform{1};
};

struct CombineResult {
  std::string error;  // empty when every entry was taken
  bool Ok() const { return error.empty(); }
};

// Replaces `target` with the entries' geometry. With `mergeSubMeshes` the result has one sub-mesh,
// else one per entry in order. Entries that name no mesh or a missing sub-mesh are left out and
// reported in the result; the rest are still combined.
CombineResult CombineMeshes(Mesh& target, const std::vector<CombineInstance>& entries, bool mergeSubMeshes = true,
                            bool useMatrices = true);

}  // namespace platform
