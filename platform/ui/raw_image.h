// A texture drawn with a chosen part of it, such as a render target or a generated picture.
#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace platform {

class RawImage : public Graphic {
 public:
  std::string texture;
  Vector4 uvRect{0, 0, 1, 1};  // x, y, width, height in texture coordinates
};

}  // namespace platform
