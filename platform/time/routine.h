// Timed routines: C++20 coroutines that a behaviour starts and owns, and the waits they can await.
//
//   platform::Routine Countdown() { co_await platform::WaitSeconds(15); StartWave(); }
//   StartCoroutine(Countdown());
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

// The kind decides both the phase a routine resumes in and which other WaitState field is read.
enum class WaitKind { None, Frame, PhysicsStep, EndOfFrame, Seconds, RealtimeSeconds, Predicate, Child };

// The awaiters fill this by position, so the field order is part of the contract. The deadline is
// an absolute time, not a remaining duration, and child 0 means no child.
struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;
  std::function<bool()> predicate;
  std::uint64_t child = 0;
};

// Move-only owner of a coroutine frame. Calling a routine function just creates the frame; its
// body runs once a scheduler resumes it.
class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // Suspending here keeps the body from running before the scheduler has an entry, an owner and
    // an id for it.
    std::suspend_always initial_suspend() noexcept { return {}; }
    // The frame must outlive the body: the scheduler asks done() after resuming and destroys the
    // frame itself.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Gives up ownership without destroying the frame; the caller must destroy it from then on.
  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it inside the caller's owner and resumes the caller once it ends.
  bool await_ready() const noexcept { return !handle_; }
  // False means the parent continues without suspending, either because no scheduler is current or
  // because the child has already ended.
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

struct WaitSeconds {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Counts on the unscaled clock, so it still elapses at a time scale of 0, when WaitSeconds stands
// still.
struct WaitRealtimeSeconds {
  explicit WaitRealtimeSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Carries no deadline or condition, so the next Frame pass that reaches the routine resumes it.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().wait = {WaitKind::Frame, 0, {}, 0}; }
  void await_resume() const noexcept {}
};

// Resumes in the PhysicsStep pass, so a frame that runs no physics step leaves it waiting.
struct NextPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().wait = {WaitKind::PhysicsStep, 0, {}, 0}; }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().wait = {WaitKind::EndOfFrame, 0, {}, 0}; }
  void await_resume() const noexcept {}
};

// Resumes in the first frame (after Update) in which the predicate holds; checked once per frame.
struct Until {
  explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  // A condition that already holds lets the routine go straight on, without losing a frame.
  bool await_ready() const { return predicate(); }
  // The wait takes its own copy of the predicate. Whatever the predicate captured by reference
  // must live as long as the wait.
  void await_suspend(Routine::Handle h) const { h.promise().wait = {WaitKind::Predicate, 0, predicate, 0}; }
  void await_resume() const noexcept {}
};

}  // namespace platform
