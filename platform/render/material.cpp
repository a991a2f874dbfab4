#include "platform/render/material.h"

namespace platform {

float Material::GetFloat(const std::string& property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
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
