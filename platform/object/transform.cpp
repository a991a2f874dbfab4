/*
 * Stores local position, rotation and scale and derives world values by going up the parent chain.
 * World setters convert into the parent's frame and end in a local setter, which calls MarkMoved
 * to dirty the cached matrices of the whole subtree; the next LocalToWorldMatrix call rebuilds
 * one, asking the parent first. The hierarchy methods keep parent_ and the parent's children_ list
 * in step, so both must change together.
 */
#include "platform/object/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/object/game_object.h"

namespace platform {
namespace {
// One counter serves all transforms. The first value handed out is 2, above the 1 each transform
// starts with, so any move shows as a changed version.
std::uint64_t NextVersion() {
  static std::uint64_t counter = 1;
  return ++counter;
}
}  // namespace

void Transform::MarkMoved() {
  worldDirty_ = true;
  version_ = NextVersion();
  // The watcher runs before the children are marked, so during the call descendants may still
  // return their old cached matrices.
  if (watcher_) watcher_->TransformChanged(*this);
  for (Transform* child : children_) child->MarkMoved();
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkMoved();
}

void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = glm::normalize(q);
  MarkMoved();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkMoved();
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
  // Checking only this flag is enough because MarkMoved dirties descendants along with a moved
  // parent. The product applies scale first, then rotation, then translation.
  if (worldDirty_) {
    Matrix4x4 local = glm::translate(Matrix4x4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(Matrix4x4(1), localScale_);
    world_ = parent_ ? parent_->LocalToWorldMatrix() * local : local;
    worldDirty_ = false;
  }
  return world_;
}

Matrix4x4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::Position() const { return Vector3(LocalToWorldMatrix()[3]); }

Quaternion Transform::Rotation() const {
  Quaternion q = localRotation_;
  // Composing the quaternions directly keeps scale out of the result, which pulling a rotation
  // from the matrix would not.
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return glm::normalize(q);
}

Vector3 Transform::LossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? Vector3(parent_->WorldToLocalMatrix() * Vector4(p, 1)) : p);
}

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetRotation(q);
  SetPosition(p);
}

Vector3 Transform::TransformPoint(Vector3 p) const { return Vector3(LocalToWorldMatrix() * Vector4(p, 1)); }
Vector3 Transform::InverseTransformPoint(Vector3 p) const { return Vector3(WorldToLocalMatrix() * Vector4(p, 1)); }
Vector3 Transform::TransformVector(Vector3 v) const { return Vector3(LocalToWorldMatrix() * Vector4(v, 0)); }
Vector3 Transform::InverseTransformVector(Vector3 v) const { return Vector3(WorldToLocalMatrix() * Vector4(v, 0)); }

void Transform::Translate(Vector3 offset, Space space) {
  SetPosition(Position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
  Quaternion delta = Euler(eulerDegrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    SetLocalRotation(localRotation_ * delta);
  } else {
    SetRotation(delta * Rotation());
  }
}

void Transform::Rotate(Vector3 axisDirection, float degrees, Space space) {
  Vector3 worldAxis = space == Space::Self ? TransformDirection(axisDirection) : axisDirection;
  SetRotation(AngleAxis(degrees, worldAxis) * Rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axisDirection, float degrees) {
  Quaternion q = AngleAxis(degrees, axisDirection);
  // Rotates the offset from the point: a half turn about up around (1, 0, 0) takes (3, 0, 0) to
  // (-1, 0, 0).
  SetPositionAndRotation(point + q * (Position() - point), q * Rotation());
}

void Transform::LookAt(Vector3 target, Vector3 up) {
  Vector3 dir = target - Position();
  // A target closer than about 1e-6 gives no usable direction, so the rotation stays as it is.
  if (SqrMagnitude(dir) > 1e-12f) SetRotation(LookRotation(dir, up));
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A transform cannot become the child of its own descendant.
  if (parent && (parent == this || parent->IsChildOf(*this))) return;
  // The world pose must be read before detaching, while the old parent chain still defines it.
  Vector3 position = Position();
  Quaternion rotation = Rotation();
  Vector3 scale = LossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    // Divides per axis: world scale 2 under a parent scale of 4 becomes local 0.5. A zero parent
    // axis keeps the world value to avoid dividing by zero.
    Vector3 parentScale = parent_ ? parent_->LossyScale() : Vector3(1);
    localScale_ = Vector3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                          parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                          parentScale.z != 0 ? scale.z / parentScale.z : scale.z);
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * rotation) : rotation;
    worldDirty_ = true;
    localPosition_ = parent_ ? Vector3(parent_->WorldToLocalMatrix() * Vector4(position, 1)) : position;
  }
  MarkMoved();
  GameObject& self = gameObject();
  if (parent_) self.scene_ = parent_->gameObject().scene_;
  // A root is treated as if it had an active parent, so its own active flag decides.
  self.RefreshActive(parent_ ? parent_->gameObject().ActiveInHierarchy() : true);
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < ChildCount() ? children_[static_cast<std::size_t>(index)] : nullptr;
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  // The index counts the siblings left after removal: moving A to 2 in [A, B, C] gives [B, C, A].
  // Clamping also lets SetAsLastSibling pass the full child count.
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->ChildCount());
}

// An empty path returns this transform, and empty or "." parts are skipped, so "a//b" equals
// "a/b". The first child with a matching name is taken without backtracking: if it lacks the next
// part, a later namesake is not tried.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    for (const Transform* c : t->children_) {
      if (c->gameObject().Name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

}  // namespace platform
