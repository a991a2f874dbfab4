// A light. The scene's sun is one directional light; point lights add light within their range.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

namespace platform {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;

  LightType type = LightType::Directional;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;  // point lights only
  LightShadows shadows = LightShadows::None;
};

}  // namespace platform
