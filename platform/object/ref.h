// A handle to an object or component that reads as none once its target is destroyed.
// Hold a Ref across frames; a raw pointer lives no longer than the function that obtained it.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>

#include "platform/object/object.h"

namespace platform {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->GetHandle() : Handle{}) {}
  Ref(T& target) : handle_(static_cast<const Object&>(target).GetHandle()) {}
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : handle_(other.GetHandle()) {}

  T* Get() const {
    Object* o = Object::Resolve(handle_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return handle_ == other.handle_ || (!*this && !other); }
  bool operator==(std::nullptr_t) const { return !*this; }
  bool operator==(const T* other) const { return Get() == other; }

  // The target as another type of the same object hierarchy, or none.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

  Handle GetHandle() const { return handle_; }
  // Forgets the target even if it still exists.
  void Reset() { handle_ = {}; }

 private:
  Handle handle_;
};

}  // namespace platform

template <class T>
struct std::hash<platform::Ref<T>> {
  std::size_t operator()(const platform::Ref<T>& r) const noexcept {
    return std::hash<std::uint64_t>()((std::uint64_t(r.GetHandle().generation) << 32) | r.GetHandle().index);
  }
};
