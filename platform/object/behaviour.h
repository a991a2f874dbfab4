// The base of game behaviour: an enabled flag and the lifecycle the world calls.
//
// Awake runs when the component exists on an active object; OnEnable each time it becomes active
// and enabled; Start once, before its first Update or FixedUpdate; OnDisable and OnDestroy mirror them.
#pragma once

#include "platform/object/component.h"
#include "platform/time/routine.h"
#include "platform/time/routine_scheduler.h"

namespace platform {

struct Collision;
class Collider;

class Behaviour : public Component {
 public:
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const { return live_; }

  // Its object's scene is being unloaded, or the world is going away (see World::IsSceneUnloading).
  bool IsSceneUnloading() const;

  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}

  // Physics delivers these after the simulation step, to every behaviour of the collider's object
  // and of its rigidbody's object.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

 private:
  friend class GameObject;
  friend class World;
  bool enabled_ = true;
  bool live_ = false;     // OnEnable has run and OnDisable has not
  bool awoken_ = false;
  bool started_ = false;
  bool queuedForStart_ = false;
  int updateSlot_ = -1;   // place in the world's update list while live
};

}  // namespace platform
