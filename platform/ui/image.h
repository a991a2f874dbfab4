// A sprite or a plain colour filling the rectangle; filled images show part of it, for bars and
// cooldowns.
#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace platform {

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  std::string sprite;  // a texture by name; empty draws the colour alone
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;  // 0..1, for filled images
};

}  // namespace platform
