// How meshes and materials are written in content fields: a mesh by primitive name ("Cube"),
// a material by name (content/materials/<name>.json) or inline as an object.
#pragma once

#include "platform/object/field_codec.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh.h"

namespace platform {

template <>
struct FieldCodec<MeshPtr> {
  static bool Read(MeshPtr& out, const nlohmann::json& value, LoadContext& context);
  static void Copy(MeshPtr& out, const MeshPtr& in, CloneMap&) { out = in; }
};

template <>
struct FieldCodec<MaterialPtr> {
  static bool Read(MaterialPtr& out, const nlohmann::json& value, LoadContext& context);
  static void Copy(MaterialPtr& out, const MaterialPtr& in, CloneMap&) { out = in; }
};

}  // namespace platform
