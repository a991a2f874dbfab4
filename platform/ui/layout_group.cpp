/*
 * Lines up a RectTransform's active children by rewriting their anchors and positions, and their
 * sizes where the settings ask for it. Enabling hands the group to the UI system and disabling
 * takes it back. Each ApplyLayout starts from the current children, resizes the group first when
 * fitting is on, then walks a cursor along the axis or lets PlaceGrid derive cells from indices.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "platform/object/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace platform {

void LayoutGroup::OnEnable() { GetWorld().GetSystem<UiSystem>().AddLayoutGroup(*this); }

void LayoutGroup::OnDisable() {
  if (UiSystem* ui = GetWorld().FindSystem<UiSystem>()) ui->RemoveLayoutGroup(*this);
}

void LayoutGroup::ApplyLayout() {
  RectTransform* self = GetComponent<RectTransform>();
  if (!self) return;
  std::vector<RectTransform*> children;
  for (Transform* child : transform().Children()) {
    GameObject& o = child->gameObject();
    if (!o.ActiveSelf()) continue;
    if (auto* r = o.GetComponent<RectTransform>()) children.push_back(r);
  }
  if (axis == Axis::Grid) {
    PlaceGrid(*self, children);
    return;
  }
  const bool vertical = axis == Axis::Vertical;
  const int along = vertical ? 1 : 0;
  const float leading = vertical ? padding.z : padding.x;
  const float trailing = vertical ? padding.w : padding.y;
  if (fitContent) {
    float total = leading + trailing;
    for (RectTransform* r : children) total += r->sizeDelta[along];
    if (children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
    // Adds the difference instead of assigning the total, because sizeDelta equals the size only
    // when the anchors coincide. A height of 10 that needs 118 adds 108.
    self->sizeDelta[along] += total - self->CanvasRect().Size()[along];
  }
  const Rect own = self->CanvasRect();
  float cursor = leading;
  for (RectTransform* r : children) {
    // Anchored at the upper-left corner, so positions do not depend on the group's size.
    r->anchorMin = {0, 1};
    r->anchorMax = {0, 1};
    if (stretchChildren) {
      if (vertical) r->sizeDelta.x = own.width - padding.x - padding.y;
      else r->sizeDelta.y = own.height - padding.z - padding.w;
    }
    Vector2 size = r->sizeDelta;
    Vector2 corner = vertical ? Vector2(padding.x, cursor) : Vector2(cursor, padding.z);
    // Corners are measured downwards while y points up, hence the minus. With corner.y 10, height
    // 20 and pivot.y 0.5, the pivot lands at -20.
    r->anchoredPosition = {corner.x + r->pivot.x * size.x, -(corner.y + (1 - r->pivot.y) * size.y)};
    cursor += size[along] + spacing;
  }
}

void LayoutGroup::PlaceGrid(RectTransform& self, const std::vector<RectTransform*>& children) {
  const Vector2 cell = glm::max(cellSize, Vector2(0, 0));
  int perRow = columns;
  if (perRow <= 0) {
    // One spacing is added because n cells have n - 1 gaps: 330 - 5 - 5 + 10 = 330, and 330 / 110
    // gives 3.
    float room = self.CanvasRect().width - padding.x - padding.y + spacing;
    perRow = cell.x + spacing > 0 ? static_cast<int>(std::floor(room / (cell.x + spacing))) : 1;
  }
  perRow = std::max(perRow, 1);
  // Rounds up, so 7 children at 3 per row take (7 + 2) / 3 = 3 rows.
  const int rows = (static_cast<int>(children.size()) + perRow - 1) / perRow;
  if (fitContent) {
    float total = padding.z + padding.w + rows * cell.y + std::max(rows - 1, 0) * spacing;
    self.sizeDelta.y += total - self.CanvasRect().height;
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    RectTransform& r = *children[i];
    const int column = static_cast<int>(i) % perRow;
    const int row = static_cast<int>(i) / perRow;
    r.anchorMin = {0, 1};
    r.anchorMax = {0, 1};
    r.sizeDelta = cell;
    Vector2 corner{padding.x + column * (cell.x + spacing), padding.z + row * (cell.y + spacing)};
    r.anchoredPosition = {corner.x + r.pivot.x * cell.x, -(corner.y + (1 - r.pivot.y) * cell.y)};
  }
}

}  // namespace platform
