// The base of every collider: a shape on an object, part of its rigidbody's body when one is on the
// object or above it, else a static shape. A trigger reports overlaps and pushes nothing.
#pragma once

#include <array>
#include <memory>

#include "platform/object/behaviour.h"
#include "platform/object/watched.h"
#include "platform/base/bounds.h"
#include "platform/physics/physics_material.h"

namespace platform {

class Rigidbody;
struct BuiltShape;

// Its fields and those of the shapes are watched: assigning one marks the collider for the physics
// to rebuild before the next step or query.
class Collider : public Behaviour, public FieldWatcher {
 public:
  Watched<bool> isTrigger{this, false};
  Watched<PhysicsMaterial> material{this, PhysicsMaterial{}};

  // The rigidbody this collider moves with, or none for a static collider.
  Rigidbody* AttachedRigidbody() const;
  // The world-space box around the shape, as the simulation sees it.
  Bounds GetBounds() const;

  // The values the shape is built from; a change makes the physics rebuild it.
  using ShapeKey = std::array<float, 6>;
  virtual ShapeKey Key() const = 0;
  // The shape in the object's frame, at the object's world scale.
  virtual void BuildShape(BuiltShape& out, Vector3 scale) const = 0;
  // Where the shape sits in the object's unscaled frame.
  virtual Vector3 Offset(Vector3 scale) const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void FieldChanged() override;

 private:
  bool registered_ = false;
};

}  // namespace platform
