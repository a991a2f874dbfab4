/*
 * Gives a filter a mesh of its own on the first `mesh()` call and hands back that same mesh
 * afterwards.
 */
#include "platform/render/mesh_filter.h"

namespace platform {

Mesh& MeshFilter::mesh() {
  if (!OwnsMesh()) {
    sharedMesh = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
    own_ = sharedMesh;
  }
  return *sharedMesh;
}

}  // namespace platform
