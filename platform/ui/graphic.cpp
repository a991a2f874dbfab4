/*
 * Looks up the graphic's rectangle and multiplies colour by tint per channel, so alphas of 0.5 and
 * 0.5 draw at 0.25.
 */
#include "platform/ui/graphic.h"

#include "platform/object/game_object.h"
#include "platform/ui/rect_transform.h"

namespace platform {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Color Graphic::DrawColor() const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

}  // namespace platform
