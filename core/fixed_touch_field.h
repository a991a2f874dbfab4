// The look pad the other thumb drags to turn the camera. It holds one finger at a time, never the
// stick's, and publishes that finger's drag of each frame.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/input/touch.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/text.h"

class FixedTouchField : public platform::Behaviour,
                        public platform::PointerDownHandler,
                        public platform::PointerUpHandler {
 public:
  // Pixels the look finger moved since the previous frame; (0, 0) while the pad is free.
  static inline platform::PeerLocal<platform::Vector2> TouchDist{platform::Vector2(0, 0)};
  platform::Vector2 PointerOld{0, 0};
  // The finger that holds the pad; -1 when none.
  static inline platform::PeerLocal<int> PointerId{-1};
  bool Pressed = false;
  // Copies of the two fingers' ids, refreshed every frame, for looking at in a running scene.
  int jstickPointer = 0;
  int cameraPointer = 0;
  // Authored markers for looking at fingers in a running scene; nothing reads them.
  std::vector<platform::Ref<platform::Transform>> debugPointer;
  platform::Ref<platform::Text> DebugText;

  void OnPointerDown(const platform::PointerEventData& eventData) override;
  void OnPointerUp(const platform::PointerEventData& eventData) override;
  // Lets go of the pad when `fingerId` holds it; other fingers' releases are ignored.
  void ReleaseFinger(int fingerId);
  void Update() override;

 private:
  void ShowDebugText(int touchCount);
  void FollowFinger(const std::vector<platform::Touch>& touches);
};
