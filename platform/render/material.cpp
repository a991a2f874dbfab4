/*
 * Stores and looks up a material's properties by name. The built-in names lead to the public
 * fields and other names to the maps, so shaders and game code see one value whichever way it was
 * set. TextureOffset derives its result from one of the named floats at each call.
 */
#include "platform/render/material.h"

#include <cmath>

namespace platform {

float Material::GetFloat(const std::string& property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

Vector2 Material::TextureOffset() const {
  if (textureOffsetFloat.empty()) return Vector2(0);
  const Vector2 offset = textureOffsetDirection * GetFloat(textureOffsetFloat);
  // Subtracting the floor of an infinite offset would give NaN, so a non-finite one counts as no
  // offset.
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return Vector2(0);
  // Only the fraction matters to a repeating texture, and a small number keeps the shader precise.
  return offset - glm::floor(offset);
}

void Material::SetColor(const std::string& property, Color value) {
  if (property == "_Color") {
    color = value;
  } else if (property == "_EmissionColor") {
    emission = value;
  } else {
    colors_[property] = value;
  }
}

Color Material::GetColor(const std::string& property) const {
  if (property == "_Color") return color;
  if (property == "_EmissionColor") return emission;
  auto it = colors_.find(property);
  return it == colors_.end() ? Color{0, 0, 0, 0} : it->second;
}

void Material::SetTexture(const std::string& property, TexturePtr texture) {
  if (property == "_MainTex") {
    mainTexture = std::move(texture);
  } else {
    textures_[property] = std::move(texture);
  }
}

TexturePtr Material::GetTexture(const std::string& property) const {
  if (property == "_MainTex") return mainTexture;
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : it->second;
}

}  // namespace platform
