// The match options' rows in the menu (which options show for a mode and map, the arrows, the
// override, the exact-name take-over) and the hand-over of the host's choices to two clients,
// stepped side by side in one process over the in-memory transport and over ENet.
#include "modes/lobby_settings.h"

#include <gtest/gtest.h>

#include "core/networking.h"
#include "frontend/menu_test_world.h"
#include "frontend/server_lobby_ui.h"
#include "modes/lobby_setting_button.h"
#include "platform/net/peer_test_harness.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;
using Behaviour = LobbySetting::LobbySettingCustomMapBehaviour;
using platform::World;

// Every option made here starts at choice 0, so its row shows "A", and 2 is its last valid index.
LobbySetting Option(std::string name, std::vector<std::string> modes, Behaviour behaviour = Behaviour::none) {
  LobbySetting option;
  option.SettingName = std::move(name);
  option.Gamemodes = std::move(modes);
  option.Choices = {"A", "B", "C"};
  option.Description = "About " + option.SettingName;
  option.CustomMapBehaviour = behaviour;
  return option;
}

// The room instance is kept per peer, so in the network tests the caller must first enter the
// World::Scope of the peer whose options it wants.
LobbySettings& RoomOptions() { return *ServerLobbyUi::instance.Get()->GetComponent<LobbySettings>(); }

// The rows under `parent` still standing, in order.
std::vector<LobbySettingButton*> Rows(platform::Transform* parent) {
  std::vector<LobbySettingButton*> rows;
  for (platform::Transform* child : parent->Children()) {
    // A rebuild destroys the old rows and adds the new ones under the same parent. A destroyed row
    // can still be listed there, and without this check it would be counted beside its
    // replacement.
    if (child->gameObject().IsBeingDestroyed()) continue;
    if (auto* row = child->gameObject().GetComponent<LobbySettingButton>()) rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> RowNames(platform::Transform* parent) {
  std::vector<std::string> names;
  for (LobbySettingButton* row : Rows(parent)) names.push_back(row->SettingName->text);
  return names;
}

// Only the custom flag matters to the option rows; the other map values are filler.
void SelectMap(bool custom) {
  Map map("Outpost", 1, "", custom);
  MapSelectionScreen::selectedMap = map;
}

// Runs one list of four options through five pairs of mode and map and compares the names of the
// rows built. "Capitalised" appears in no expected list, because the mode's name is lowered before
// the comparison and its entries are not.
TEST(LobbySettingRows, ShowTheOptionsOfTheModeAndTheMap) {
  MenuTestWorld menu;
  LobbySettings& options = RoomOptions();
  *options.Settings = {Option("Siege only", {"siege"}), Option("Custom siege", {"siege", "demolition"},
                                                                 Behaviour::onlyOnCustomMap),
                       Option("Capitalised", {"Siege", "Demolition", "Building"}),
                       Option("Everywhere", {"demolition", "siege", "building", "deathmatch"})};
  struct Case {
    Gamemode mode;
    bool custom;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {Gamemode::Siege, false, {"Siege only", "Everywhere"}},
      {Gamemode::Siege, true, {"Siege only", "Custom siege", "Everywhere"}},
      {Gamemode::Demolition, false, {"Everywhere"}},
      {Gamemode::Demolition, true, {"Custom siege", "Everywhere"}},
      {Gamemode::Deathmatch, true, {"Everywhere"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(GamemodeManager::GamemodeName(c.mode)) + (c.custom ? " custom" : " built-in"));
    GamemodeManager::CurrentGamemode = c.mode;
    SelectMap(c.custom);
    (*options.Settings)[1].Choice = 2;
    // Choice 2 was set just before on "Custom siege", so the check below also covers the cases in
    // which that option is filtered out and gets no row.
    options.ReloadAllSettings(true);
    EXPECT_EQ(RowNames(options.SinglePlayerList.Get()), c.shown);
    EXPECT_TRUE(Rows(options.List.Get()).empty()) << "the lobby window is rebuilt only by its own calls";
    EXPECT_EQ((*options.Settings)[1].Choice, 2) << "a hidden option keeps its choice";
    menu.Frames(1);
  }
  // The last case is Deathmatch, which only "Everywhere" lists, so the single row left belongs to
  // the last record of the list.
  const LobbySettingButton& first = *Rows(options.SinglePlayerList.Get()).front();
  EXPECT_EQ(first.Selected->text, "A");
  EXPECT_EQ(first.Description->text, "About Everywhere");
  EXPECT_EQ(first.ls.get(), &options.Settings->back()) << "a row holds the record of the list itself";
}

// Drives the real buttons of the single-player map list, so a tap runs through SelectNext or
// SelectPrevious, Step and UpdateSetting.
TEST(LobbySettingRows, TheArrowsStepThroughTheChoicesAndStopAtBothEnds) {
  MenuTestWorld menu;
  LobbySettings& options = RoomOptions();
  *options.Settings = {Option("Difficulty", {"siege"})};
  menu.Menu().OpenSiegeMode();
  menu.Frames(1);
  const std::string row = "Canvas/MapSelection/Panel/Options/Viewport/Content/LobbySetting";
  ASSERT_TRUE(menu.Shown(row + "/Choice/Previous"));
  const auto selected = [&] { return menu.Object(row + "/Choice/Selected")->GetComponent<platform::Text>()->text; };
  // At choice 0 Step returns before it calls UpdateSetting, which is why the global list is still
  // unset afterwards.
  menu.Tap(row + "/Choice/Previous");
  EXPECT_EQ(options.Settings->front().Choice, 0);
  EXPECT_EQ(LobbySettings::settinsGlobal.Get(), nullptr) << "nothing changed, nothing taken over";
  // Three taps from "A" give indices 1, 2 and 2: the third finds Choice equal to the last index
  // and changes nothing.
  for (const char* expected : {"B", "C", "C"}) {
    menu.Tap(row + "/Choice/Next");
    EXPECT_EQ(selected(), expected);
  }
  EXPECT_EQ(options.Settings->front().Choice, 2);
  EXPECT_EQ(LobbySettings::settinsGlobal.Get(), options.Settings);
  menu.Tap(row + "/Choice/Previous");
  EXPECT_EQ(selected(), "B");
  // The option is named "Difficulty"; the lookup lowers both names, so this spelling finds it at
  // index 1, the "B" just selected.
  EXPECT_EQ(LobbySettings::GetSetting("difficulty"), 1);
}

// Two options are rebuilt together: one with an override of 2, and one whose choice 7 lies beyond
// its three texts.
TEST(LobbySettingRows, TheOverrideReturnsOnEachRebuildAndABadChoiceShowsNothing) {
  MenuTestWorld menu;
  LobbySettings& options = RoomOptions();
  LobbySetting fixed = Option("Fixed", {"siege"});
  fixed.PcChoiceOverride = 2;
  LobbySetting broken = Option("Broken", {"siege"});
  broken.Choice = 7;
  *options.Settings = {fixed, broken};
  GamemodeManager::CurrentGamemode = Gamemode::Siege;
  for (int rebuild = 0; rebuild < 2; ++rebuild) {
    // Setting the choice back to 0 makes each pass prove that the rebuild itself restores 2. The
    // first pass builds the single-player rows and the second the lobby rows, which are the ones
    // read after the loop.
    options.Settings->front().Choice = 0;
    options.ReloadAllSettings(rebuild == 0);
    EXPECT_EQ(options.Settings->front().Choice, 2) << rebuild;
  }
  const std::vector<LobbySettingButton*> rows = Rows(options.List.Get());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->Selected->text, "C");
  EXPECT_EQ(rows[1]->Selected->text, "");
}

// The two names differ only in case, so a comparison that ignored case would change the first
// option instead of the second.
TEST(LobbySettingRows, UpdateSettingTakesOverTheOptionOfExactlyThatName) {
  MenuTestWorld menu;
  LobbySettings& options = RoomOptions();
  *options.Settings = {Option("difficulty", {"siege"}), Option("Difficulty", {"siege"})};
  // This is a copy, unlike the record a row passes, so UpdateSetting has to write it back into the
  // list.
  LobbySetting changed = (*options.Settings)[1];
  changed.Choice = 2;
  options.UpdateSetting(changed);
  EXPECT_EQ((*options.Settings)[0].Choice, 0);
  EXPECT_EQ((*options.Settings)[1].Choice, 2);
  EXPECT_EQ(LobbySettings::settinsGlobal.Get(), options.Settings);
}

// A host and two clients at the menu, each with the session object, as the lobby flows start them.
class LobbySettingsNetTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the transport: false is the in-memory one, true is ENet. All three worlds
  // are added to the harness, but only the host is started here; each test joins its clients when
  // it needs them.
  LobbySettingsNetTest() : peers_(GetParam()) {
    peers_.Add(host_.World());
    peers_.Add(alice_.World());
    peers_.Add(bob_.World());
    Start(host_, peers_.HostTransport(), "Host");
    World::Scope scope(host_.World());
    Networking::StartServer();
  }
  // Prepares a peer without connecting it: inside that peer's world it sets the transport and the
  // connection data, then creates the session object. Starting the server or the client is left to
  // the caller and comes afterwards.
  void Start(MenuTestWorld& peer, std::unique_ptr<platform::Transport> transport, std::string_view name) {
    World::Scope scope(peer.World());
    platform::NetworkManager& manager = *MainMenu::networkManager.Get();
    manager.SetTransport(std::move(transport));
    manager.ConnectionData = platform::text::Utf8ToUtf16Le(name);
    Networking::RunningSingleplayer = false;
    ASSERT_NE(platform::Content::Instantiate(peer.World(), "Network/Networking"), nullptr);
  }
  void Join(MenuTestWorld& peer, std::string_view name) {
    // The host's transport is read inside the host's scope, which ends with the lambda, before
    // Start and StartClient enter the scope of the joining peer.
    platform::Transport* hosting = [&] {
      World::Scope scope(host_.World());
      return MainMenu::networkManager.Get()->GetTransport();
    }();
    Start(peer, peers_.ClientTransport(hosting), name);
    World::Scope scope(peer.World());
    ASSERT_TRUE(MainMenu::networkManager.Get()->StartClient());
  }
  bool Joined(MenuTestWorld& peer) {
    World::Scope scope(peer.World());
    // Being connected is not enough: the tests read and call the room's options, so the object
    // that carries them must be spawned on this peer as well.
    return MainMenu::networkManager.Get()->IsConnectedClient() && RoomOptions().IsSpawned();
  }
  // The host's change of option `index` to `choice`, as its row's arrows make it.
  void HostChooses(std::size_t index, std::int32_t choice) {
    World::Scope scope(host_.World());
    LobbySetting& option = (*RoomOptions().Settings)[index];
    // The record in the list is changed in place and then passed itself, so UpdateSetting takes
    // the path that copies nothing and goes on to send.
    option.Choice = choice;
    RoomOptions().UpdateSetting(option);
  }
  std::vector<std::int32_t> Choices(MenuTestWorld& peer) {
    World::Scope scope(peer.World());
    std::vector<std::int32_t> choices;
    for (const LobbySetting& option : *RoomOptions().Settings) choices.push_back(option.Choice);
    return choices;
  }

  // Declared before the worlds, the harness is constructed first and destroyed last, so it
  // outlives the three worlds added to it.
  platform::PeerTestHarness peers_;
  MenuTestWorld host_, alice_, bob_;
};

// Both clients have the settings window open before the host chooses, so the rows checked at the
// end must have been rebuilt by the arriving call.
TEST_P(LobbySettingsNetTest, TheHostsChangeReachesBothClientsRowsAndTheirGlobalList) {
  Join(alice_, "Alice");
  Join(bob_, "Bob");
  ASSERT_TRUE(peers_.PumpUntil([&] { return Joined(alice_) && Joined(bob_); }));
  for (MenuTestWorld* client : {&alice_, &bob_}) {
    World::Scope scope(client->World());
    // The mode is set for each peer on its own, and the rows depend on it.
    GamemodeManager::CurrentGamemode = Gamemode::Siege;
    ServerLobbyUi::instance.Get()->OpenLobbySettings();
  }
  HostChooses(0, 3);  // Difficulty: Very hard
  ASSERT_TRUE(peers_.PumpUntil([&] { return Choices(alice_)[0] == 3 && Choices(bob_)[0] == 3; }));
  for (MenuTestWorld* client : {&alice_, &bob_}) {
    World::Scope scope(client->World());
    LobbySettings& options = RoomOptions();
    EXPECT_EQ(LobbySettings::settinsGlobal.Get(), options.Settings);
    EXPECT_EQ(LobbySettings::GetSetting("difficulty"), 3);
    const std::vector<LobbySettingButton*> rows = Rows(options.List.Get());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]->Selected->text, "Very hard");
    EXPECT_FALSE(rows[0]->transform().GetChild(1)->GetChild(0)->gameObject().ActiveSelf()) << "no arrows on a client";
    EXPECT_FALSE(rows[0]->transform().GetChild(1)->GetChild(2)->gameObject().ActiveSelf());
  }
}

// Both changes are made before the client exists, so it can learn them only from the replay that
// newPlayer sends.
TEST_P(LobbySettingsNetTest, AClientJoiningAfterTwoChangesHasEveryOptionWhenApproved) {
  HostChooses(0, 2);
  HostChooses(4, 7);  // Number of bots: 8
  const std::vector<std::int32_t> hosts = Choices(host_);
  Join(alice_, "Alice");
  ASSERT_TRUE(peers_.PumpUntil([&] { return Joined(alice_); }));
  // Nothing is pumped between the join and this comparison: the whole replay must have arrived by
  // the time the client counts as joined.
  EXPECT_EQ(Choices(alice_), hosts);
  World::Scope scope(alice_.World());
  EXPECT_EQ(LobbySettings::GetSetting("Number of bots"), 7);
}

// Sends bad pairs straight through the client call, since UpdateSetting takes its index from its
// own loop and could not produce them.
TEST_P(LobbySettingsNetTest, AnOptionOrChoiceOutsideTheListChangesNothing) {
  Join(alice_, "Alice");
  ASSERT_TRUE(peers_.PumpUntil([&] { return Joined(alice_); }));
  const std::vector<std::int32_t> before = Choices(alice_);
  const struct {
    // The first three pairs name no option: one past the end, one negative and one far too large.
    // The last three name a real option but a choice it does not have.
    std::int32_t setting, choice;
  } cases[] = {{7, 0}, {-1, 0}, {1 << 30, 0}, {0, 4}, {0, -1}, {1, 2}};
  for (const auto& c : cases) {
    World::Scope scope(host_.World());
    RoomOptions().UpdateSettingOnClients_ClientRpc(c.setting, c.choice);
  }
  // The expected outcome is that nothing changes, so there is no condition to wait for; the calls
  // are delivered first and the choices compared afterwards.
  peers_.Settle();
  // Each refusal is a rate-limited warning, which a repeated run of this test may not see again.
  EXPECT_EQ(Choices(alice_), before);
}

// Each network test runs twice, and the suffix in its name tells which transport was used.
INSTANTIATE_TEST_SUITE_P(Transports, LobbySettingsNetTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Enet" : "Loopback"; });

}  // namespace
