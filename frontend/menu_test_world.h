// A headless world at the main menu, with the data folder in a temporary folder, the UI laid out on a
// 1280 x 720 screen, fingers the tests move and the scripted advertising networks (so no placeholder
// advertisement covers a game scene started from the menu): the menu tests' and the map list tests' fixture.
// The menu's relay manager signs in to a lobby service of the world's own, on free ports, unless the
// test runs one service for several worlds and points RUBBLE_LOBBY_URL at it (`ownLobbyService` false).
#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "ads/sdk/scripted_ad_networks.h"
#include "apps/rubble/game_types.h"
#include "frontend/main_menu.h"
#include "frontend/map_selection_screen.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/store/test_folder.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scripted_pointers.h"
#include "platform/ui/ui_system.h"
#include "services/lobby/lobby_server.h"
#include "services/lobby/manual_clock.h"
#include "services/lobby/test_api.h"
#include "world/map_creator.h"

class MenuTestWorld {
 public:
  static constexpr float kFrame = 0.02f;

  explicit MenuTestWorld(bool ownLobbyService = true) {
    if (ownLobbyService) StartLobbyService();
    world_ = std::make_unique<platform::World>("menu");
    scope_.emplace(*world_);
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
    platform::Log::SetEcho(false);
    platform::UiSystem& ui = world_->GetSystem<platform::UiSystem>();
    ui.SetScreenSize({1280, 720});
    ui.SetPointerSource(&fingers_);
    ScriptedAdNetworks::Install();
    LoadMenu();
  }
  ~MenuTestWorld() {
    scope_.reset();
    world_.reset();
    if (service_) service_->Stop();
    platform::Log::SetEcho(true);
  }

  platform::World& World() { return *world_; }
  void Frames(int count) { world_->StepFrames(count, kFrame); }
  void Seconds(float seconds) { world_->StepSeconds(seconds, kFrame); }
  void LoadMenu() { Load("MainMenu"); }
  void Load(const std::string& scene) {
    world_->LoadScene(scene);
    Frames(2);
  }

  MainMenu& Menu() const { return *MainMenu::instance.Get(); }
  MapSelectionScreen& Screen() const { return *MapSelectionScreen::instance.Get(); }
  platform::GameObject* Object(const std::string& path) const {
    const std::size_t slash = path.find('/');
    platform::GameObject* root = world_->Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    platform::Transform* found = root->transform().Find(path.substr(slash + 1));
    return found ? &found->gameObject() : nullptr;
  }
  bool Shown(const std::string& path) const {
    platform::GameObject* object = Object(path);
    return object && object->ActiveInHierarchy();
  }
  // A finger pressed and lifted on the middle of the object at `path`.
  void Tap(const std::string& path) {
    const platform::Vector2 at = Object(path)->GetComponent<platform::RectTransform>()->ScreenRect().Center();
    fingers_.Press(1, at);
    Frames(1);
    fingers_.Release(1);
    Frames(1);
  }
  // A file in the maps folder.
  void WriteMap(const std::string& name, const std::string& text) const {
    std::ofstream(MapCreator::GetMapsFolder() / name) << text;
  }

 private:
  void StartLobbyService() {
    service_ = std::make_unique<services::lobby::LobbyServer>(services::lobby::LoopbackTestConfig(), clock_);
    if (service_->Start()) serviceEnv_.emplace("RUBBLE_LOBBY_URL", "http://127.0.0.1:" + std::to_string(service_->HttpPort()));
  }

  platform::TestFolder data_;
  platform::ScopedEnv dataEnv_{"RUBBLE_DATA_DIR", data_.Path().string()};
  services::lobby::ManualClock clock_;
  std::unique_ptr<services::lobby::LobbyServer> service_;
  std::optional<platform::ScopedEnv> serviceEnv_;
  std::unique_ptr<platform::World> world_;
  std::optional<platform::World::Scope> scope_;
  platform::ScriptedPointers fingers_;
};
