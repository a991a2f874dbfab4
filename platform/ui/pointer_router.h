// Turns each frame's pointers into widget events. Every pointer keeps its own state: the widget
// it pressed keeps receiving that pointer's events until it lifts, so two fingers on two widgets
// never take each other's events.
#pragma once

#include <functional>
#include <vector>

#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/pointer_source.h"

namespace platform {

class PointerRouter {
 public:
  // Pixels a pressed pointer moves before its drag begins; a small wobble of a tap is no drag.
  static constexpr float kDragThreshold = 10;

  using Raycast = std::function<GameObject*(Vector2 screen)>;
  using PressListener = std::function<void(GameObject* hit)>;
  PointerRouter(Raycast raycast, PressListener onPress);

  void Route(const std::vector<PointerSample>& pointers);
  // Releases every pointer without clicks, as when the UI stops taking input.
  void CancelAll();
  bool IsPointerOverWidget(int pointerId) const;

 private:
  struct State {
    int id = 0;
    Vector2 position{0};
    Vector2 pressPosition{0};
    bool down = false;
    bool dragging = false;
    bool eligibleForClick = false;
    Ref<GameObject> hovered;
    Ref<GameObject> press;  // receives up and click
    Ref<GameObject> drag;
  };

  State& StateFor(const PointerSample& sample);
  PointerEventData EventFor(const State& state, Vector2 delta = {0, 0}) const;
  void Hover(State& state, GameObject* hit);
  void Press(State& state, GameObject* hit);
  void Move(State& state, Vector2 delta);
  void Release(State& state, GameObject* hit, bool allowClick);

  Raycast raycast_;
  PressListener onPress_;
  std::vector<State> states_;
};

}  // namespace platform
