// Multicast callbacks: subscribe, unsubscribe, invoke in subscription order. A handler may
// unsubscribe itself or others while the event runs; removed handlers are not called afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

using Subscription = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Subscription Subscribe(Handler handler) {
    handlers_.push_back({++lastId_, std::move(handler)});
    return lastId_;
  }

  void Unsubscribe(Subscription id) {
    for (auto& entry : handlers_) {
      if (entry.id == id) entry.handler = nullptr;
    }
    if (depth_ == 0) Compact();
  }

  void Invoke(Args... args) {
    ++depth_;
    // Handlers added while invoking wait for the next invocation.
    const std::size_t count = handlers_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (handlers_[i].handler) {
        Handler h = handlers_[i].handler;
        h(args...);
      }
    }
    if (--depth_ == 0) Compact();
  }

  void Clear() {
    for (auto& entry : handlers_) entry.handler = nullptr;
    if (depth_ == 0) Compact();
  }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& entry : handlers_) n += entry.handler ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    Subscription id;
    Handler handler;
  };

  void Compact() {
    std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
  }

  std::vector<Entry> handlers_;
  Subscription lastId_ = 0;
  int depth_ = 0;
};

}  // namespace platform
