// Runs one peer's routines: resumes each at the moment its wait names, and stops a routine
// with its owner. Owned by the world; game code starts routines through its behaviours.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/time/clock.h"
#include "platform/time/routine.h"

namespace platform {

using RoutineId = std::uint64_t;

enum class RoutinePhase { PhysicsStep, Frame, EndOfFrame };

class RoutineScheduler {
 public:
  using OwnerKey = std::uint64_t;

  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine up to its first wait; returns 0 when it ended there already.
  RoutineId Start(OwnerKey owner, Routine routine);
  void Stop(RoutineId id);
  void StopOwner(OwnerKey owner);
  void StopAll();
  bool IsRunning(RoutineId id) const;
  std::size_t Count() const;

  void Resume(RoutinePhase phase);

  // The scheduler of the world being stepped, for routines that start child routines.
  static RoutineScheduler* Current();
  static void SetCurrent(RoutineScheduler* scheduler);
  // The owner of the routine running now on this scheduler.
  OwnerKey RunningOwner() const { return runningOwner_; }

 private:
  struct Entry {
    RoutineId id;
    OwnerKey owner;
    Routine::Handle handle;
    bool finished = false;
  };

  bool Ready(const Entry& entry, RoutinePhase phase) const;
  // Resumes one entry; marks it finished when the coroutine ran to its end.
  void Run(std::size_t index);
  void Compact();

  const Clock& clock_;
  std::vector<Entry> entries_;
  RoutineId lastId_ = 0;
  OwnerKey runningOwner_ = 0;
  int depth_ = 0;
};

}  // namespace platform
