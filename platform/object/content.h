// Authored content read at run time: object templates by resource path (content/templates/<path>.json)
// and scenes (content/scenes/<name>.json, build order in content/scenes/index.json).
// Anything missing or malformed is logged with the file and the problem, and yields nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/math.h"

namespace platform {

class GameObject;
class Transform;
class World;
struct SceneRequest;

class Content {
 public:
  // Objects nested deeper than this are refused: content that deep is a mistake or an attack.
  static constexpr int kMaxDepth = 32;
  static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

  // $RUBBLE_CONTENT_DIR, else the content folder of the source tree the program was built from.
  static std::filesystem::path Root();
  static void SetRoot(std::filesystem::path root);

  static bool TemplateExists(std::string_view resourcePath);
  // Builds a template into the current world, woken, or none (with an error line).
  static GameObject* Instantiate(std::string_view resourcePath, Transform* parent = nullptr);
  static GameObject* Instantiate(std::string_view resourcePath, Vector3 position, Quaternion rotation,
                                 Transform* parent = nullptr);
  static GameObject* Instantiate(World& world, std::string_view resourcePath, Transform* parent = nullptr);
  static GameObject* Instantiate(std::string_view resourcePath,
                                 const std::optional<std::pair<Vector3, Quaternion>>& pose, Transform* parent);

  // Reads a JSON file under the content root, or none with an error line naming the file.
  static std::optional<nlohmann::json> ReadJson(const std::filesystem::path& relativePath);

  // Scene names in build order, from content/scenes/index.json.
  static std::vector<std::string> BuildList();
  static int BuildIndexOf(std::string_view sceneName);
  // The world's scene loader: empties the active scene and builds the requested one.
  static bool LoadScene(World& world, const SceneRequest& request);
  // Installs LoadScene as every world's scene loader.
  static void InstallSceneLoader();

  // A platform module that reads a top-level section of scene files (render settings, say)
  // registers for its key; the handler runs after the scene's objects exist.
  using SceneSectionHandler = std::function<void(World&, const nlohmann::json&)>;
  static void RegisterSceneSection(std::string key, SceneSectionHandler handler);

  // Forgets cached files (tests that rewrite content).
  static void ClearCache();
};

}  // namespace platform
