// What a widget implements to receive pointer events. An event goes to the first object, from the
// one under the pointer up through its parents, that has a live component implementing it; enter
// and exit go to every object the pointer came into or left.
#pragma once

#include "platform/base/math.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"

namespace platform {

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;       // pixels from the screen's lower-left corner
  Vector2 delta{0};       // movement since the last frame, in pixels
  Vector2 pressPosition;  // where the pointer went down
  Vector2 scrollDelta{0};
  bool dragging = false;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& event) = 0;
};

class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& event) = 0;
};

class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& event) = 0;
};

// Implementing this makes an object a drag target.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEventData& event) = 0;
};

class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& event) = 0;
};

class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& event) = 0;
};

}  // namespace platform
