// An object of a scene: a name, one tag, one layer, an active flag, a transform and components.
// Created through the world (CreateGameObject, Instantiate), destroyed through Destroy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/object.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

namespace platform {

class World;

using SceneId = int;

class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // The resource path of the template this object was built from (its root, or an entry that names
  // a template); empty for objects made in code. Copies keep it.
  const std::string& TemplatePath() const { return templatePath_; }
  void SetTemplatePath(std::string path) { templatePath_ = std::move(path); }
  int Layer() const { return layer_; }
  // Tells the transform's watcher.
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& GetWorld() const { return *world_; }
  SceneId Scene() const { return scene_; }
  // Its index among its siblings (or among its scene's roots) as its scene file lists them; -1 for an
  // object made in play. Unlike its live place, it does not move when an earlier sibling is removed.
  int ScenePlace() const { return scenePlace_; }
  void SetScenePlace(int place) { scenePlace_ = place; }
  bool IsBeingDestroyed() const { return destroying_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }
  // Adds a component by the name it is registered under; none when the name is unknown.
  Component* AddComponent(std::string_view typeName);
  void RemoveComponent(Component& component);  // deferred like Destroy

  // The first live component of type T or derived from it. Answers are remembered per type until
  // a component is added or removed, so hot paths asking every frame pay no failed casts.
  template <class T>
  T* GetComponent() const {
    if constexpr (std::is_same_v<T, Transform>) {
      return const_cast<Transform*>(&transform_);
    } else {
      const void* key = &kLookupKey<T>;
      for (const Lookup& l : lookups_) {
        if (l.key == key && (!l.component || !l.component->destroying_)) return static_cast<T*>(l.found);
      }
      T* found = nullptr;
      const Component* component = nullptr;
      for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) {
          found = t;
          component = c.get();
          break;
        }
      }
      Remember(Lookup{key, found, component});
      return found;
    }
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) found.push_back(t);
    }
    return found;
  }
  template <class T>
  bool TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
  }
  // Searches this object, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children()) {
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found;
  }
  // Searches this object, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent()) {
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  GameObject(World& world, std::string name);

  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* t : GetComponents<T>()) found.push_back(t);
    for (Transform* child : transform_.Children()) child->gameObject().CollectInChildren(found, includeInactive);
  }

  // One remembered answer of GetComponent.
  struct Lookup {
    const void* key;
    void* found;
    const Component* component;
  };
  template <class T>
  static constexpr char kLookupKey = 0;  // its address names the type
  void Remember(const Lookup& lookup) const;
  void ForgetLookups() { lookups_.clear(); }

  void Attach(std::unique_ptr<Component> component);
  // Applies a change of the inherited active flag to this object and its descendants.
  void RefreshActive(bool parentActive);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::string templatePath_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  SceneId scene_ = 0;
  int scenePlace_ = -1;
  std::size_t worldIndex_ = 0;  // place in the world's object list
  // Declared before the components, so it outlives them.
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::vector<Lookup> lookups_;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return owner_->GetComponentsInChildren<T>(includeInactive);
}

// The object of the child at `index`, or none when there is no such child.
inline GameObject* ChildObject(const Transform& parent, int index) {
  Transform* child = parent.GetChild(index);
  return child ? &child->gameObject() : nullptr;
}

// Shows or hides an object that may be gone: a reference that reads as none is skipped.
inline void SetActive(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace platform
