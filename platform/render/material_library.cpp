#include "platform/render/material_library.h"

#include <map>

#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/field_codec.h"

namespace platform {
namespace {

std::map<std::string, MaterialPtr, std::less<>>& Cache() {
  static std::map<std::string, MaterialPtr, std::less<>> cache;
  return cache;
}

template <class T>
bool ReadNamed(const nlohmann::json& json, const char* key, LoadContext& context, Material& m,
               void (Material::*set)(const std::string&, T)) {
  auto it = json.find(key);
  if (it == json.end()) return true;
  if (!it->is_object()) return context.Fail(std::string("\"") + key + "\" is not an object");
  for (const auto& [property, value] : it->items()) {
    T v{};
    context.where = property;
    if (!FieldCodec<T>::Read(v, value, context)) return false;
    (m.*set)(property, v);
  }
  context.where.clear();
  return true;
}

}  // namespace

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
  auto read = [&](const char* key, auto& out) {
    auto it = json.find(key);
    context.where = key;
    return it == json.end() || FieldCodec<std::decay_t<decltype(out)>>::Read(out, *it, context);
  };
  std::string texture;
  if (!read("color", m->color) || !read("emission", m->emission) || !read("transparent", m->transparent) ||
      !read("texture", texture))
    return fail();
  if (!ReadNamed<float>(json, "floats", context, *m, &Material::SetFloat) ||
      !ReadNamed<Color>(json, "colors", context, *m, &Material::SetColor))
    return fail();
  if (!texture.empty()) m->mainTexture = Texture::LoadPng(texture);
  return m;
}

void MaterialLibrary::Clear() { Cache().clear(); }

}  // namespace platform
