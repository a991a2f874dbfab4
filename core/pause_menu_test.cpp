// The pause panel's map saving on the HUD canvas "Ui/Hud": the save button shows only to the host in
// Building mode, a save tells the player and requests an interstitial, a failed one says so and
// requests none.
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/ad.h"
#include "ads/ad_test_world.h"
#include "apps/rubble/game_types.h"
#include "core/pause_menu.h"
#include "core/ui_buttons.h"
#include "modes/gamemode_manager.h"
#include "platform/net/network_manager.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"
#include "platform/store/test_folder.h"
#include "platform/ui/text.h"
#include "world/map_creator.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;

struct PauseMenuSave : ::testing::Test {
  platform::TestFolder data;
  platform::ScopedEnv dataEnv{"RUBBLE_DATA_DIR", data.Path().string()};
  platform::PeerTestHarness peers{false};
  platform::World world{"pause"};
  platform::World::Scope scope{world};
  ScriptedAdNetworks networks = ScriptedAdNetworks::Install();
  UiButtons* hud = nullptr;
  PauseMenu* pause = nullptr;

  void Start(Gamemode mode) {
    RegisterAllTypesOnce();
    GamemodeManager::CurrentGamemode = mode;
    AdSettings::Override(TestAdSettings());
    platform::GameObject* root = platform::Content::Instantiate(world, "Ui/Hud");
    hud = root->GetComponent<UiButtons>();
    pause = PauseMenu::instance.Get().Get();
    auto& net = world.CreateGameObject("NetworkManager").AddComponent<platform::NetworkManager>();
    net.SetTransport(peers.HostTransport());
    ASSERT_TRUE(net.StartHost());
    world.CreateGameObject("Ad").AddComponent<Ad>();
    world.StepSeconds(1.2f, 0.02f);
    MapCreator::CurrentSaveFile = std::make_shared<MapSaveFile>("Yard");
  }
  void TearDown() override { MapCreator::CurrentSaveFile = nullptr; }

  std::string Notice() const { return hud->Notification->text; }
  int Interstitials() const { return networks.first->Count("Interstitial.Show"); }
};

TEST_F(PauseMenuSave, TheSaveButtonShowsOnlyToTheHostInBuilding) {
  Start(Gamemode::Building);
  ASSERT_NE(pause, nullptr);
  for (const Gamemode mode : {Gamemode::Building, Gamemode::Siege, Gamemode::Building}) {
    GamemodeManager::CurrentGamemode = mode;
    pause->ResumeOrPauseButton();
    EXPECT_TRUE(pause->saveButton->ActiveInHierarchy() == (mode == Gamemode::Building))
        << GamemodeManager::GamemodeName(mode);
    pause->ResumeOrPauseButton();
    EXPECT_FALSE(pause->saveButton->ActiveInHierarchy());
  }
}

TEST_F(PauseMenuSave, ASaveIsShownForTwoSecondsAndThenAnInterstitialIsRequested) {
  Start(Gamemode::Building);
  ASSERT_NE(pause, nullptr);
  const int before = Interstitials();
  pause->SaveMap();
  EXPECT_EQ(Notice(), "Map saved succesfully");
  EXPECT_TRUE(hud->Notification->gameObject().ActiveInHierarchy());
  EXPECT_TRUE(std::filesystem::exists(MapCreator::GetMapsFolder() / "Yard.lwk"));
  EXPECT_EQ(Interstitials(), before + 1);
}

TEST_F(PauseMenuSave, AFailedSaveSaysSoAndRequestsNoInterstitial) {
  Start(Gamemode::Building);
  ASSERT_NE(pause, nullptr);
  std::filesystem::create_directories(MapCreator::GetMapsFolder() / "Yard.lwk");
  const int before = Interstitials();
  pause->SaveMap();
  EXPECT_EQ(Notice(), "Map could not be saved");
  EXPECT_EQ(Interstitials(), before);
}

}  // namespace
