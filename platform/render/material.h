// How a surface looks: colour, texture, transparency, emission, and named properties that
// shaders and game code share ("_Color", "_MainTex" and "_EmissionColor" are the built-in ones).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/base/math.h"
#include "platform/render/texture.h"

namespace platform {

class Material {
 public:
  explicit Material(std::string materialName = "Material") : name(std::move(materialName)) {}

  std::string name;
  Color color{1, 1, 1, 1};
  TexturePtr mainTexture;
  // Transparent materials are blended by their alpha and drawn after opaque ones, far to near.
  bool transparent = false;
  Color emission{0, 0, 0, 1};
  // The named float that slides the texture along `textureOffsetDirection`, in whole texture
  // sizes per unit: a track's "_Travel" scrolls its texture as the tank drives. Empty: it stays.
  std::string textureOffsetFloat;
  Vector2 textureOffsetDirection{0, 1};
  Vector2 TextureOffset() const;

  void SetFloat(const std::string& property, float value) { floats_[property] = value; }
  float GetFloat(const std::string& property, float fallback = 0) const;
  bool HasFloat(const std::string& property) const { return floats_.count(property) != 0; }
  void SetColor(const std::string& property, Color value);
  Color GetColor(const std::string& property) const;
  void SetTexture(const std::string& property, TexturePtr texture);
  TexturePtr GetTexture(const std::string& property) const;

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, TexturePtr> textures_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace platform
