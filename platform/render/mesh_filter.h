// Holds the mesh its object's MeshRenderer draws.
#pragma once

#include "platform/object/component.h"
#include "platform/render/mesh.h"

namespace platform {

class MeshFilter : public Component {
 public:
  // May be shared by many filters; changing it changes them all.
  MeshPtr sharedMesh;

  // This filter's own mesh: the first call copies the shared one (or makes an empty one), and
  // from then on the filter draws its copy.
  Mesh& mesh();
  bool OwnsMesh() const { return sharedMesh && sharedMesh == own_.lock(); }

 private:
  // Weak, so a freed copy is never mistaken for a new mesh at the same address.
  std::weak_ptr<Mesh> own_;
};

}  // namespace platform
