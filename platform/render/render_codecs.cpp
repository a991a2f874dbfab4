/*
 * Turns content values into mesh and material pointers. Null clears the field and succeeds; a name
 * is looked up, and for materials any other value goes to the library as an inline definition.
 * Failures are reported through the load context.
 */
#include "platform/render/render_codecs.h"

#include <map>

#include "platform/render/primitives.h"

namespace platform {

bool FieldCodec<MeshPtr>::Read(MeshPtr& out, const nlohmann::json& value, LoadContext& context) {
  if (value.is_null()) {
    out = nullptr;
    return true;
  }
  if (!value.is_string()) return context.Fail("expected the name of a mesh");
  // Every filter that names a primitive shares one mesh of it, as authored assets are shared.
  static std::map<std::string, MeshPtr> shared;
  const std::string name = value.get<std::string>();
  // Indexing inserts an empty entry for a new name, which is why the failure path erases it again.
  MeshPtr& mesh = shared[name];
  if (!mesh) mesh = Primitives::ByName(name);
  if (!mesh) {
    shared.erase(name);
    return context.Fail("no mesh named \"" + name + "\"");
  }
  out = mesh;
  return true;
}

bool FieldCodec<MaterialPtr>::Read(MaterialPtr& out, const nlohmann::json& value, LoadContext& context) {
  if (value.is_null()) {
    out = nullptr;
    return true;
  }
  if (value.is_string()) {
    // A failed lookup leaves `out` null, whereas the mesh reader leaves it untouched on failure.
    out = MaterialLibrary::Find(value.get<std::string>());
    return out ? true : context.Fail("no material named \"" + value.get<std::string>() + "\"");
  }
  std::string error;
  out = MaterialLibrary::FromJson("Material", value, error);
  return out ? true : context.Fail(error);
}

}  // namespace platform
