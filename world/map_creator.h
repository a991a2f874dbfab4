// The panel that names a new custom map, the maps folder, and the custom map being edited or played.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/base/event.h"
#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "world/map_save_file.h"

class MapCreator : public platform::Behaviour {
 public:
  enum class SaveOutcome { NoMap, Saved, Failed };

  // None on a built-in map.
  static inline platform::PeerLocal<std::shared_ptr<MapSaveFile>> CurrentSaveFile;
  // The current map was made in the name panel, not picked from the list.
  static inline platform::PeerLocal<bool> MapFirstCreated{false};

  // Shows where the maps folder is.
  platform::Ref<platform::Text> MapsFolderText;
  // The name panel's error line.
  platform::Ref<platform::Text> ErrorText;
  // The new map's name.
  platform::Ref<platform::InputField> MapName;
  // The menu's Building mode choice, shown again on cancel.
  platform::Ref<platform::GameObject> BuildingModeSelectionButtons;

  // The data folder's "maps", created when missing.
  static std::filesystem::path GetMapsFolder();
  // The maps folder, the current map's stored name and ".lwk"; empty without a current map.
  static std::filesystem::path GetCurrentMapSavePath();
  // False for an empty name, a name holding a control character or any of < > : " / \ | ? * (on every
  // platform, so maps move between devices), and when a file of exactly that name, without an
  // extension, is in the maps folder.
  static bool NameValid(std::string_view name);
  // Fills the current map from the scene's built blocks and writes it atomically to its path. Without
  // a current map only the error "No map to save" is logged. A path outside the maps folder is refused
  // with an error. The HUD tells the player the outcome (`PauseMenu::SaveMap`).
  static SaveOutcome SaveMap();

  // Hides the main menu and shows the name panel.
  void StartCreating();
  // Checks the typed name (3 to 20 letters, allowed characters, no map of that name) and shows the
  // first problem in the panel; a good name becomes the current map, not yet written, and the list
  // of built-in levels opens for the player to pick the one to build on.
  void Create();
  // Back to the menu's Building choice.
  void Cancel();

  // The folder line; the panel starts hidden; the current map is cleared whenever the menu scene loads.
  void Awake() override;
  void OnDestroy() override;

 private:
  void SetPanelActive(bool active);

  platform::Subscription sceneLoaded_ = 0;
  bool subscribed_ = false;
};
