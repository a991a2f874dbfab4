// An off-mesh connection between two points of the object's frame, along its centre line, with end
// radius half its width. Agents cross it in a straight line.
#pragma once

#include "platform/base/math.h"
#include "platform/nav/nav_mesh_process.h"
#include "platform/object/behaviour.h"

namespace platform {

class NavLink : public Behaviour {
 public:
  Vector3 StartPoint{0, 0, -1};
  Vector3 EndPoint{0, 0, 1};
  float Width = 1;
  float CostModifier = 1;  // multiplies the length in path costs
  bool Bidirectional = true;

  // Applies changed points, width, cost or direction (and a move of the object).
  void UpdateLink();
  // The connection in world space, without its area.
  NavLinkData WorldLink() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace platform
