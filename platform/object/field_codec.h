// How each kind of field value is read from content JSON and copied by Instantiate.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/math.h"
#include "platform/object/game_object.h"
#include "platform/object/object.h"
#include "platform/object/ref.h"

namespace platform {

class GameObject;
class World;

// A template named by its resource path, e.g. "Network/Networking".
struct TemplateRef {
  std::string path;
  bool Empty() const { return path.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

// The state of reading one content file: where references resolve, and the first error met.
struct LoadContext {
  std::string file;
  World* world = nullptr;
  // References resolve against this object's hierarchy (a template), or against the scene's roots.
  GameObject* root = nullptr;
  std::vector<GameObject*> sceneRoots;
  std::vector<std::function<bool(LoadContext&)>> fixups;
  std::string error;
  std::string where;  // the field being read, for messages
  bool checkTemplates = true;

  bool Fail(std::string message) {
    if (error.empty()) error = where.empty() ? message : where + ": " + message;
    return false;
  }
  GameObject* ResolvePath(const std::string& path) const;
  bool TemplateExists(const std::string& path) const;
};

// Originals to copies, by handle, while one object tree is being copied.
struct CloneMap {
  std::unordered_map<std::uint64_t, Handle> map;
  static std::uint64_t Key(Handle h) { return (std::uint64_t(h.generation) << 32) | h.index; }
  Handle Remap(Handle h) const {
    auto it = map.find(Key(h));
    return it == map.end() ? h : it->second;
  }
};

const std::vector<std::string>* RegisteredEnumNames(std::type_index type);
bool ReadRecordFields(void* record, std::type_index type, const nlohmann::json& value, LoadContext& context);
void CopyRecordFields(void* destination, const void* source, std::type_index type, CloneMap& map);
inline Object* ResolveRefTarget(GameObject* object, const std::function<Object*(GameObject&)>& pick) {
  return object ? pick(*object) : nullptr;
}

bool ReadVector(float* out, int count, const nlohmann::json& value, LoadContext& context);

template <class T, class Enable = void>
struct FieldCodec {
  // Plain records: registered with TypeRegistry::Record.
  static bool Read(T& out, const nlohmann::json& value, LoadContext& context) {
    return ReadRecordFields(&out, std::type_index(typeid(T)), value, context);
  }
  static void Copy(T& out, const T& in, CloneMap& map) {
    out = in;
    CopyRecordFields(&out, &in, std::type_index(typeid(T)), map);
  }
};

template <>
struct FieldCodec<bool> {
  static bool Read(bool& out, const nlohmann::json& value, LoadContext& context) {
    if (value.is_boolean()) {
      out = value.get<bool>();
      return true;
    }
    if (value.is_number_integer()) {
      out = value.get<long long>() != 0;
      return true;
    }
    return context.Fail("expected true or false");
  }
  static void Copy(bool& out, const bool& in, CloneMap&) { out = in; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static bool Read(T& out, const nlohmann::json& value, LoadContext& context) {
    if (!value.is_number()) return context.Fail("expected a number");
    if constexpr (std::is_integral_v<T>) {
      if (!value.is_number_integer() && !value.is_number_unsigned()) return context.Fail("expected a whole number");
      if (value.is_number_unsigned()) {
        auto v = value.get<unsigned long long>();
        if (v > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return context.Fail("number out of range");
        out = static_cast<T>(v);
      } else {
        auto v = value.get<long long>();
        if constexpr (std::is_unsigned_v<T>) {
          if (v < 0) return context.Fail("number out of range");
        } else {
          if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
              v > static_cast<long long>(std::numeric_limits<T>::max()))
            return context.Fail("number out of range");
        }
        out = static_cast<T>(v);
      }
    } else {
      out = static_cast<T>(value.get<double>());
    }
    return true;
  }
  static void Copy(T& out, const T& in, CloneMap&) { out = in; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Read(E& out, const nlohmann::json& value, LoadContext& context) {
    if (value.is_number_integer()) {
      out = static_cast<E>(value.get<long long>());
      return true;
    }
    if (value.is_string()) {
      if (const auto* names = RegisteredEnumNames(std::type_index(typeid(E)))) {
        for (std::size_t i = 0; i < names->size(); ++i) {
          if ((*names)[i] == value.get<std::string>()) {
            out = static_cast<E>(i);
            return true;
          }
        }
      }
      return context.Fail("unknown value \"" + value.get<std::string>() + "\"");
    }
    return context.Fail("expected a name or a number");
  }
  static void Copy(E& out, const E& in, CloneMap&) { out = in; }
};

template <>
struct FieldCodec<std::string> {
  static bool Read(std::string& out, const nlohmann::json& value, LoadContext& context) {
    if (!value.is_string()) return context.Fail("expected a text");
    out = value.get<std::string>();
    return true;
  }
  static void Copy(std::string& out, const std::string& in, CloneMap&) { out = in; }
};

template <>
struct FieldCodec<Vector2> {
  static bool Read(Vector2& out, const nlohmann::json& value, LoadContext& context) {
    return ReadVector(&out.x, 2, value, context);
  }
  static void Copy(Vector2& out, const Vector2& in, CloneMap&) { out = in; }
};

template <>
struct FieldCodec<Vector3> {
  static bool Read(Vector3& out, const nlohmann::json& value, LoadContext& context) {
    return ReadVector(&out.x, 3, value, context);
  }
  static void Copy(Vector3& out, const Vector3& in, CloneMap&) { out = in; }
};

template <>
struct FieldCodec<Vector4> {
  static bool Read(Vector4& out, const nlohmann::json& value, LoadContext& context) {
    return ReadVector(&out.x, 4, value, context);
  }
  static void Copy(Vector4& out, const Vector4& in, CloneMap&) { out = in; }
};

// Written as Euler angles in degrees [x, y, z], or as {"x","y","z","w"}.
template <>
struct FieldCodec<Quaternion> {
  static bool Read(Quaternion& out, const nlohmann::json& value, LoadContext& context);
  static void Copy(Quaternion& out, const Quaternion& in, CloneMap&) { out = in; }
};

// Written as [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static bool Read(Color& out, const nlohmann::json& value, LoadContext& context);
  static void Copy(Color& out, const Color& in, CloneMap&) { out = in; }
};

template <>
struct FieldCodec<TemplateRef> {
  static bool Read(TemplateRef& out, const nlohmann::json& value, LoadContext& context);
  static void Copy(TemplateRef& out, const TemplateRef& in, CloneMap&) { out = in; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Read(std::vector<T>& out, const nlohmann::json& value, LoadContext& context) {
    if (!value.is_array()) return context.Fail("expected a list");
    out.clear();
    out.resize(value.size());
    const std::string where = context.where;
    for (std::size_t i = 0; i < value.size(); ++i) {
      context.where = where + "[" + std::to_string(i) + "]";
      if (!FieldCodec<T>::Read(out[i], value[i], context)) return false;
    }
    context.where = where;
    return true;
  }
  static void Copy(std::vector<T>& out, const std::vector<T>& in, CloneMap& map) {
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) FieldCodec<T>::Copy(out[i], in[i], map);
  }
};

// A value that may be left out: null (or no key) is none, anything else is read as the value.
template <class T>
struct FieldCodec<std::optional<T>> {
  static bool Read(std::optional<T>& out, const nlohmann::json& value, LoadContext& context) {
    out.reset();
    if (value.is_null()) return true;
    T read{};
    if (!FieldCodec<T>::Read(read, value, context)) return false;
    out = std::move(read);
    return true;
  }
  static void Copy(std::optional<T>& out, const std::optional<T>& in, CloneMap& map) {
    out.reset();
    if (!in) return;
    out.emplace();
    FieldCodec<T>::Copy(*out, *in, map);
  }
};

// A value held by a shared pointer, so that readers elsewhere may keep it alive: written as the value
// itself; a copied object gets a copy of its own.
template <class T>
struct FieldCodec<std::shared_ptr<T>> {
  static bool Read(std::shared_ptr<T>& out, const nlohmann::json& value, LoadContext& context) {
    auto read = std::make_shared<T>();
    if (!FieldCodec<T>::Read(*read, value, context)) return false;
    out = std::move(read);
    return true;
  }
  static void Copy(std::shared_ptr<T>& out, const std::shared_ptr<T>& in, CloneMap& map) {
    out = nullptr;
    if (!in) return;
    out = std::make_shared<T>();
    FieldCodec<T>::Copy(*out, *in, map);
  }
};

// A reference to an object or component, written as a path of names from the file's root
// ("Canvas/Joystick"; "" or "." for the root itself), or null.
template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(Ref<T>& out, const nlohmann::json& value, LoadContext& context) {
    out = nullptr;
    if (value.is_null()) return true;
    if (!value.is_string()) return context.Fail("expected a path to an object");
    Ref<T>* target = &out;
    std::string path = value.get<std::string>();
    std::string where = context.where;
    // Resolved after the whole file is built, since the target may come later in it. The target
    // field lives in a component owned by the tree being built, so it outlives the fix-up.
    context.fixups.push_back([target, path, where](LoadContext& c) {
      GameObject* object = c.ResolvePath(path);
      Object* found = ResolveRefTarget(object, [](GameObject& g) -> Object* { return Pick(g); });
      if (!found) {
        c.where = where;
        return c.Fail("reference \"" + path + "\" resolves to nothing");
      }
      *target = Ref<T>(static_cast<T*>(found));
      return true;
    });
    return true;
  }
  static void Copy(Ref<T>& out, const Ref<T>& in, CloneMap& map) {
    T* mapped = static_cast<T*>(Object::Resolve(map.Remap(in.GetHandle())));
    out = mapped ? Ref<T>(mapped) : in;
  }
  static Object* Pick(GameObject& g) {
    if constexpr (std::is_same_v<T, GameObject>) {
      return &g;
    } else {
      return g.GetComponent<T>();
    }
  }
};

}  // namespace platform
