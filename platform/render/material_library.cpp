/*
 * Turns JSON descriptions into materials and shares those found by name. Find looks in a
 * process-wide cache, then reads the content file and passes it to FromJson, which fills a new
 * material section by section. The readers share one LoadContext, which carries the place and text
 * of the first failure back to the caller's error string.
 */
#include "platform/render/material_library.h"

#include <map>

#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/field_codec.h"

namespace platform {
namespace {

// The transparent comparator std::less<> lets Find look up a string_view without building a string
// first.
std::map<std::string, MaterialPtr, std::less<>>& Cache() {
  static std::map<std::string, MaterialPtr, std::less<>> cache;
  return cache;
}

// Reads an object of named values and hands each one to the given Material setter. A missing
// section is fine; the first malformed value stops the reading, with the values before it already
// set.
template <class T>
bool ReadNamed(const nlohmann::json& json, const char* key, LoadContext& context, Material& m,
               void (Material::*set)(const std::string&, T)) {
  auto it = json.find(key);
  if (it == json.end()) return true;
  if (!it->is_object()) return context.Fail(std::string("\"") + key + "\" is not an object");
  for (const auto& [property, value] : it->items()) {
    T v{};
    // Set before the value is read, so that a failure can be placed at this property.
    context.where = property;
    if (!FieldCodec<T>::Read(v, value, context)) return false;
    (m.*set)(property, v);
  }
  // Cleared so that an error in a later section is not placed at the last property read here.
  context.where.clear();
  return true;
}

// "textures": {"Texture2D_AAF0C0E6": "textures/stone.png"}; a picture that cannot be read is
// logged and its slot left empty, as the main texture's is.
bool ReadTextures(const nlohmann::json& json, LoadContext& context, Material& m) {
  auto it = json.find("textures");
  if (it == json.end()) return true;
  if (!it->is_object()) return context.Fail("\"textures\" is not an object");
  for (const auto& [property, value] : it->items()) {
    if (!value.is_string()) return context.Fail("texture \"" + property + "\" is not a file path");
    // An unreadable picture does not fail the material; only a value that is not a string does.
    if (TexturePtr texture = Texture::LoadPng(value.get<std::string>())) m.SetTexture(property, std::move(texture));
  }
  return true;
}

// "textureOffset": {"float": "_Travel", "direction": [0, 1]}
bool ReadTextureOffset(const nlohmann::json& json, LoadContext& context, Material& m) {
  auto it = json.find("textureOffset");
  if (it == json.end()) return true;
  context.where = "textureOffset";
  if (!it->is_object()) return context.Fail("not an object");
  auto name = it->find("float");
  if (name == it->end() || !name->is_string() || name->get<std::string>().empty())
    return context.Fail("\"float\" names no float");
  m.textureOffsetFloat = name->get<std::string>();
  auto direction = it->find("direction");
  // The direction is optional: without it the material keeps its default of (0, 1).
  return direction == it->end() || FieldCodec<Vector2>::Read(m.textureOffsetDirection, *direction, context);
}

}  // namespace

// Only successes are cached, so a missing or malformed file is read again at the next call and can
// be corrected while the process runs.
MaterialPtr MaterialLibrary::Find(std::string_view name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const std::string file = "materials/" + std::string(name) + ".json";
  auto json = Content::ReadJson(file);
  if (!json) return nullptr;
  std::string error;
  MaterialPtr m = FromJson(std::string(name), *json, error);
  if (!m) {
    Log::Error(file + ": " + error);
    return nullptr;
  }
  cache.emplace(std::string(name), m);
  return m;
}

MaterialPtr MaterialLibrary::FromJson(std::string name, const nlohmann::json& json, std::string& error) {
  LoadContext context;
  auto m = std::make_shared<Material>(json.value("name", name));
  auto fail = [&] {
    error = context.error.empty() ? "a material is an object" : context.error;
    return nullptr;
  };
  if (!json.is_object()) return fail();
  // The codec is picked from the type of the output. An absent key counts as success and leaves
  // the output at its default.
  auto read = [&](const char* key, auto& out) {
    auto it = json.find(key);
    context.where = key;
    return it == json.end() || FieldCodec<std::decay_t<decltype(out)>>::Read(out, *it, context);
  };
  std::string texture;
  if (!read("color", m->color) || !read("emission", m->emission) || !read("transparent", m->transparent) ||
      !read("texture", texture))
    return fail();
  // These run after the plain keys, so "_Color" under "colors" replaces the value from "color".
  if (!ReadNamed<float>(json, "floats", context, *m, &Material::SetFloat) ||
      !ReadNamed<Color>(json, "colors", context, *m, &Material::SetColor) || !ReadTextures(json, context, *m) ||
      !ReadTextureOffset(json, context, *m))
    return fail();
  // Loaded last, once the rest has parsed. It replaces a "_MainTex" set under "textures", even
  // with nothing if this picture cannot be read.
  if (!texture.empty()) m->mainTexture = Texture::LoadPng(texture);
  return m;
}

// Materials still held elsewhere live on, but the next Find of the same name builds a new one that
// does not compare equal to them.
void MaterialLibrary::Clear() { Cache().clear(); }

}  // namespace platform
