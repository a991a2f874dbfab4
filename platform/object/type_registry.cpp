/*
 * Fills fields from JSON and copies object trees, both through the accessors that types
 * registered. Reading finds a record's TypeInfo by its C++ type and hands each JSON value to the
 * matching field's read, reporting problems through LoadContext. Cloning takes two passes:
 * CopyTree creates the objects and registered components and notes old-to-new handles in a
 * CloneMap, then Build copies the fields with that map complete. Clone sets the pose last and only
 * then activates the copy.
 */
#include "platform/object/type_registry.h"

#include <set>

#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace platform {

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type) {
  // Registering a type again replaces its fields.
  if (auto it = byType_.find(type); it != byType_.end()) {
    // Clearing in place keeps the same TypeInfo, so pointers to it from Find stay valid. Its first
    // name stays as well; the name argument is used only for a new type.
    it->second->fields.clear();
    return *it->second;
  }
  types_.push_back(std::make_unique<TypeInfo>());
  TypeInfo& info = *types_.back();
  info.name = std::move(name);
  info.type = type;
  byName_[info.name] = &info;
  byType_[type] = &info;
  return info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const std::vector<std::string>* TypeRegistry::EnumNames(std::type_index type) const {
  auto it = enumNames_.find(type);
  return it == enumNames_.end() ? nullptr : &it->second;
}

const std::vector<std::string>* RegisteredEnumNames(std::type_index type) {
  return TypeRegistry::Instance().EnumNames(type);
}

// Writes straight into the record, so fields missing from the JSON keep their values, and a
// failure leaves the fields read before it changed.
bool ReadRecordFields(void* record, std::type_index type, const nlohmann::json& value, LoadContext& context) {
  const TypeInfo* info = TypeRegistry::Instance().Find(type);
  if (!info) return context.Fail("a value of an unregistered record type");
  if (!value.is_object()) return context.Fail("expected an object for " + info->name);
  // The path grows by one key per nested level, for example "a" to "a.b". It is put back only on
  // success, so after a failed read it still names the field that failed.
  const std::string where = context.where;
  for (const auto& [key, fieldValue] : value.items()) {
    const FieldInfo* field = info->FindField(key);
    if (!field) return context.Fail(info->name + " has no field \"" + key + "\"");
    context.where = where + "." + key;
    if (!field->read(record, fieldValue, context)) return false;
  }
  context.where = where;
  return true;
}

void CopyRecordFields(void* destination, const void* source, std::type_index type, CloneMap& map) {
  if (const TypeInfo* info = TypeRegistry::Instance().Find(type)) {
    for (const FieldInfo& f : info->fields) f.copy(destination, source, map);
  }
}

// The caller supplies room for count floats, at most 4 because there are four component names. A
// list must have exactly count numbers, while an object may leave some out: {"y": 2} with a count
// of 3 gives 0, 2, 0.
bool ReadVector(float* out, int count, const nlohmann::json& value, LoadContext& context) {
  static const char* names[] = {"x", "y", "z", "w"};
  if (value.is_array()) {
    if (static_cast<int>(value.size()) != count) return context.Fail("expected " + std::to_string(count) + " numbers");
    for (int i = 0; i < count; ++i) {
      if (!value[static_cast<std::size_t>(i)].is_number()) return context.Fail("expected numbers");
      out[i] = value[static_cast<std::size_t>(i)].get<float>();
    }
    return true;
  }
  if (value.is_object()) {
    for (int i = 0; i < count; ++i) {
      auto it = value.find(names[i]);
      out[i] = it != value.end() && it->is_number() ? it->get<float>() : 0.0f;
    }
    return true;
  }
  return context.Fail("expected a list of " + std::to_string(count) + " numbers");
}

// An object with a "w" key is read as a quaternion; anything else must hold three Euler angles in
// degrees. A list of four numbers therefore fails.
bool FieldCodec<Quaternion>::Read(Quaternion& out, const nlohmann::json& value, LoadContext& context) {
  if (value.is_object() && value.contains("w")) {
    float v[4];
    if (!ReadVector(v, 4, value, context)) return false;
    // The constructor takes w first, while ReadVector stores it last.
    out = glm::normalize(Quaternion(v[3], v[0], v[1], v[2]));
    return true;
  }
  Vector3 euler;
  if (!ReadVector(&euler.x, 3, value, context)) return false;
  out = Euler(euler);
  return true;
}

// Accepts "#RRGGBB", "#RRGGBBAA", or a list of 3 or 4 numbers taken as they are, without scaling
// or clamping. Alpha defaults to opaque in both forms.
bool FieldCodec<Color>::Read(Color& out, const nlohmann::json& value, LoadContext& context) {
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return context.Fail("expected a colour like #RRGGBB");
    unsigned int parts[4] = {0, 0, 0, 255};
    // Steps over digit pairs after the '#': "#FF8000" gives 255, 128, 0 and the default alpha 255,
    // which become 1, about 0.502, 0 and 1.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      const std::string hex = s.substr(i + 1, 2);
      // The digits must be checked first, since std::stoul throws on text without a number and
      // accepts signs and leading spaces.
      if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return context.Fail("bad colour");
      parts[i / 2] = static_cast<unsigned int>(std::stoul(hex, nullptr, 16));
    }
    out = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
    return true;
  }
  if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    float v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_number()) return context.Fail("expected numbers");
      v[i] = value[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
  }
  return context.Fail("expected a colour");
}

// Null clears the reference. The existence check runs only when the context asks for it, and after
// the path is stored, so a failed check leaves the path in out.
bool FieldCodec<TemplateRef>::Read(TemplateRef& out, const nlohmann::json& value, LoadContext& context) {
  if (value.is_null()) {
    out = {};
    return true;
  }
  if (!value.is_string()) return context.Fail("expected a template path");
  out.path = value.get<std::string>();
  if (context.checkTemplates && !Content::TemplateExists(out.path))
    return context.Fail("template \"" + out.path + "\" does not exist");
  return true;
}

// With a root set, the path starts below it and leaves out the root's own name. Otherwise the
// first part names a scene root, and roots sharing that name are tried in turn until one contains
// the rest.
GameObject* LoadContext::ResolvePath(const std::string& path) const {
  if (root) {
    Transform* t = root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
  std::size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (GameObject* r : sceneRoots) {
    if (r->Name() != first) continue;
    if (slash == std::string::npos) return r;
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

namespace {

void WarnUncopied(const std::string& type) {
  static std::set<std::string> warned;
  // The set insert succeeds once per type name, so cloning many such objects logs a single
  // warning.
  if (warned.insert(type).second) Log::Warning("A component of unregistered type " + type + " was not copied");
}

// Creates the tree without copying component fields: a field may refer to an object that comes
// later in the tree, whose new handle is not yet known. The source and copy of each component go
// into pairs for Build.
GameObject& CopyTree(World& world, const GameObject& original, Transform* parent, CloneMap& map,
                     std::vector<std::pair<const Component*, Component*>>& pairs) {
  GameObject& copy = world.CreateGameObject(original.Name(), nullptr);
  map.map[CloneMap::Key(original.GetHandle())] = copy.GetHandle();
  map.map[CloneMap::Key(original.transform().GetHandle())] = copy.transform().GetHandle();
  copy.SetTag(original.Tag());
  copy.SetTemplatePath(original.TemplatePath());
  copy.SetLayer(original.Layer());
  copy.SetActive(original.ActiveSelf());
  // The local values are assigned just below, so keeping the world pose here would be wasted work.
  if (parent) copy.transform().SetParent(parent, false);
  copy.transform().SetLocalPosition(original.transform().LocalPosition());
  copy.transform().SetLocalRotation(original.transform().LocalRotation());
  copy.transform().SetLocalScale(original.transform().LocalScale());
  for (const auto& c : original.Components()) {
    if (c->IsBeingDestroyed()) continue;
    const Component& source = *c;
    // typeid on a reference yields the component's actual derived type, which is the key it was
    // registered under.
    const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(typeid(source)));
    if (!info || !info->create) {
      WarnUncopied(typeid(source).name());
      continue;
    }
    Component* made = copy.AddComponent(info->name);
    if (!made) continue;
    map.map[CloneMap::Key(c->GetHandle())] = made->GetHandle();
    pairs.emplace_back(c.get(), made);
  }
  for (Transform* child : original.transform().Children()) {
    if (!child->gameObject().IsBeingDestroyed()) CopyTree(world, child->gameObject(), &copy.transform(), map, pairs);
  }
  return copy;
}

}  // namespace

GameObject& TypeRegistry::Build(World& world, const GameObject& original, Transform* parent) {
  // This scope ends when Build returns, before Clone calls Activate.
  World::BuildScope building(world);
  CloneMap map;
  std::vector<std::pair<const platform::Component*, platform::Component*>> pairs;
  GameObject& root = CopyTree(world, original, parent, map, pairs);
  for (auto [source, destination] : pairs) {
    // Never null here, because CopyTree pairs only components whose type it found.
    const TypeInfo* info = Find(std::type_index(typeid(*source)));
    for (const FieldInfo& f : info->fields) f.copy(destination, source, map);
    if (auto* b = dynamic_cast<Behaviour*>(destination)) b->SetEnabled(static_cast<const Behaviour*>(source)->Enabled());
  }
  return root;
}

GameObject& TypeRegistry::Clone(World& world, const GameObject& original, Transform* parent) {
  GameObject& root = Build(world, original, parent);
  // Build copied local values, which are relative to the original's parent. An original at local x
  // 2 under a plain parent at x 10 must land at 12 when its copy has no parent.
  if (!parent) root.transform().SetPositionAndRotation(original.transform().Position(), original.transform().Rotation());
  world.Activate(root);
  return root;
}

// The position and rotation are in world space even when a parent is given, and they are applied
// before activation.
GameObject& TypeRegistry::Clone(World& world, const GameObject& original, Transform* parent, Vector3 position,
                                Quaternion rotation) {
  GameObject& root = Build(world, original, parent);
  root.transform().SetPositionAndRotation(position, rotation);
  world.Activate(root);
  return root;
}

}  // namespace platform
