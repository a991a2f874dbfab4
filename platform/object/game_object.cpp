/*
 * Sets up scene objects, attaches components and carries active-flag changes down the hierarchy. A
 * new behaviour and a switched-on object both go through World::Wake, while switching off stops
 * coroutines, unregisters live behaviours and calls OnDisable. While the world's building_ count
 * is above zero, flags still change, but no behaviour is woken or disabled here.
 */
#include "platform/object/game_object.h"

#include "platform/base/log.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"

namespace platform {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
  transform_.owner_ = this;
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  layer_ = layer < 0 || layer > 31 ? 0 : layer;
  if (TransformWatcher* watcher = transform_.Watcher()) watcher->TransformChanged(transform_);
}

void GameObject::Remember(const Lookup& lookup) const {
  for (Lookup& l : lookups_) {
    // Overwriting the entry with the same key keeps one answer per type, so outdated ones do not
    // pile up.
    if (l.key == lookup.key) {
      l = lookup;
      return;
    }
  }
  lookups_.push_back(lookup);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  // A remembered "none" would otherwise hide the new component from GetComponent.
  ForgetLookups();
  component->owner_ = this;
  Component& c = *component;
  components_.push_back(std::move(component));
  if (auto* b = dynamic_cast<Behaviour*>(&c); b && !world_->tearingDown_ && world_->building_ == 0) world_->Wake(*b);
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
  if (!info) {
    Log::Error("No component type named \"" + std::string(typeName) + "\"", name_);
    return nullptr;
  }
  std::unique_ptr<Component> c = info->create();
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

void GameObject::RemoveComponent(Component& component) { world_->Destroy(component); }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* parent = transform_.Parent();
  RefreshActive(parent ? parent->gameObject().ActiveInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // Under an inactive parent, SetActive(true) gives false && true, still false, so nothing below
  // needs telling.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (world_->building_ > 0) {
    for (Transform* child : transform_.Children()) child->gameObject().RefreshActive(now);
    return;
  }
  // Components may add or remove others while being told; walk a snapshot by handle.
  std::vector<Ref<Behaviour>> behaviours;
  for (const auto& c : components_) {
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
  }
  for (const Ref<Behaviour>& ref : behaviours) {
    Behaviour* b = ref.Get();
    // An earlier callback may have flipped the flag again; that nested call has handled the rest,
    // so this pass skips them.
    if (!b || b->IsBeingDestroyed() || activeInHierarchy_ != now) continue;
    if (now) {
      world_->Wake(*b);
    } else {
      // Deactivating an object stops its routines, as the game expects of its engine.
      b->StopAllCoroutines();
      if (b->live_) {
        b->live_ = false;
        world_->Unregister(*b);
        b->OnDisable();
      }
    }
  }
  std::vector<Ref<Transform>> children(transform_.Children().begin(), transform_.Children().end());
  for (const Ref<Transform>& child : children) {
    // Passes the current flag, not the local one, since callbacks may have changed it; a child
    // moved to another parent is skipped.
    if (Transform* t = child.Get(); t && t->Parent() == &transform_) t->gameObject().RefreshActive(activeInHierarchy_);
  }
}

}  // namespace platform
