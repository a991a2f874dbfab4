// A game static that is really one value per peer: it resolves against the world being stepped, so
// a host and several clients can run side by side in one process and each test starts clean.
//
//   static inline platform::PeerLocal<bool> RunningSingleplayer{false};
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

struct PeerSlotBase {
  virtual ~PeerSlotBase() = default;
};

template <class T>
struct PeerSlot : PeerSlotBase {
  explicit PeerSlot(const T& initial) : value(initial) {}
  T value;
};

std::size_t NextPeerLocalSlot();
// The current world's slot table, or a process-wide one when no world is current.
std::unique_ptr<PeerSlotBase>& PeerLocalStorage(std::size_t slot);

template <class T>
class PeerLocal {
 public:
  PeerLocal() : PeerLocal(T{}) {}
  explicit PeerLocal(T initial) : slot_(NextPeerLocalSlot()), initial_(std::move(initial)) {}
  PeerLocal(const PeerLocal&) = delete;
  PeerLocal& operator=(const PeerLocal&) = delete;

  T& Get() const {
    auto& storage = PeerLocalStorage(slot_);
    if (!storage) storage = std::make_unique<PeerSlot<T>>(initial_);
    return static_cast<PeerSlot<T>*>(storage.get())->value;
  }
  operator T&() const { return Get(); }
  // For handles and pointers this reaches the target, so `instance->Method()` reads naturally.
  decltype(auto) operator->() const {
    if constexpr (std::is_pointer_v<T>) {
      return Get();
    } else if constexpr (requires(T& t) { t.operator->(); }) {
      return Get().operator->();
    } else {
      return &Get();
    }
  }
  PeerLocal& operator=(T value) {
    Get() = std::move(value);
    return *this;
  }

 private:
  std::size_t slot_;
  T initial_;
};

}  // namespace platform
