// The on-screen stick one thumb drags to move the player. It publishes its input vector for the
// player and the vehicles to poll, and the finger that holds it so the look pad leaves that finger alone.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };

class Joystick : public platform::Behaviour,
                 public platform::PointerDownHandler,
                 public platform::DragHandler,
                 public platform::PointerUpHandler {
 public:
  static inline platform::PeerLocal<platform::Ref<Joystick>> instance;
  float handleRange = 1;  // in units of the base's radius
  float deadZone = 0;
  AxisOptions axisOptions = AxisOptions::Both;
  bool snapX = false;
  bool snapY = false;
  platform::Ref<platform::RectTransform> background;
  platform::Ref<platform::RectTransform> handle;
  platform::Ref<platform::RectTransform> baseRect;
  platform::Ref<platform::Canvas> canvas;
  platform::Vector2 input{0, 0};
  // The finger that holds the stick; -1 when none.
  static inline platform::PeerLocal<int> JoystickPointerId{-1};

  float Horizontal() const;
  float Vertical() const;
  platform::Vector2 Direction() const { return {Horizontal(), Vertical()}; }
  void SetHandleRange(float value);
  void SetDeadZone(float value);

  void Awake() override;
  void Start() override;
  void OnPointerDown(const platform::PointerEventData& eventData) override;
  void OnDrag(const platform::PointerEventData& eventData) override;
  void OnPointerUp(const platform::PointerEventData& eventData) override;

 protected:
  // Shapes `input` from its length and direction; derived sticks may use the base's radius too.
  virtual void HandleInput(float magnitude, platform::Vector2 normalised, platform::Vector2 radius);
  // The anchored position that puts the background's pivot on a screen point, for sticks whose base
  // moves to where the finger lands; (0, 0) without a rectangle or a background.
  platform::Vector2 ScreenPointToAnchoredPosition(platform::Vector2 screenPosition) const;

 private:
  float SnapFloat(float value, AxisOptions snapAxis) const;
};
