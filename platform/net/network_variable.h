// A replicated value. The host writes it (or the owner, with owner write permission); every peer
// allowed to read it gets each frame's last value, and late joiners the current one.
//
//   NetworkVariable<float> lookPitch{this, 0.0f, NetworkVariableReadPermission::Everyone,
//                                    NetworkVariableWritePermission::Owner};
#pragma once

#include "platform/base/event.h"
#include "platform/net/net_codec.h"
#include "platform/net/network_variable_base.h"

namespace platform {

template <class T>
class NetworkVariable : public NetworkVariableBase {
 public:
  explicit NetworkVariable(NetworkBehaviour* owner, T initial = T{},
                           NetworkVariableReadPermission read = NetworkVariableReadPermission::Everyone,
                           NetworkVariableWritePermission write = NetworkVariableWritePermission::Server)
      : NetworkVariableBase(owner, read, write), value_(std::move(initial)) {}

  const T& Value() const { return value_; }
  void SetValue(T value) {
    T previous = std::exchange(value_, std::move(value));
    Changed();
    OnValueChanged.Invoke(previous, value_);
  }

  // previous value, current value
  Event<const T&, const T&> OnValueChanged;

  void WriteFull(ByteWriter& w) const override { NetCodec<T>::Encode(w, value_); }
  bool ReadFull(ByteReader& r) override {
    T value{};
    if (!NetCodec<T>::Decode(r, value) || !r.AtEnd()) return false;
    value_ = std::move(value);
    return true;
  }
  void WriteDelta(ByteWriter& w) const override { WriteFull(w); }
  bool ReadDelta(ByteReader& r) override {
    T value{};
    if (!NetCodec<T>::Decode(r, value) || !r.AtEnd()) return false;
    T previous = std::exchange(value_, std::move(value));
    OnValueChanged.Invoke(previous, value_);
    return true;
  }

 protected:
  void ClearChanges() override {}

 private:
  T value_;
};

}  // namespace platform
