// Finding the object that takes a kind of pointer event, and delivering it to that object.
#pragma once

#include <vector>

#include "platform/object/game_object.h"

namespace platform {

// Components take events while they exist and, for behaviours, while they are live.
inline bool TakesEvents(Component& c) {
  if (c.IsBeingDestroyed()) return false;
  auto* behaviour = dynamic_cast<Behaviour*>(&c);
  return !behaviour || behaviour->IsActiveAndEnabled();
}

template <class H>
bool HasHandler(const GameObject& object) {
  for (const auto& c : object.Components()) {
    if (dynamic_cast<H*>(c.get()) && TakesEvents(*c)) return true;
  }
  return false;
}

// The first object from `start` up through its parents that takes H, or none.
template <class H>
GameObject* FindHandlerObject(GameObject* start) {
  for (Transform* t = start ? &start->transform() : nullptr; t; t = t->Parent()) {
    if (HasHandler<H>(t->gameObject())) return &t->gameObject();
  }
  return nullptr;
}

// Calls `deliver` on every component of `target` that takes H; false when there were none.
template <class H, class F>
bool SendTo(GameObject* target, F deliver) {
  if (!target) return false;
  std::vector<Ref<Component>> receivers;
  for (const auto& c : target->Components()) {
    if (dynamic_cast<H*>(c.get())) receivers.emplace_back(c.get());
  }
  bool sent = false;
  for (const Ref<Component>& r : receivers) {
    // A handler may destroy or disable the others.
    Component* c = r.Get();
    if (!c || !TakesEvents(*c)) continue;
    deliver(*dynamic_cast<H*>(c));
    sent = true;
  }
  return sent;
}

}  // namespace platform
