/*
 * Awaiting turns into a record in the waiting coroutine's promise, which the scheduler later
 * checks. Time waits store an absolute deadline, while awaiting a routine starts it as a child
 * entry and stores its id. Ownership of a frame moves with the handle, so it is destroyed once.
 */
#include "platform/time/routine.h"

#include <exception>

#include "platform/base/log.h"
#include "platform/time/clock.h"
#include "platform/time/routine_scheduler.h"

namespace platform {

// Runs inside the coroutine's own catch handler, so the bare rethrow recovers the exception's
// type. Returning normally takes the routine to its final suspend, where it counts as done and
// resume() does not throw.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine stopped on an exception: ") + e.what());
  } catch (...) {
    Log::Error("A routine stopped on an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

// A routine handed to the scheduler has an empty handle by now, so this frees frames that were
// never started.
Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool Routine::await_suspend(Handle parent) {
  RoutineScheduler* scheduler = RoutineScheduler::Current();
  if (!scheduler) {
    Log::Error("A routine awaited another outside a running world; the inner routine was dropped");
    return false;
  }
  // Start runs the child to its first wait at once, under the same owner as the parent.
  RoutineId child = scheduler->Start(scheduler->RunningOwner(), std::move(*this));
  // Returning false resumes the parent immediately: a child that has already ended would leave
  // nothing to wait for.
  if (child == 0) return false;
  parent.promise().wait = {WaitKind::Child, 0, {}, child};
  return true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  // At game time 10, a wait of 15 stores 25. The current clock must be the one the scheduler
  // compares against.
  h.promise().wait = {WaitKind::Seconds, Time::GameTime() + seconds, {}, 0};
}

void WaitRealtimeSeconds::await_suspend(Routine::Handle h) const {
  h.promise().wait = {WaitKind::RealtimeSeconds, Time::RealtimeSinceStartup() + seconds, {}, 0};
}

}  // namespace platform
