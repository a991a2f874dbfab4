// The base of everything a Ref can name: game objects and their components. Each object has a
// generational handle that stops resolving the moment the object is deleted.
#pragma once

#include <cstdint>

namespace platform {

struct Handle {
  std::uint32_t index = 0;  // 0 names nothing
  std::uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Handle GetHandle() const { return handle_; }
  // A stable number for this object, unique for the process's lifetime.
  std::uint64_t InstanceId() const { return (std::uint64_t(handle_.generation) << 32) | handle_.index; }

  static Object* Resolve(Handle handle);

 private:
  Handle handle_;
};

}  // namespace platform
