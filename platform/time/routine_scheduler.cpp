/*
 * Keeps a list of suspended coroutines and resumes those whose recorded wait is met in the given
 * phase. Starting a routine runs it at once, possibly nested inside another, so the current
 * scheduler and owner are saved and restored around each run. Stopping just marks an entry;
 * Compact frees marked frames once no routine is running.
 */
#include "platform/time/routine_scheduler.h"

#include <algorithm>

namespace platform {
namespace {
thread_local RoutineScheduler* current = nullptr;
}

RoutineScheduler* RoutineScheduler::Current() { return current; }
void RoutineScheduler::SetCurrent(RoutineScheduler* scheduler) { current = scheduler; }

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_) e.handle.destroy();
}

RoutineId RoutineScheduler::Start(OwnerKey owner, Routine routine) {
  Routine::Handle handle = routine.Release();
  // Ids are counted from 1, which leaves 0 free to mean an empty or already ended routine.
  if (!handle) return 0;
  entries_.push_back({++lastId_, owner, handle});
  // Copied before running, because a nested Start advances lastId_.
  const RoutineId id = lastId_;
  Run(entries_.size() - 1);
  return IsRunning(id) ? id : 0;
}

// A routine may stop itself: its frame is still executing, so the mark takes effect at once for
// IsRunning while the frame is freed later.
void RoutineScheduler::Stop(RoutineId id) {
  for (Entry& e : entries_) {
    if (e.id == id) e.finished = true;
  }
  Compact();
}

void RoutineScheduler::StopOwner(OwnerKey owner) {
  for (Entry& e : entries_) {
    if (e.owner == owner) e.finished = true;
  }
  Compact();
}

void RoutineScheduler::StopAll() {
  for (Entry& e : entries_) e.finished = true;
  Compact();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id && !e.finished; });
}

std::size_t RoutineScheduler::Count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.finished; }));
}

bool RoutineScheduler::Ready(const Entry& entry, RoutinePhase phase) const {
  const WaitState& wait = entry.handle.promise().wait;
  switch (wait.kind) {
    case WaitKind::PhysicsStep: return phase == RoutinePhase::PhysicsStep;
    case WaitKind::EndOfFrame: return phase == RoutinePhase::EndOfFrame;
    case WaitKind::Frame: return phase == RoutinePhase::Frame;
    // With a deadline of 25, frames at 24.99 and 25.01 resume the routine in the second one.
    case WaitKind::Seconds: return phase == RoutinePhase::Frame && clock_.time >= wait.until;
    case WaitKind::RealtimeSeconds: return phase == RoutinePhase::Frame && clock_.realtime >= wait.until;
    case WaitKind::Predicate: return phase == RoutinePhase::Frame && wait.predicate();
    // A child's entry comes after its parent's, so a child that ends during a Frame pass resumes
    // the parent in the next one.
    case WaitKind::Child: return phase == RoutinePhase::Frame && !IsRunning(wait.child);
    case WaitKind::None: return phase == RoutinePhase::Frame;
  }
  return false;
}

void RoutineScheduler::Run(std::size_t index) {
  // The handle and id are copied, since an index or reference into entries_ may not survive the
  // resume.
  Routine::Handle handle = entries_[index].handle;
  const RoutineId id = entries_[index].id;
  const OwnerKey previousOwner = runningOwner_;
  runningOwner_ = entries_[index].owner;
  RoutineScheduler* previous = current;
  current = this;
  ++depth_;
  // Cleared before resuming, so the wait recorded by the next co_await is kept. Suspending without
  // recording one leaves None, which resumes in the next Frame pass.
  handle.promise().wait = {};
  handle.resume();
  --depth_;
  current = previous;
  runningOwner_ = previousOwner;
  if (handle.done()) {
    // The vector may have grown while the routine ran; find the entry again by id.
    for (Entry& e : entries_) {
      if (e.id == id) e.finished = true;
    }
  }
}

void RoutineScheduler::Resume(RoutinePhase phase) {
  // Routines started while resuming have already run to their first wait.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
    if (!entries_[i].finished && Ready(entries_[i], phase)) Run(i);
  }
  Compact();
}

void RoutineScheduler::Compact() {
  // A frame that is running, or is below another on the call stack, must not be destroyed. The
  // marks stay for a later call.
  if (depth_ > 0) return;
  // Destroying a frame can run destructors that stop other routines; take the finished ones out first.
  std::vector<Routine::Handle> dead;
  std::erase_if(entries_, [&](const Entry& e) {
    if (e.finished) dead.push_back(e.handle);
    return e.finished;
  });
  // Raised so that a Stop called from a frame's destructor marks entries without starting a second
  // compaction.
  ++depth_;
  for (Routine::Handle h : dead) h.destroy();
  --depth_;
}

}  // namespace platform
