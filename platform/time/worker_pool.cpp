// A few worker threads for blocking I/O; results go back to the main thread through AsyncOp.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/time/async_op.h"

namespace platform {
namespace {

// A first-in, first-out queue served by a fixed set of threads. Jobs start in order but may finish
// out of order.
class WorkerPool {
 public:
  static constexpr int kThreads = 4;

  WorkerPool() {
    for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { Loop(); });
  }
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      // Set under the lock, so a worker between testing the condition and sleeping cannot miss the
      // wake-up.
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    wake_.notify_one();
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Woken with an empty queue means stopping. Jobs still queued are run first, so the
        // destructor waits for them.
        if (queue_.empty()) return;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs unlocked, so other workers can take jobs meanwhile. An exception escaping here would
      // terminate the process.
      work();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace

void RunOnWorker(std::function<void()> work) {
  // The threads start on first use and are joined during static destruction.
  static WorkerPool pool;
  pool.Post(std::move(work));
}

}  // namespace platform
