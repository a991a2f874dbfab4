// A platform service that lives in one world (physics, rendering, input, networking, navigation)
// and takes part in the world's frame at fixed points.
#pragma once

namespace platform {

class World;

class WorldSystem {
 public:
  explicit WorldSystem(World& world) : world_(world) {}
  virtual ~WorldSystem() = default;
  WorldSystem(const WorldSystem&) = delete;
  WorldSystem& operator=(const WorldSystem&) = delete;

  // Lower runs first in every phase.
  virtual int Order() const { return 0; }
  // Before any physics step or Update of the frame: input, pointer events, network receive.
  virtual void FrameBegin() {}
  // After every FixedUpdate of one physics step: simulate, then deliver contacts.
  virtual void PhysicsStep(float) {}
  // After LateUpdate: network send.
  virtual void FrameEnd() {}
  virtual void Render() {}
  // The active scene is about to be emptied.
  virtual void SceneUnloading() {}

 protected:
  World& world() const { return world_; }

 private:
  World& world_;
};

}  // namespace platform
