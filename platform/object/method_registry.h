// Methods of components callable by name, for wiring written in content: a button's click calls,
// an animation state's events, a toggle's or a slider's value-changed calls. Each method is
// registered once, like a component's fields:
//
//   MethodRegistry::Instance().Add("OnReloadFinished", &WeaponRig::OnReloadFinished);
//   MethodRegistry::Instance().Add("SetVolume", &Mixer::SetVolume);  // void SetVolume(float)
//
// A call may carry a value (a toggle's bool, a slider's float): a method of that one argument type
// takes it, a method without arguments ignores it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/object/game_object.h"

namespace platform {

class MethodRegistry {
 public:
  static MethodRegistry& Instance() {
    static MethodRegistry registry;
    return registry;
  }

  // What a call carries: nothing, or a widget's new value.
  using Argument = std::variant<std::monostate, bool, float>;

  template <class T>
  void Add(const std::string& name, void (T::*method)()) {
    static_assert(std::is_base_of_v<Component, T>);
    auto caller = [method](Component& c, const Argument&) {
      T* target = dynamic_cast<T*>(&c);
      if (target) (target->*method)();
      return target != nullptr;
    };
    callers_[name].emplace_back(typeid(T), caller);
  }
  template <class T, class A>
  void Add(const std::string& name, void (T::*method)(A)) {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(std::is_same_v<A, bool> || std::is_same_v<A, float>, "a call carries a bool or a float");
    auto caller = [method](Component& c, const Argument& value) {
      T* target = dynamic_cast<T*>(&c);
      const A* argument = std::get_if<A>(&value);
      if (target && argument) (target->*method)(*argument);
      return target && argument;
    };
    callers_[name].emplace_back(typeid(T), caller);
  }

  // Whether T has a method registered under this name.
  template <class T>
  bool Has(std::string_view name) const {
    auto it = callers_.find(std::string(name));
    if (it == callers_.end()) return false;
    for (const auto& entry : it->second) {
      if (entry.first == typeid(T)) return true;
    }
    return false;
  }

  // Calls the named method on every component of the object that has it, as content wiring
  // expects whatever the component's enabled flag; returns how many were called.
  int Invoke(GameObject& target, std::string_view name, const Argument& value = {}) const {
    auto it = callers_.find(std::string(name));
    if (it == callers_.end()) return 0;
    int called = 0;
    // A method may add components; walk a snapshot.
    std::vector<Component*> components;
    for (const auto& c : target.Components()) components.push_back(c.get());
    for (Component* c : components) {
      if (c->IsBeingDestroyed()) continue;
      for (const auto& entry : it->second) called += entry.second(*c, value) ? 1 : 0;
    }
    return called;
  }

 private:
  std::unordered_map<std::string, std::vector<std::pair<std::type_index, std::function<bool(Component&, const Argument&)>>>>
      callers_;
};

}  // namespace platform
