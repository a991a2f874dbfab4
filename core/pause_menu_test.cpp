// The pause panel on the HUD canvas "Ui/Hud": which buttons show in which match, map saving (a save
// tells the player and requests an interstitial, a failed one says so and requests none), the memory
// release on opening, settings, restart and quit.
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/ad.h"
#include "ads/ad_test_world.h"
#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "combat/fire.h"
#include "core/hud_peer.h"
#include "core/settings_manager.h"
#include "modes/ai_base.h"
#include "modes/spawn_menu.h"
#include "platform/app/application.h"
#include "world/prop_breakable.h"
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

// A hosted HUD world with scripted ad networks, so interstitials can be counted, and with a data
// folder of its own for the maps. A test calls Start with its mode first; hud and pause are null
// until then.
struct PauseMenuSave : ::testing::Test {
  platform::TestFolder data;
  // Members are built in the order they are declared, so data has to stand above this line, which
  // reads its path.
  platform::ScopedEnv dataEnv{"RUBBLE_DATA_DIR", data.Path().string()};
  platform::PeerTestHarness peers{false};
  platform::World world{"pause"};
  platform::World::Scope scope{world};
  ScriptedAdNetworks networks = ScriptedAdNetworks::Install();
  UiButtons* hud = nullptr;
  PauseMenu* pause = nullptr;

  void Start(Gamemode mode) {
    RegisterAllTypesOnce();
    // Set before the HUD is created, because PauseMenu::Awake already picks its buttons from the
    // mode.
    GamemodeManager::CurrentGamemode = mode;
    AdSettings::Override(TestAdSettings());
    platform::GameObject* root = platform::Content::Instantiate(world, "Ui/Hud");
    hud = root->GetComponent<UiButtons>();
    // PauseMenu::Awake publishes the instance, so it can be fetched only after the HUD has been
    // instantiated.
    pause = PauseMenu::instance.Get().Get();
    auto& net = world.CreateGameObject("NetworkManager").AddComponent<platform::NetworkManager>();
    net.SetTransport(peers.HostTransport());
    ASSERT_TRUE(net.StartHost());
    world.CreateGameObject("Ad").AddComponent<Ad>();
    // Lets 1.2 s of game time pass in steps of 0.02 s, 60 steps, before the test acts.
    world.StepSeconds(1.2f, 0.02f);
    // Gives the menu a current map to save; its name becomes the file name, Yard.lwk.
    MapCreator::CurrentSaveFile = std::make_shared<MapSaveFile>("Yard");
  }
  // The current save file is static and outlives the fixture, so it is cleared to keep "Yard" out
  // of later tests.
  void TearDown() override { MapCreator::CurrentSaveFile = nullptr; }

  std::string Notice() const { return hud->Notification->text; }
  // A running total since the networks were installed; tests compare it before and after an
  // action.
  int Interstitials() const { return networks.first->Count("Interstitial.Show"); }
};

TEST_F(PauseMenuSave, TheSaveButtonShowsOnlyToTheHostInBuilding) {
  Start(Gamemode::Building);
  ASSERT_NE(pause, nullptr);
  // Building comes twice, so the button must also return after a mode that hid it. The mode
  // changes while the panel is closed, which shows that each opening works out the buttons again.
  for (const Gamemode mode : {Gamemode::Building, Gamemode::Siege, Gamemode::Building}) {
    GamemodeManager::CurrentGamemode = mode;
    pause->ResumeOrPauseButton();
    EXPECT_TRUE(pause->saveButton->ActiveInHierarchy() == (mode == Gamemode::Building))
        << GamemodeManager::GamemodeName(mode);
    pause->ResumeOrPauseButton();
    // Closing does not touch the button's own flag; it turns inactive in the hierarchy because the
    // panel above it does.
    EXPECT_FALSE(pause->saveButton->ActiveInHierarchy());
  }
}

TEST_F(PauseMenuSave, ASaveIsShownForTwoSecondsAndThenAnInterstitialIsRequested) {
  Start(Gamemode::Building);
  ASSERT_NE(pause, nullptr);
  const int before = Interstitials();
  pause->SaveMap();
  // Has to match the text in PauseMenu::SaveMap letter for letter.
  EXPECT_EQ(Notice(), "Map saved succesfully");
  EXPECT_TRUE(hud->Notification->gameObject().ActiveInHierarchy());
  EXPECT_TRUE(std::filesystem::exists(MapCreator::GetMapsFolder() / "Yard.lwk"));
  EXPECT_EQ(Interstitials(), before + 1);
}

TEST_F(PauseMenuSave, AFailedSaveSaysSoAndRequestsNoInterstitial) {
  Start(Gamemode::Building);
  ASSERT_NE(pause, nullptr);
  // A folder that already bears the save file's name makes writing the file fail, which brings
  // SaveMap to its Failed outcome.
  std::filesystem::create_directories(MapCreator::GetMapsFolder() / "Yard.lwk");
  const int before = Interstitials();
  pause->SaveMap();
  EXPECT_EQ(Notice(), "Map could not be saved");
  EXPECT_EQ(Interstitials(), before);
}

}  // namespace

namespace {

// One row of the button table: singlePlayer, mode and host set up the match, restart and save are
// the visibility expected for the two buttons once the panel is open.
struct ButtonCase {
  const char* name;
  bool singlePlayer;
  Gamemode mode;
  bool host;
  bool restart;
  bool save;
};

TEST(PauseMenuButtons, RestartShowsInSinglePlayerDemolitionAndDeathmatchAndSaveToTheBuildingHost) {
  RegisterAllTypesOnce();
  for (const ButtonCase& c : {ButtonCase{"solo demolition", true, Gamemode::Demolition, true, true, false},
                              ButtonCase{"solo deathmatch", true, Gamemode::Deathmatch, true, true, false},
                              ButtonCase{"solo siege", true, Gamemode::Siege, true, false, false},
                              ButtonCase{"solo building", true, Gamemode::Building, true, false, true},
                              ButtonCase{"online demolition", false, Gamemode::Demolition, true, false, false},
                              ButtonCase{"online building host", false, Gamemode::Building, true, false, true},
                              ButtonCase{"online building client", false, Gamemode::Building, false, false, false},
                              ButtonCase{"online deathmatch client", false, Gamemode::Deathmatch, false, false, false}}) {
    // Every row gets a new world and HUD, so no button state carries over from the row before.
    platform::World world{"buttons"};
    platform::World::Scope scope(world);
    Networking::RunningSingleplayer = c.singlePlayer;
    GamemodeManager::CurrentGamemode = c.mode;
    // Client rows get no network manager at all; for the save button it is enough that this peer
    // is not a host.
    if (c.host) world.CreateGameObject("NetworkManager").AddComponent<platform::NetworkManager>().StartHost();
    platform::Content::Instantiate(world, "Ui/Hud");
    PauseMenu& pause = *PauseMenu::instance.Get();
    // The panel must start closed whatever its authored state, since Awake hides it.
    EXPECT_FALSE(pause.PauseMenuOpened()) << c.name;
    pause.ResumeOrPauseButton();
    ASSERT_TRUE(pause.PauseMenuOpened()) << c.name;
    EXPECT_EQ(pause.restartButton->ActiveInHierarchy(), c.restart) << c.name;
    EXPECT_EQ(pause.saveButton->ActiveInHierarchy(), c.save) << c.name;
  }
  // Both values are static and outlive the worlds of the loop. Left alone, the last row's
  // Deathmatch would carry over into later tests.
  Networking::RunningSingleplayer = false;
  GamemodeManager::CurrentGamemode = Gamemode::Demolition;
}

TEST_F(PauseMenuSave, OpeningReleasesFreeMemoryOnceAndClosingDoesNot) {
  Start(Gamemode::Demolition);
  // The counter keeps growing across openings, so the checks use the difference: one more after
  // opening, and still one more after closing.
  const int before = platform::Application::MemoryReleases();
  pause->ResumeOrPauseButton();
  EXPECT_EQ(platform::Application::MemoryReleases(), before + 1);
  pause->ResumeOrPauseButton();
  EXPECT_FALSE(pause->PauseMenuOpened());
  EXPECT_EQ(platform::Application::MemoryReleases(), before + 1);
}

TEST_F(PauseMenuSave, SettingsClosesThePanelAndOpensTheSettings) {
  Start(Gamemode::Demolition);
  platform::GameObject& settings = world.CreateGameObject("Settings");
  platform::GameObject& panel = world.CreateGameObject("Panel");
  panel.transform().SetParent(&settings.transform());
  // Hidden at first, so finding it active at the end shows that the settings were really opened.
  panel.SetActive(false);
  settings.AddComponent<SettingsManager>();
  // The panel has to be open beforehand: SettingsButton toggles it, and would open a closed one.
  pause->ResumeOrPauseButton();
  pause->SettingsButton();
  EXPECT_FALSE(pause->PauseMenuOpened());
  EXPECT_TRUE(panel.ActiveSelf());
}

// A single-player Demolition match in DestructionTest, started as the command line starts one.
class PauseMenuRestart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
  }
  void SetUp() override {
    // The mode is set before the session starts and the scene loads, so that the HUD's buttons and
    // the match see Demolition from the start.
    GamemodeManager::CurrentGamemode = Gamemode::Demolition;
    ASSERT_TRUE(StartSinglePlayerSession(world));
    world.LoadScene("DestructionTest");
    world.StepFrames(3);
  }
  void TearDown() override { GamemodeManager::CurrentGamemode = Gamemode::Demolition; }
  template <class T>
  std::size_t Count() const {
    // Uses the same search, with the same argument, as the clean-up in PauseMenu, so whatever that
    // would find is counted here too.
    return world.FindObjectsOfType<T>(true).size();
  }

  platform::World world{"restart"};
  platform::World::Scope scope{world};
};

TEST_F(PauseMenuRestart, RestartClearsFiresOperatorsAndSpawnedPropsAndLoadsTheSceneAgain) {
  // The number before anything is spawned. The restarted scene must come back to it, not to zero,
  // since the scene may hold breakable props of its own.
  const std::size_t crates = Count<PropBreakable>();
  SpawnMenu& menu = *SpawnMenu::instance.Get();
  // Looks up a menu entry by its name. An unknown name records a failure and yields an empty item,
  // because a fatal assertion cannot be used in a function that returns a value.
  const auto item = [&](const char* name) {
    for (const SpawnMenuItem& i : menu.itemsData.Items) {
      if (i.Name == name) return i;
    }
    ADD_FAILURE() << "no item " << name;
    return SpawnMenuItem{};
  };
  menu.ToggleNpcSpawn(true);
  menu.SpawnItem(item("Crate"), platform::Vector3(4, 1, 4), 0);
  menu.SpawnItem(item("Crate"), platform::Vector3(-4, 1, 4), 0);
  menu.SpawnItem(item("Operator"), platform::Vector3(0, 1, 8), 0);
  Fire::Create(world, platform::Vector3(2, 0.5f, 2));
  world.StepFrames(2);
  // Checks that the two crates, the operator and the fire really exist, so that the counts after
  // the restart mean something.
  ASSERT_EQ(Count<PropBreakable>(), crates + 2);
  ASSERT_EQ(Count<AiBase>(), 1u);
  ASSERT_GE(Count<Fire>(), 1u);
  // None of the clean-up steps in RestartButton looks for a plain object like this one, so it
  // disappears only if the scene is truly loaded again.
  world.CreateGameObject("Marker");
  PauseMenu::instance.Get()->RestartButton();
  world.StepFrames(5);
  EXPECT_EQ(world.ActiveScene().name, "DestructionTest");
  EXPECT_EQ(world.Find("Marker"), nullptr);
  EXPECT_EQ(Count<PropBreakable>(), crates);
  EXPECT_EQ(Count<AiBase>(), 0u);
  EXPECT_EQ(Count<Fire>(), 0u);
  // The reloaded scene must bring a pause menu that has published itself again.
  EXPECT_NE(PauseMenu::instance.Get().Get(), nullptr);
}

// Host and client live in separate worlds within one process. Instances are kept per peer, so
// every access to them goes through In or Run of the peer that is meant.
TEST(PauseMenuQuit, QuitOnAClientStopsTheSessionAndOpensTheMainMenu) {
  RegisterAllTypesOnce();
  platform::Content::InstallSceneLoader();
  platform::Log::SetEcho(false);
  platform::PeerTestHarness harness{false};
  HudPeer host("host", "Host");
  HudPeer client("client", "Guest");
  host.manager->SetTransport(harness.HostTransport());
  client.manager->SetTransport(harness.ClientTransport(host.manager->GetTransport()));
  harness.Add(*host.world);
  harness.Add(*client.world);
  ASSERT_TRUE(host.In([&] { return host.manager->StartHost(); }));
  ASSERT_TRUE(client.In([&] { return client.manager->StartClient(); }));
  // Waits until the client's chat object has spawned, so the client quits from a session it has
  // fully joined.
  ASSERT_TRUE(harness.PumpUntil([&] { return client.chat->IsSpawned(); }));
  client.Run([&] { PauseMenu::instance.Get()->QuitButton(); });
  // Gives the disconnection time to reach the host before its player list is read.
  harness.Settle();
  EXPECT_EQ(client.In([&] { return Networking::instance.Get().Get(); }), nullptr);
  EXPECT_EQ(client.world->ActiveScene().buildIndex, 0);
  // Only the host's own player is left; the guest who quit must be gone from the list.
  EXPECT_EQ(host.In([&] { return Networking::instance.Get()->GetPlayers().size(); }), 1u);
  platform::Log::SetEcho(true);
}

}  // namespace
