/*
 * Keeps hooks in order of registration and runs them at the end of the frame. Remove only empties
 * a hook's call, and the next FrameEnd erases it together with those whose owner is gone.
 */
#include "platform/anim/animation_system.h"

#include "platform/object/behaviour.h"

namespace platform {

Subscription AnimationSystem::AfterAnimators(Behaviour& owner, std::function<void()> call) {
  hooks_.push_back({++lastId_, Ref<Behaviour>(owner), std::move(call)});
  return lastId_;
}

void AnimationSystem::Remove(Subscription id) {
  for (Hook& h : hooks_) {
    // Erasing here would shift the entries while FrameEnd is walking them by index.
    if (h.id == id) h.call = nullptr;
  }
}

void AnimationSystem::FrameEnd() {
  std::erase_if(hooks_, [](const Hook& h) { return !h.call || !h.owner; });
  // Hooks added by a hook wait for the next frame.
  const std::size_t count = hooks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* owner = hooks_[i].owner.Get();
    if (!owner || !hooks_[i].call || !owner->IsActiveAndEnabled()) continue;
    // The copy stays valid if the call removes its own hook or adds one that makes the vector
    // reallocate.
    std::function<void()> call = hooks_[i].call;
    call();
  }
}

}  // namespace platform
