// A component field that tells its owner whenever it is assigned, for systems that keep their own
// copy of a component's state and refresh only what changed (the physics keeps Bullet's). Reads
// and assignments look like those of a plain field; loading and copying an object tell the owner too.
//
//   class Collider : public Behaviour, FieldWatcher {
//    public:
//     Watched<bool> isTrigger{this, false};
//     void FieldChanged() override;  // marks the collider for the next sync
//   };
#pragma once

#include <utility>

#include "platform/object/field_codec.h"

namespace platform {

class FieldWatcher {
 public:
  virtual void FieldChanged() = 0;

 protected:
  ~FieldWatcher() = default;
};

template <class T>
class Watched {
 public:
  Watched(FieldWatcher* owner, T value) : owner_(owner), value_(std::move(value)) {}
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched& other) { return *this = other.value_; }
  Watched& operator=(const T& value) {
    value_ = value;
    owner_->FieldChanged();
    return *this;
  }

  operator const T&() const { return value_; }
  const T& Get() const { return value_; }

  friend bool operator==(const Watched& a, const T& b) { return a.value_ == b; }

 private:
  template <class, class>
  friend struct FieldCodec;

  FieldWatcher* owner_;
  T value_;
};

template <class T>
struct FieldCodec<Watched<T>> {
  static bool Read(Watched<T>& out, const nlohmann::json& value, LoadContext& context) {
    const bool ok = FieldCodec<T>::Read(out.value_, value, context);
    out.owner_->FieldChanged();
    return ok;
  }
  static void Copy(Watched<T>& out, const Watched<T>& in, CloneMap& map) {
    FieldCodec<T>::Copy(out.value_, in.value_, map);
    out.owner_->FieldChanged();
  }
};

}  // namespace platform
