/*
 * Turns JSON under a content root into live game objects. ReadJson checks a path, reads and parses
 * the file and caches the result; a Builder then creates objects, components and children depth
 * first, while references are collected in a LoadContext as deferred steps. Once the whole tree
 * stands those steps run, and only then is the tree activated, so Awake sees finished references.
 * Templates and scenes share this route, but a scene also replaces the active one and ends with
 * section handlers. The root override, parsed files and handlers are shared by the whole process.
 */
#include "platform/object/content.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/base/log.h"
#include "platform/object/field_codec.h"
#include "platform/object/layers.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"

#ifndef RUBBLE_CONTENT_DIR
#define RUBBLE_CONTENT_DIR "content"
#endif

namespace platform {
namespace {

std::filesystem::path& RootOverride() {
  static std::filesystem::path root;
  return root;
}

std::map<std::string, nlohmann::json>& Cache() {
  static std::map<std::string, nlohmann::json> cache;
  return cache;
}

// Created on first use, so a module may register from a static initialiser. Handlers run in key
// order.
std::map<std::string, Content::SceneSectionHandler>& SceneSections() {
  static std::map<std::string, Content::SceneSectionHandler> sections;
  return sections;
}

// A resource path names a file under the content root and nothing else.
bool SafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  // The bound includes path.size() so that a trailing slash is still seen: for "a/" the second
  // pass starts at 2, takes an empty part and refuses the path.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

int LineOf(const std::string& text, std::size_t byte) {
  int line = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

// Builds one entry and everything below it. Failure travels upward as null or false, with the
// message left in the borrowed context, and stops the rest of the tree.
class Builder {
 public:
  Builder(World& world, LoadContext& context) : world_(world), context_(context) {}

  GameObject* Build(const nlohmann::json& entry, Transform* parent, int depth) {
    // The top entry has depth 0, so depth 32 is still built and 33 is refused. Nested templates
    // add a level as well, which is what ends a template that includes itself.
    if (depth > Content::kMaxDepth) return Fail("objects are nested deeper than " + std::to_string(Content::kMaxDepth));
    if (!entry.is_object()) return Fail("an object entry is not a JSON object");
    GameObject* object = nullptr;
    if (auto it = entry.find("template"); it != entry.end()) {
      object = BuildNestedTemplate(*it, parent, depth);
    } else {
      object = &world_.CreateGameObject("GameObject", parent);
    }
    if (!object) return nullptr;
    // For a nested template this is the second Fill on the same object: the template's own file
    // came first, so this entry's fields override it and its children join those already there.
    if (!Fill(*object, entry, depth)) {
      // Nothing of a broken entry stays behind; nothing of it has woken yet.
      world_.DestroyImmediate(*object);
      return nullptr;
    }
    return object;
  }

 private:
  bool Fill(GameObject& object, const nlohmann::json& entry, int depth) {
    if (!ApplyObjectFields(object, entry) || !AddComponents(object, entry)) return false;
    auto it = entry.find("children");
    if (it == entry.end()) return true;
    if (!it->is_array()) return context_.Fail(object.Name() + ": \"children\" is not a list");
    for (const auto& child : *it) {
      if (!Build(child, &object.transform(), depth + 1)) return false;
    }
    return true;
  }

  GameObject* Fail(std::string message) {
    context_.Fail(std::move(message));
    return nullptr;
  }

  // The template gets a context of its own, and its references are settled before the outer entry
  // renames the root or adds children, so those changes cannot affect what they resolve to.
  GameObject* BuildNestedTemplate(const nlohmann::json& path, Transform* parent, int depth) {
    if (!path.is_string()) return Fail("\"template\" is not a text");
    auto json = Content::ReadJson("templates/" + path.get<std::string>() + ".json");
    if (!json) return Fail("template \"" + path.get<std::string>() + "\" cannot be read");
    // A template's references resolve inside the template itself.
    LoadContext inner;
    inner.file = context_.file + " > " + path.get<std::string>();
    inner.world = &world_;
    Builder nested(world_, inner);
    GameObject* object = nested.Build(*json, parent, depth + 1);
    if (object) {
      object->SetTemplatePath(path.get<std::string>());
      inner.root = object;
      for (auto& fix : inner.fixups) {
        if (!fix(inner)) break;
      }
    }
    if (!inner.error.empty()) return Fail(inner.error);
    return object;
  }

  // Items come in key order, not file order, so "layer" is applied before "name" and an error
  // there still carries the object's earlier name. An unknown key fails the entry, which catches
  // misspellings; the three keys let through are handled by Build and Fill.
  bool ApplyObjectFields(GameObject& object, const nlohmann::json& entry) {
    context_.where.clear();
    for (const auto& [key, value] : entry.items()) {
      if (key == "name") {
        if (!value.is_string()) return context_.Fail("\"name\" is not a text");
        object.SetName(value.get<std::string>());
      } else if (key == "tag") {
        if (!value.is_string()) return context_.Fail(object.Name() + ": \"tag\" is not a text");
        object.SetTag(value.get<std::string>());
      } else if (key == "layer") {
        if (!ApplyLayer(object, value)) return false;
      } else if (key == "active") {
        if (!value.is_boolean()) return context_.Fail(object.Name() + ": \"active\" is not true or false");
        object.SetActive(value.get<bool>());
      } else if (key == "position" || key == "rotation" || key == "scale") {
        if (!ApplyPose(object, key, value)) return false;
      } else if (key != "components" && key != "children" && key != "template") {
        return context_.Fail(object.Name() + ": unknown key \"" + key + "\"");
      }
    }
    return true;
  }

  bool ApplyLayer(GameObject& object, const nlohmann::json& value) {
    if (value.is_number_integer() && value.get<int>() >= 0 && value.get<int>() < 32) {
      object.SetLayer(value.get<int>());
      return true;
    }
    if (value.is_string()) {
      int layer = Layers::NameToLayer(value.get<std::string>());
      if (layer < 0) return context_.Fail(object.Name() + ": no layer named \"" + value.get<std::string>() + "\"");
      object.SetLayer(layer);
      return true;
    }
    return context_.Fail(object.Name() + ": \"layer\" is neither a layer name nor 0..31");
  }

  bool ApplyPose(GameObject& object, const std::string& key, const nlohmann::json& value) {
    context_.where = object.Name() + "." + key;
    Transform& t = object.transform();
    if (key == "rotation") {
      Quaternion q;
      if (!FieldCodec<Quaternion>::Read(q, value, context_)) return false;
      t.SetLocalRotation(q);
    } else {
      Vector3 v;
      if (!FieldCodec<Vector3>::Read(v, value, context_)) return false;
      key == "position" ? t.SetLocalPosition(v) : t.SetLocalScale(v);
    }
    context_.where.clear();
    return true;
  }

  bool AddComponents(GameObject& object, const nlohmann::json& entry) {
    auto it = entry.find("components");
    if (it == entry.end()) return true;
    if (!it->is_array()) return context_.Fail(object.Name() + ": \"components\" is not a list");
    for (const auto& c : *it) {
      if (!AddComponent(object, c)) return false;
    }
    return true;
  }

  // Finds or adds the component, then lays the given settings over it. Fields not mentioned keep
  // the value they had, whether a default or one set by a nested template.
  bool AddComponent(GameObject& object, const nlohmann::json& c) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      return context_.Fail(object.Name() + ": a component has no \"type\"");
    const std::string type = c["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    if (!info || !info->create) return context_.Fail(object.Name() + ": unknown component \"" + type + "\"");
    // A nested template may already carry the component; its fields are then overridden.
    Component* component = nullptr;
    // Matches the exact dynamic type, so a derived component does not count. A type listed twice
    // in one entry therefore configures a single component.
    for (const auto& existing : object.Components()) {
      const Component& candidate = *existing;
      if (std::type_index(typeid(candidate)) == info->type) component = existing.get();
    }
    if (!component) component = object.AddComponent(type);
    if (auto e = c.find("enabled"); e != c.end()) {
      auto* b = dynamic_cast<Behaviour*>(component);
      if (!e->is_boolean() || !b) return context_.Fail(object.Name() + "." + type + ": bad \"enabled\"");
      // Nothing has awoken during a build, so this only stores the flag; OnEnable is left to
      // activation.
      b->SetEnabled(e->get<bool>());
    }
    auto fields = c.find("fields");
    if (fields == c.end()) return true;
    if (!fields->is_object()) return context_.Fail(object.Name() + "." + type + ": \"fields\" is not an object");
    for (const auto& [name, value] : fields->items()) {
      const FieldInfo* field = info->FindField(name);
      context_.where = object.Name() + "." + type + "." + name;
      if (!field) return context_.Fail("no such field");
      if (!field->read(component, value, context_)) return false;
    }
    context_.where.clear();
    return true;
  }

  World& world_;
  LoadContext& context_;
};

// Stops at the first step that returns false; the final check also covers an error recorded
// without one.
bool ResolveFixups(LoadContext& context) {
  for (auto& fix : context.fixups) {
    if (!fix(context)) return false;
  }
  return context.error.empty();
}

}  // namespace

// The override wins, then the environment variable, then the built-in folder. An empty override or
// an empty variable counts as not set.
std::filesystem::path Content::Root() {
  if (!RootOverride().empty()) return RootOverride();
  if (const char* env = std::getenv("RUBBLE_CONTENT_DIR"); env && *env) return env;
  return RUBBLE_CONTENT_DIR;
}

void Content::SetRoot(std::filesystem::path root) {
  RootOverride() = std::move(root);
  // Cache keys are relative to the root, so entries from the old folder would otherwise be served
  // for the new one.
  ClearCache();
}

void Content::ClearCache() { Cache().clear(); }

void Content::RegisterSceneSection(std::string key, SceneSectionHandler handler) {
  SceneSections()[std::move(key)] = std::move(handler);
}

std::optional<nlohmann::json> Content::ReadJson(const std::filesystem::path& relativePath) {
  const std::string key = relativePath.generic_string();
  // The cache can be consulted before the path check, because a key gets in only after passing
  // that check and parsing. Failures are not cached, so a file that appears later is found, while
  // a changed file needs ClearCache.
  if (auto it = Cache().find(key); it != Cache().end()) return it->second;
  if (!SafeResourcePath(key)) {
    Log::Error("Refused content path \"" + key + "\": it must name a file under the content folder");
    return std::nullopt;
  }
  const std::filesystem::path full = Root() / relativePath;
  std::error_code ec;
  const auto size = std::filesystem::file_size(full, ec);
  if (ec) {
    Log::Error("Content file " + key + " does not exist");
    return std::nullopt;
  }
  // A file of exactly 16777216 bytes (16u << 20) is still read; the size is tested before any of
  // it is loaded into memory.
  if (size > kMaxFileBytes) {
    Log::Error("Content file " + key + " is too large to read");
    return std::nullopt;
  }
  std::ifstream in(full, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  try {
    nlohmann::json json = nlohmann::json::parse(text);
    Cache()[key] = json;
    return json;
  } catch (const nlohmann::json::parse_error& e) {
    Log::Error("Content file " + key + " is not valid JSON at line " + std::to_string(LineOf(text, e.byte)) + ": " +
               e.what());
    return std::nullopt;
  }
}

bool Content::TemplateExists(std::string_view resourcePath) {
  if (!SafeResourcePath(resourcePath)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(Root() / "templates" / (std::string(resourcePath) + ".json"), ec);
}

namespace {

// Builds a template, places it, and only then wakes it, so Awake already sees the requested pose.
GameObject* BuildTemplate(World& world, std::string_view resourcePath, Transform* parent,
                          const std::optional<std::pair<Vector3, Quaternion>>& pose) {
  World::Scope scope(world);
  const std::string file = "templates/" + std::string(resourcePath) + ".json";
  auto json = Content::ReadJson(file);
  if (!json) {
    Log::Error("Cannot create template \"" + std::string(resourcePath) + "\"");
    return nullptr;
  }
  LoadContext context;
  context.file = file;
  context.world = &world;
  GameObject* root = nullptr;
  {
    // References are settled inside this scope, and Activate comes after it closes. Waking earlier
    // would run Awake on a tree whose references are still empty.
    World::BuildScope building(world);
    root = Builder(world, context).Build(*json, parent, 0);
    if (root) {
      context.root = root;
      ResolveFixups(context);
    }
    if (!context.error.empty()) {
      Log::Error(file + ": " + context.error);
      if (root) world.DestroyImmediate(*root);
      return nullptr;
    }
    if (pose) root->transform().SetPositionAndRotation(pose->first, pose->second);
    // Set after the build, so if the root entry is itself a nested template, the path requested
    // here replaces the inner one.
    root->SetTemplatePath(std::string(resourcePath));
  }
  world.Activate(*root);
  return root;
}

// Stores each object's index among its siblings, level by level: with roots Ground (child Rock)
// and Marker, Ground gets 0, Rock 0 and Marker 1.
void RecordScenePlaces(GameObject& object, int place) {
  object.SetScenePlace(place);
  const auto& children = object.transform().Children();
  for (std::size_t i = 0; i < children.size(); ++i) RecordScenePlaces(children[i]->gameObject(), static_cast<int>(i));
}

}  // namespace

GameObject* Content::Instantiate(World& world, std::string_view resourcePath, Transform* parent) {
  return BuildTemplate(world, resourcePath, parent, std::nullopt);
}

GameObject* Content::Instantiate(std::string_view resourcePath, Transform* parent) {
  return Instantiate(resourcePath, std::nullopt, parent);
}

GameObject* Content::Instantiate(std::string_view resourcePath, Vector3 position, Quaternion rotation,
                                 Transform* parent) {
  return Instantiate(resourcePath, std::make_optional(std::make_pair(position, rotation)), parent);
}

GameObject* Content::Instantiate(std::string_view resourcePath,
                                 const std::optional<std::pair<Vector3, Quaternion>>& pose, Transform* parent) {
  World* world = World::Current();
  if (!world) {
    Log::Error("Cannot create template \"" + std::string(resourcePath) + "\" outside a world");
    return nullptr;
  }
  return BuildTemplate(*world, resourcePath, parent, pose);
}

std::vector<std::string> Content::BuildList() {
  std::vector<std::string> names;
  auto json = ReadJson("scenes/index.json");
  if (!json || !json->contains("scenes") || !(*json)["scenes"].is_array()) {
    Log::Error("scenes/index.json has no \"scenes\" list");
    return names;
  }
  for (const auto& n : (*json)["scenes"]) {
    // An entry that is not text keeps its slot as an empty name, so later indexes do not shift: in
    // ["Menu", 5, "Field"], Field stays at 2.
    names.push_back(n.is_string() ? n.get<std::string>() : std::string());
  }
  return names;
}

int Content::BuildIndexOf(std::string_view sceneName) {
  auto names = BuildList();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == sceneName) return static_cast<int>(i);
  }
  return -1;
}

bool Content::LoadScene(World& world, const SceneRequest& request) {
  std::string name = request.name;
  int index = request.buildIndex;
  if (name.empty()) {
    auto names = BuildList();
    if (index < 0 || index >= static_cast<int>(names.size())) {
      Log::Error("No scene has build index " + std::to_string(index));
      return false;
    }
    name = names[static_cast<std::size_t>(index)];
  } else {
    // A scene absent from the list can still load by name; its index is then -1.
    index = BuildIndexOf(name);
  }
  const std::string file = "scenes/" + name + ".json";
  auto json = ReadJson(file);
  if (!json) {
    Log::Error("Scene \"" + name + "\" cannot be loaded");
    return false;
  }
  // The file is read and its shape checked before BeginScene, so a scene that fails here leaves
  // the active one untouched.
  if (!json->is_object() || (json->contains("objects") && !(*json)["objects"].is_array())) {
    Log::Error(file + ": a scene is an object with an \"objects\" list");
    return false;
  }
  World::Scope scope(world);
  world.BeginScene(name, index);
  LoadContext context;
  context.file = file;
  context.world = &world;
  std::vector<GameObject*> roots;
  {
    World::BuildScope building(world);
    // A file without "objects" gives an empty scene. All entries share one context, so a reference
    // may lead from one root to another, even a later one.
    for (const auto& entry : json->value("objects", nlohmann::json::array())) {
      GameObject* root = Builder(world, context).Build(entry, nullptr, 0);
      if (!root) break;
      roots.push_back(root);
    }
    context.sceneRoots = roots;
    if (context.error.empty()) ResolveFixups(context);
    if (!context.error.empty()) {
      Log::Error(file + ": " + context.error);
      for (GameObject* o : roots) world.DestroyImmediate(*o);
      roots.clear();
    }
  }
  // Places are recorded before any Awake runs, since Awake may move, add or remove objects.
  for (std::size_t i = 0; i < roots.size(); ++i) RecordScenePlaces(*roots[i], static_cast<int>(i));
  for (GameObject* root : roots) world.Activate(*root);
  // Handlers run after the objects have been activated, and only for keys the file contains.
  for (const auto& [key, handler] : SceneSections()) {
    if (auto it = json->find(key); it != json->end()) handler(world, *it);
  }
  return true;
}

void Content::InstallSceneLoader() { World::SetSceneLoader(&Content::LoadScene); }

}  // namespace platform
