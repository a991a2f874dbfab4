// The result of work done off the main thread (an HTTP request, a service call). A routine awaits it
// and is resumed on the main thread, in the first frame after the work completed.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/time/routine.h"

namespace platform {

template <class T>
class AsyncOp {
 public:
  AsyncOp() : state_(std::make_shared<State>()) {}

  // Called once, from any thread.
  void Complete(T value) const {
    std::lock_guard lock(state_->mutex);
    if (!state_->value) state_->value = std::move(value);
  }
  bool IsDone() const {
    std::lock_guard lock(state_->mutex);
    return state_->value.has_value();
  }
  // Only once IsDone().
  T Take() const {
    std::lock_guard lock(state_->mutex);
    return std::move(*state_->value);
  }

  bool await_ready() const { return IsDone(); }
  void await_suspend(Routine::Handle h) const {
    auto state = state_;
    h.promise().wait = {WaitKind::Predicate, 0, [state] {
                          std::lock_guard lock(state->mutex);
                          return state->value.has_value();
                        }, 0};
  }
  T await_resume() const { return Take(); }

 private:
  struct State {
    std::mutex mutex;
    std::optional<T> value;
  };
  std::shared_ptr<State> state_;
};

// Runs `work` on the platform's worker threads.
void RunOnWorker(std::function<void()> work);

template <class F>
auto RunAsync(F work) -> AsyncOp<decltype(work())> {
  AsyncOp<decltype(work())> op;
  RunOnWorker([op, work = std::move(work)]() mutable { op.Complete(work()); });
  return op;
}

}  // namespace platform
