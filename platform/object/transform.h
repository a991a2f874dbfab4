// Position, rotation and scale in a parent's frame, and the hierarchy of objects.
// World values are computed on demand from the chain of parents and cached until something moves.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/object/component.h"

namespace platform {

enum class Space { World, Self };

class Transform;

// Told when a watched transform's world pose changes (also through a parent) or its object's layer
// changes: for a system that keeps its own copy of them and refreshes only what changed.
class TransformWatcher {
 public:
  virtual void TransformChanged(Transform& transform) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform : public Component {
 public:
  Vector3 LocalPosition() const { return localPosition_; }
  Quaternion LocalRotation() const { return localRotation_; }
  Vector3 LocalScale() const { return localScale_; }
  Vector3 LocalEulerAngles() const { return platform::EulerAngles(localRotation_); }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Euler(degrees)); }

  Vector3 Position() const;
  Quaternion Rotation() const;
  Vector3 EulerAngles() const { return platform::EulerAngles(Rotation()); }
  // The world scale as far as a scale can express it (exact without skewed parents).
  Vector3 LossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetEulerAngles(Vector3 degrees) { SetRotation(Euler(degrees)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 Right() const { return Rotation() * axis::Right; }
  Vector3 Up() const { return Rotation() * axis::Up; }
  Vector3 Forward() const { return Rotation() * axis::Forward; }
  void SetForward(Vector3 forward) { SetRotation(LookRotation(forward)); }

  const Matrix4x4& LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return glm::inverse(Rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const;
  Vector3 InverseTransformVector(Vector3 v) const;

  void Translate(Vector3 offset, Space space = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
  void Rotate(Vector3 axisDirection, float degrees, Space space = Space::Self);
  void RotateAround(Vector3 point, Vector3 axisDirection, float degrees);
  void LookAt(Vector3 target, Vector3 up = axis::Up);

  Transform* Parent() const { return parent_; }
  // Keeps the world pose when asked to, else keeps the local values under the new parent.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& Root();
  bool IsChildOf(const Transform& other) const;
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // A descendant by a path of names separated by '/', or none.
  Transform* Find(std::string_view path) const;

  // Grows whenever the world pose of this transform changes, also through a parent.
  std::uint64_t Version() const { return version_; }
  // One watcher a transform; none by default.
  void SetWatcher(TransformWatcher* watcher) { watcher_ = watcher; }
  TransformWatcher* Watcher() const { return watcher_; }

 private:
  friend class GameObject;
  friend class World;
  void MarkMoved();
  void DetachFromParent();

  Vector3 localPosition_{0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Matrix4x4 world_{1};
  mutable bool worldDirty_ = true;
  std::uint64_t version_ = 1;
  TransformWatcher* watcher_ = nullptr;
};

}  // namespace platform
