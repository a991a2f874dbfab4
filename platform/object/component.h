// A part of a game object. Transform is one; game behaviour derives from Behaviour.
#pragma once

#include <string>
#include <vector>

#include "platform/object/object.h"

namespace platform {

class GameObject;
class Transform;
class World;

class Component : public Object {
 public:
  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& GetWorld() const;
  const std::string& Name() const;
  // The name the component is registered under in content, or empty for unregistered types.
  const std::string& TypeName() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  bool IsBeingDestroyed() const { return destroying_; }

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  bool destroying_ = false;
};

}  // namespace platform
