#include "world/map_creator.h"

#include "core/language_manager.h"
#include "frontend/main_menu.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/object/world.h"
#include "platform/store/data_folder.h"
#include "platform/store/files.h"
#include "world/building.h"
#include "world/map_name.h"

std::filesystem::path MapCreator::GetMapsFolder() {
  std::filesystem::path folder = platform::DataFolder::Path() / "maps";
  platform::CreateDirectories(folder);
  return folder;
}

std::filesystem::path MapCreator::GetCurrentMapSavePath() {
  const std::shared_ptr<MapSaveFile>& current = CurrentSaveFile.Get();
  if (!current) return {};
  return GetMapsFolder() / (current->FileName + ".lwk");
}

bool MapCreator::NameValid(std::string_view name) {
  return map_name::CharactersAllowed(name) && !platform::FileExists(GetMapsFolder() / std::string(name));
}

MapCreator::SaveOutcome MapCreator::SaveMap() {
  const std::shared_ptr<MapSaveFile> current = CurrentSaveFile.Get();
  if (!current) {
    platform::Log::Error("No map to save");
    return SaveOutcome::NoMap;
  }
  if (Building* building = Building::instance.Get().Get()) building->OnSave();
  const std::filesystem::path path = GetCurrentMapSavePath();
  if (path.parent_path() != GetMapsFolder()) {
    platform::Log::Error("Map could not be saved: " + path.string() + " is not in the maps folder");
    return SaveOutcome::Failed;
  }
  return current->Write(path) ? SaveOutcome::Saved : SaveOutcome::Failed;
}

void MapCreator::Awake() {
  if (MapsFolderText) {
    MapsFolderText->text = LanguageManager::GetLocalizedString("Maps folder location") + ": " +
                           (platform::DataFolder::Path() / "maps").string();
  }
  SetPanelActive(false);
  sceneLoaded_ = GetWorld().SceneLoaded().Subscribe([](int buildIndex) {
    if (buildIndex == 0) CurrentSaveFile = nullptr;
  });
  subscribed_ = true;
}

void MapCreator::OnDestroy() {
  if (subscribed_) GetWorld().SceneLoaded().Unsubscribe(sceneLoaded_);
}

void MapCreator::StartCreating() {
  if (MainMenu* menu = MainMenu::instance.Get().Get()) menu->HideMenu();
  if (ErrorText) ErrorText->text.clear();
  SetPanelActive(true);
}

void MapCreator::Create() {
  const std::string name = MapName ? MapName->GetText() : std::string();
  const std::size_t length = platform::text::Utf16Length(name);
  const char* problem = nullptr;
  if (length < map_name::kShortest) {
    problem = "The name is too short!";
  } else if (length > map_name::kLongest) {
    problem = "The name is too long!";
  } else if (!NameValid(name)) {
    problem = "Name contains invalid symbols!";
  } else if (platform::FileExists(GetMapsFolder() / (name + ".lwk"))) {
    problem = "Map with same name already exists!";
  }
  if (problem) {
    if (ErrorText) ErrorText->text = LanguageManager::GetLocalizedString(problem);
    return;
  }
  CurrentSaveFile = std::make_shared<MapSaveFile>(name);
  SetPanelActive(false);
  MapFirstCreated = true;
  if (MainMenu* menu = MainMenu::instance.Get().Get()) menu->OpenBuildingMode();
}

void MapCreator::Cancel() {
  if (MainMenu* menu = MainMenu::instance.Get().Get()) menu->ShowMenu();
  SetPanelActive(false);
  platform::SetActive(BuildingModeSelectionButtons, true);
}

void MapCreator::SetPanelActive(bool active) {
  if (platform::Transform* panel = transform().GetChild(0)) panel->gameObject().SetActive(active);
}
