// Places the object's active children in a column or a row from its upper-left corner, each at
// its own size, and optionally fits the object's size to them: lists of rows made from templates.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

namespace platform {

class LayoutGroup : public Behaviour {
 public:
  enum class Axis { Vertical, Horizontal };

  Axis axis = Axis::Vertical;
  Vector4 padding{0, 0, 0, 0};  // left, right, top, bottom
  float spacing = 0;
  bool stretchChildren = false;  // children fill the other axis
  bool fitContent = false;       // the object's length along the axis follows its children

  // Run by the UI system before pointers are routed and before drawing, and by
  // Canvas::ForceUpdateCanvases.
  void ApplyLayout();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace platform
