// The point of the frame after every animator has advanced and posed its objects: each LateUpdate
// has run, nothing is drawn yet. Game code that overrides an animated pose (a spine pitched to the
// aim) registers here, since the order of LateUpdate calls among objects is not fixed.
#pragma once

#include <functional>
#include <vector>

#include "platform/base/event.h"
#include "platform/object/ref.h"
#include "platform/object/world_system.h"

namespace platform {

class Behaviour;

class AnimationSystem : public WorldSystem {
 public:
  explicit AnimationSystem(World& world) : WorldSystem(world) {}

  // Runs `call` every frame after the animators, while `owner` is active and enabled; dropped
  // once the owner is destroyed.
  Subscription AfterAnimators(Behaviour& owner, std::function<void()> call);
  void Remove(Subscription id);

  // First of the frame's end, before the network sends and the picture is drawn.
  int Order() const override { return -200; }
  void FrameEnd() override;

 private:
  struct Hook {
    Subscription id;
    Ref<Behaviour> owner;
    std::function<void()> call;
  };
  std::vector<Hook> hooks_;
  Subscription lastId_ = 0;
};

}  // namespace platform
