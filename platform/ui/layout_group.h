// Places the object's active children from its upper-left corner: in a column or a row, each at
// its own size, or in a grid of equal cells filled row by row. Optionally fits the object's length
// (its height for a grid) to them: lists of rows made from templates.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

namespace platform {

class RectTransform;

class LayoutGroup : public Behaviour {
 public:
  enum class Axis { Vertical, Horizontal, Grid };

  Axis axis = Axis::Vertical;
  Vector4 padding{0, 0, 0, 0};  // left, right, top, bottom
  float spacing = 0;
  bool stretchChildren = false;  // children fill the other axis
  bool fitContent = false;       // the object's length along the axis follows its children
  Vector2 cellSize{100, 100};    // for a grid
  int columns = 0;               // for a grid; 0 fits as many as the width holds

  // Run by the UI system before pointers are routed and before drawing, and by
  // Canvas::ForceUpdateCanvases.
  void ApplyLayout();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlaceGrid(RectTransform& self, const std::vector<RectTransform*>& children);
};

}  // namespace platform
