// The picture's cost and quality, as the settings screen chooses them.
#pragma once

namespace platform {

enum class AntiAliasing { None, Fxaa, Smaa };
enum class ShadowQuality { Disable, HardOnly, All };

struct QualitySettings {
  // Mip levels skipped at the top of every texture: 0 full size, 1 half, 2 quarter, and so on.
  int masterTextureLimit = 0;
  ShadowQuality shadows = ShadowQuality::All;
  float shadowDistance = 40;
  // Multiplies the screen height a LOD group needs to stay drawn: above 1 keeps detail longer.
  float lodBias = 1;
  AntiAliasing antiAliasing = AntiAliasing::None;
  bool bloom = false;
  float bloomIntensity = 1;
  float bloomThreshold = 0.7f;
  bool colorAdjustments = false;
  float saturation = 0;  // -100..100, as the colour adjustment's slider
  float postExposure = 0;  // stops
  bool operator==(const QualitySettings&) const = default;
};

}  // namespace platform
