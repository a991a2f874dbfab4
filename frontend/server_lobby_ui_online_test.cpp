// The lobby room against the real lobby service on 127.0.0.1: a host creates a lobby through the
// form, two clients join it through the relay, and the room shows, kicks, closes and starts.
#include "frontend/server_lobby_ui.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/chat.h"
#include "core/networking.h"
#include "frontend/lobby_player.h"
#include "frontend/online_menu_test.h"
#include "frontend/relay_manager.h"
#include "frontend/server_browser.h"
#include "modes/lobby_setting_button.h"
#include "modes/lobby_settings.h"
#include "platform/online/analytics.h"
#include "platform/online/online_test_fixture.h"
#include "platform/ui/text.h"
#include "platform/store/preference_store.h"

namespace {

using platform::World;

// Has to equal the literal in UpdateLobby. The tests also expect it on clients whose session ended
// under them, not only on those whose poll missed them.
constexpr const char* kKicked = "YOU WERE KICKED BY THE ROOM OWNER";

// Counts the lines of the analytics file that contain the event, so one line adds at most one and
// a missing file gives 0. The file may hold events from earlier tests, which is why callers
// compare against a count taken before or use a lower bound.
int Events(std::string_view name) {
  std::ifstream file(platform::Analytics::FilePath());
  const std::string wanted = "\"event\":\"" + std::string(name) + "\"";
  int count = 0;
  for (std::string line; std::getline(file, line);) count += line.find(wanted) != std::string::npos ? 1 : 0;
  return count;
}

// Gives the room of the world whose scope is active, since instance is kept per peer. Call it
// inside a World::Scope and only while that world has a room; it dereferences without a check.
ServerLobbyUi& Room() { return *ServerLobbyUi::instance.Get(); }

// Runs several menu worlds in one process and drives them together. Statics such as InLobby and
// GameStarted are kept per peer, so state is read through On or inside a World::Scope, and
// whatever crosses the network is waited for with Step rather than checked at once.
class LobbyRoomTest : public OnlineMenuTest {
 protected:
  // A menu world signed in to the test's service, its name given as on the command line.
  MenuTestWorld& MenuPeer(const std::string& nickname) {
    MenuTestWorld& peer = OnlineMenuTest::MenuPeer(nickname);
    // The scope makes the name land in this peer's state, not in that of whichever world was
    // current.
    World::Scope scope(peer.World());
    MainMenu::NameFromCommandLine = nickname;
    return peer;
  }
  // Advances each menu by one frame per round, so no peer runs ahead. The millisecond of real
  // sleep gives the sockets and the service time to deliver.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      for (auto& menu : menus_) menu->Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Runs read with the peer's world current and returns its result by value, so the value outlives
  // the scope.
  template <class F>
  auto On(MenuTestWorld& peer, F&& read) {
    World::Scope scope(peer.World());
    return read();
  }
  // True once the room is open, the manager runs as host and its relay transport is bound. Another
  // kind of transport makes the cast null and counts as not hosting.
  bool Hosting(MenuTestWorld& host) {
    return On(host, [] {
      auto* relay = dynamic_cast<platform::RelayTransport*>(MainMenu::networkManager.Get()->GetTransport());
      return Room().LobbyView->ActiveSelf() && MainMenu::networkManager.Get()->IsHost() && relay && relay->Bound();
    });
  }
  // The host's lobby for Siege on the first map, made through the form.
  void Host(MenuTestWorld& host, const std::string& name = "Test game") {
    {
      // The scope closes before the Step below, which has to drive all the worlds and not just
      // this one.
      World::Scope scope(host.World());
      host.Menu().OpenSiegeMode();
      Room().StartCreatingLobby();
      Room().lobbyNameField->SetText(name);
      Room().StartLobby();
    }
    // A fatal failure leaves only this helper. Tests that must stop with it wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(Step([&] { return Hosting(host); }));
    lobbyId_ = On(host, [] { return RelayManager::LobbyId.Get(); });
  }
  // The host's room with two players joined, once every room lists all three.
  void RoomOfThree(MenuTestWorld& host, MenuTestWorld& first, MenuTestWorld& second) {
    Host(host);
    JoinRoom(first);
    JoinRoom(second);
    // Three rows everywhere mean more than three lobby members: a row also needs the player in the
    // session, so all the connections are up.
    ASSERT_TRUE(Step([&] { return Rows(host).size() == 3 && Rows(first).size() == 3 && Rows(second).size() == 3; }));
  }
  // Joins the host's lobby as the server browser does, and opens the room.
  void JoinRoom(MenuTestWorld& peer) {
    World::Scope scope(peer.World());
    // The join has to finish first, because Onlobbyjoined reads the lobby it leaves in
    // RelayManager.
    ASSERT_TRUE(Await(RelayManager::instance.Get()->JoinLobby(lobbyId_, false)));
    Room().Onlobbyjoined();
  }
  // Each row as "name:button label".
  std::vector<std::string> Rows(MenuTestWorld& peer) {
    return On(peer, [] {
      std::vector<std::string> rows;
      // The room can be missing while the menu scene reloads; that reads as no rows, so a waiting
      // Step simply tries again.
      if (!ServerLobbyUi::instance.Get()) return rows;
      for (platform::Transform* child : Room().LobbyPlayerList->Children()) {
        auto* row = child->gameObject().GetComponent<LobbyPlayer>();
        // Each poll destroys and rebuilds the rows, and the old ones can still be children at this
        // moment. Without the check players would be listed twice.
        if (row && !child->gameObject().IsBeingDestroyed()) rows.push_back(row->PlayerName->text + ":" + row->ButtonText->text);
      }
      return rows;
    });
  }
  // Null when there are too few rows. The pointer lasts only until the next poll rebuilds the
  // list, so use it before running more frames.
  LobbyPlayer* Row(MenuTestWorld& peer, std::size_t index) {
    return On(peer, [&]() -> LobbyPlayer* {
      std::vector<LobbyPlayer*> rows;
      for (platform::Transform* child : Room().LobbyPlayerList->Children()) {
        if (!child->gameObject().IsBeingDestroyed()) rows.push_back(child->gameObject().GetComponent<LobbyPlayer>());
      }
      return index < rows.size() ? rows[index] : nullptr;
    });
  }
  // The notice a peer was sent back to the menu with; empty while it is still in the room.
  std::string Notice(MenuTestWorld& peer) {
    return On(peer, [] {
      // Both conditions are needed: CloseRoomWithNotice stores the text before the room is quit,
      // so the text alone would report a return that has not happened yet.
      const bool back = !Networking::instance.Get() && !Room().LobbyView->ActiveSelf();
      return back ? MainMenu::NotificationString.Get() : std::string();
    });
  }
  // The newest line in the room's chat box; empty while it has none.
  std::string NewestLine(MenuTestWorld& peer) {
    const std::vector<std::string> lines = ChatLines(peer);
    return lines.empty() ? std::string() : lines.back();
  }
  // The lines shown in the room's chat box, oldest first.
  std::vector<std::string> ChatLines(MenuTestWorld& peer) {
    return On(peer, [] {
      std::vector<std::string> lines;
      Chat* chat = Chat::instance.Get().Get();
      if (!chat || !chat->Content) return lines;
      for (platform::Transform* child : chat->Content->Children()) {
        auto* line = child->gameObject().GetComponent<platform::Text>();
        // Hidden lines stay among the children, so only active ones count as shown.
        if (line && child->gameObject().ActiveSelf()) lines.push_back(line->text);
      }
      return lines;
    });
  }
  // Needs a running session on the host; the instance is dereferenced unchecked.
  int SessionPlayers(MenuTestWorld& host) {
    return On(host, [] { return static_cast<int>(Networking::instance.Get()->PlayersN.Count()); });
  }
  // Asks the service from a fresh peer outside the room, so the answer does not rest on what a
  // room still remembers. Only status 404 counts; another error does not prove that the lobby is
  // gone.
  bool LobbyGone() {
    World& asker = SignedInPeer("asker");
    return AwaitError(Online(asker).Lobbies().GetLobby(lobbyId_)).status == 404;
  }

  // Set by Host, or by hand where a test creates its lobby without the form. JoinRoom and
  // LobbyGone depend on it.
  std::string lobbyId_;
};

// Follows one creation from refused names through the connection screen to the first row.
TEST_F(LobbyRoomTest, CreatingALobbyShowsTheRoomStartsTheHostAndCountsEveryPress) {
  MenuTestWorld& host = MenuPeer("Host");
  World::Scope scope(host.World());
  const int before = Events("Created lobby");
  host.Menu().OpenSiegeMode();
  Room().StartCreatingLobby();
  // One unit outside each bound: 3 letters against the minimum of 4, and 31 against the maximum of
  // 30.
  for (std::string refused : {std::string("abc"), std::string(31, 'a')}) {
    Room().lobbyNameField->SetText(refused);
    Room().StartLobby();
  }
  EXPECT_EQ(Events("Created lobby") - before, 2);
  std::string name;
  // Thirty Cyrillic letters are 30 UTF-16 units but 60 bytes of UTF-8, so a length counted in
  // bytes would refuse this name.
  for (int i = 0; i < 30; ++i) name += "Ж";
  Room().lobbyNameField->SetText(name);
  Room().StartLobby();
  // Checked without running a frame: the routine reaches its wait for the service inside
  // StartLobby, so the event and the connection screen are already there.
  EXPECT_EQ(Events("Created lobby") - before, 3);
  platform::Text& screen = *ServerBrowser::instance.Get()->ConnectigScreen;
  EXPECT_TRUE(screen.gameObject().ActiveInHierarchy());
  EXPECT_EQ(screen.text, "Creating lobby...");
  EXPECT_FALSE(screen.transform().GetChild(0)->gameObject().ActiveSelf()) << "no cancel button";
  EXPECT_FALSE(Room().LobbyCreationMenu->ActiveSelf());

  ASSERT_TRUE(Step([&] { return Hosting(host); }));
  EXPECT_FALSE(screen.gameObject().ActiveSelf());
  EXPECT_EQ(Room().LobbyNameText->text, "Public Lobby: " + name);
  EXPECT_TRUE(Room().StartServerButton->ActiveSelf());
  EXPECT_TRUE(log_.Has("Created lobby " + RelayManager::LobbyId.Get()));
  EXPECT_TRUE(log_.Has("starting host"));
  // The row needs a poll's answer and the host's own entry in the session, both of which come some
  // frames after hosting begins.
  ASSERT_TRUE(Step([&] { return Rows(host) == std::vector<std::string>{"Host:OWNER"}; }));
  // AddPlayer hides the image with the first row, so this check has to follow the wait above.
  EXPECT_FALSE(Room().LoadingImage->ActiveSelf());
  ASSERT_TRUE(Room().lobbyData.has_value());
  EXPECT_EQ(Room().lobbyData->name, name);
  // The record holds the mode's plain name, the form in which joining clients look it up.
  EXPECT_EQ(Room().lobbyData->data.at("gamemode").value, "Siege");
}

TEST_F(LobbyRoomTest, AFailedCreationShowsTheFormAgainWithItsLine) {
  MenuTestWorld& host = MenuPeer("Host");
  // Stopped only after the menu peer has signed in, so it is the creation that fails and not the
  // sign-in.
  server_->Stop();
  World::Scope scope(host.World());
  host.Menu().OpenDemolitionMode();
  Room().StartCreatingLobby();
  Room().lobbyNameField->SetText("Test game");
  Room().StartLobby();
  // This line is set after the wait for the service has failed, so the checks below see the
  // finished cleanup.
  ASSERT_TRUE(Step([&] { return Room().ErrorMsg->text == "Failed to create lobby"; }));
  EXPECT_TRUE(Room().LobbyCreationMenu->ActiveSelf());
  EXPECT_FALSE(Room().LobbyView->ActiveSelf());
  EXPECT_FALSE(ServerBrowser::instance.Get()->ConnectigScreen->gameObject().ActiveSelf());
  EXPECT_FALSE(RelayManager::InLobby.Get());
  // Hosting starts only after a successful creation, so no session may be left listening.
  EXPECT_FALSE(MainMenu::networkManager.Get()->IsListening());
}

TEST_F(LobbyRoomTest, EachPlayerHasARowOnceInTheSessionWithTheOwnerAndKickLabels) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& alice = MenuPeer("Alice");
  MenuTestWorld& bob = MenuPeer("Bob");
  Host(host);
  // A lobby player who never connects to the session.
  World& ghost = SignedInPeer("ghost");
  // Ghost is a lobby member with a nickname but has no session entry, so AddPlayer must skip it;
  // the expected rows below leave it out.
  platform::LobbyPlayerRecord stranger;
  stranger.data["Nickname"] = {"Ghost", platform::DataVisibility::Member};
  ASSERT_TRUE(OnlineTest::Await(Online(ghost).Lobbies().JoinLobbyById(lobbyId_, stranger)));
  // Alice starts from another mode, so finding Siege later proves that joining took the lobby's
  // mode.
  On(alice, [] { GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Deathmatch; });
  JoinRoom(alice);
  // Set only while Bob joins and put back at once, as the store is shared by the peers of this
  // process. Only his row should then carry the special colour and shadow checked below.
  platform::PreferenceStore::Default().SetInt("estr", 1);
  JoinRoom(bob);
  platform::PreferenceStore::Default().SetInt("estr", 0);

  const std::vector<std::string> hostRows{"Host:OWNER", "Alice:KICK", "Bob:KICK"};
  // Clients do not own the lobby, so the other players' rows have an empty button label.
  const std::vector<std::string> clientRows{"Host:OWNER", "Alice:", "Bob:"};
  ASSERT_TRUE(Step([&] { return Rows(host) == hostRows && Rows(alice) == clientRows && Rows(bob) == clientRows; }))
      << Rows(host).size() << " " << Rows(alice).size() << " " << Rows(bob).size();
  for (MenuTestWorld* client : {&alice, &bob}) {
    World::Scope scope(client->World());
    EXPECT_EQ(Room().LobbyNameText->text, "Public Lobby: Test game");
    EXPECT_EQ(Room().selectedMap->text, "Map: Outpost");
    EXPECT_EQ(Room().selectedGamemode->text, "Gamemode: Siege");
    EXPECT_EQ(GamemodeManager::CurrentGamemode.Get(), GamemodeManager::Gamemode::Siege);
    EXPECT_FALSE(Room().StartServerButton->ActiveSelf());
    EXPECT_FALSE(client->Shown("Canvas/Buttons"));
  }
  for (MenuTestWorld* peer : {&host, &alice, &bob}) {
    // Index 2 is Bob, the last to join; index 1 is Alice, who joined without the preference and
    // must have no shadow.
    const LobbyPlayer& marked = *Row(*peer, 2);
    EXPECT_EQ(marked.PlayerName->color, marked.customColor);
    EXPECT_TRUE(marked.PlayerName->shadow);
    EXPECT_FALSE(Row(*peer, 1)->PlayerName->shadow);
  }
  On(host, [&] { Row(host, 0)->OnButtonPressed(); });
  // Gives a wrongly started kick some frames to show itself before the rows are compared.
  host.Frames(2);
  EXPECT_EQ(Rows(host), hostRows) << "the owner's row does nothing";
  EXPECT_EQ(log_.Count("Kicking player"), 0);
  // A lower bound, because no count was taken beforehand: Alice and Bob add two, and earlier tests
  // may have added more.
  EXPECT_GE(Events("Joined lobby"), 2);
}

TEST_F(LobbyRoomTest, AKickSendsOnceAndTakesThePlayerToTheMenuAlsoWithoutItsPoll) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& alice = MenuPeer("Alice");
  MenuTestWorld& bob = MenuPeer("Bob");
  ASSERT_NO_FATAL_FAILURE(RoomOfThree(host, alice, bob));
  On(host, [&] {
    // Both presses happen without a frame between them, so the row is still the same object and
    // the second press arrives while the first request is open.
    LobbyPlayer& row = *Row(host, 1);
    row.OnButtonPressed();
    row.OnButtonPressed();
  });
  // Alice's own poll may see her gone before the host hears back from the service.
  ASSERT_TRUE(Step([&] { return Notice(alice) == kKicked && log_.Has("Kicking player"); }));
  // Waits a little longer, so that a second removal would have time to reach the log.
  Frames(10);
  EXPECT_EQ(log_.Count("Kicking player"), 1);

  // With his coroutines stopped Bob cannot notice his absence from the lobby, so only the host
  // dropping him from the session can send him back.
  On(bob, [] { Room().StopAllCoroutines(); });
  // Alice's row must be gone first, since index 1 below has to be Bob.
  ASSERT_TRUE(Step([&] { return Rows(host) == std::vector<std::string>{"Host:OWNER", "Bob:KICK"}; }));
  On(host, [&] { Row(host, 1)->OnButtonPressed(); });
  ASSERT_TRUE(Step([&] { return Notice(bob) == kKicked; }));
  EXPECT_EQ(log_.Count("Kicking player"), 2);
  EXPECT_TRUE(Step([&] { return SessionPlayers(host) == 1; }));
  EXPECT_TRUE(Step([&] { return On(bob, [&] { return bob.Shown("Canvas/NotificationView"); }); }))
      << "the reloaded menu shows the notice";
}

TEST_F(LobbyRoomTest, TwoPlayersOfOneNameStayInTheSessionWhenTheLobbyKicksOne) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& first = MenuPeer("Carol");
  MenuTestWorld& second = MenuPeer("Carol");
  ASSERT_NO_FATAL_FAILURE(RoomOfThree(host, first, second));
  // Without their polls neither Carol leaves by herself, so the session count shows only what the
  // host did.
  for (MenuTestWorld* carol : {&first, &second}) On(*carol, [] { Room().StopAllCoroutines(); });
  On(host, [&] { Row(host, 1)->OnButtonPressed(); });
  ASSERT_TRUE(Step([&] { return log_.Has("Kicking player"); }));
  Frames(30);
  // Host and both Carols remain: the nickname matches two session players, so KickFromSession
  // drops neither.
  EXPECT_EQ(SessionPlayers(host), 3);
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "2 players in the session carry that name"), 1);
}

TEST_F(LobbyRoomTest, ADeletedLobbyClosesTheClientsRooms) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& alice = MenuPeer("Alice");
  Host(host);
  JoinRoom(alice);
  ASSERT_TRUE(Step([&] { return Rows(alice).size() == 2; }));
  // Deletes the lobby without starting a match. GameStarted and LoadingStarted stay false, so
  // Alice's failed poll counts as a closed room and not as the start of loading.
  On(host, [] { RelayManager::instance.Get()->StopLobby(); });
  ASSERT_TRUE(Step([&] { return Notice(alice) == "Lobby closed"; }));
  EXPECT_TRUE(log_.Has("Updating lobby failed "));
  // UpdateLobby logs this only on the way to closing the room; False shows that the client was not
  // loading.
  EXPECT_TRUE(log_.Has("Loading started: False"));
}

TEST_F(LobbyRoomTest, TheHostLeavingSendsTheClientsBackAsKicked) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& alice = MenuPeer("Alice");
  MenuTestWorld& bob = MenuPeer("Bob");
  ASSERT_NO_FATAL_FAILURE(RoomOfThree(host, alice, bob));
  // Without their polls, only the session's end tells them.
  for (MenuTestWorld* client : {&alice, &bob}) On(*client, [] { Room().StopAllCoroutines(); });
  // Quitting as host stops the session, which ends the clients' connections, and leaves the lobby,
  // which the check below expects the service to have deleted.
  On(host, [] { Room().OnLobbyQuit(); });
  EXPECT_TRUE(Step([&] { return Notice(alice) == kKicked && Notice(bob) == kKicked; }));
  EXPECT_TRUE(LobbyGone());
}

TEST_F(LobbyRoomTest, AStartAloneIsRefusedInTheChatUnlessTheDeveloperSwitchIsOn) {
  MenuTestWorld& host = MenuPeer("Host");
  Host(host);
  World::Scope scope(host.World());
  const int before = Events("Started multiplayer game");
  Room().StartServer();
  EXPECT_EQ(NewestLine(host), "Can't start server with only one player");
  // A refused start must leave the room as it was: still in the lobby and with the poll's flag
  // unset.
  EXPECT_FALSE(ServerLobbyUi::GameStarted.Get());
  EXPECT_TRUE(RelayManager::InLobby.Get());
  // Set inside the host's scope, so the switch applies to this peer only.
  ServerLobbyUi::AllowLoneStart = true;
  Room().StartServer();
  EXPECT_TRUE(ServerLobbyUi::GameStarted.Get());
  // The refused press and the accepted one both count, because the event is sent before the check
  // for a lone player.
  EXPECT_EQ(Events("Started multiplayer game") - before, 2);
  EXPECT_TRUE(Step([&] { return host.World().ActiveScene().name == "Outpost"; }));
}

TEST_F(LobbyRoomTest, ALineTypedInTheRoomReachesEveryRoomsBoxAndStays) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& alice = MenuPeer("Alice");
  Host(host);
  JoinRoom(alice);
  // Two rows at Alice's mean that both players are in the session, so a chat line has somebody to
  // reach.
  ASSERT_TRUE(Step([&] { return Rows(alice).size() == 2; }));
  On(alice, [] {
    Chat& chat = *Chat::instance.Get();
    EXPECT_TRUE(chat.ChatOpened);
    EXPECT_TRUE(chat.ChatField->gameObject().ActiveInHierarchy());
    chat.text->SetText("hello room");
    chat.SendChatMessage();
  });
  // The sender's box must show the same formatted line as the host's, name included.
  const std::string line = "(Alice): hello room";
  ASSERT_TRUE(Step([&] { return NewestLine(host) == line && NewestLine(alice) == line; }))
      << NewestLine(host) << " / " << NewestLine(alice);
  const std::size_t lines = ChatLines(alice).size();
  // Runs long enough for a line that fades or is removed after a time to disappear, which must not
  // happen in the room.
  Frames(400);
  EXPECT_EQ(ChatLines(alice).size(), lines) << "the room keeps its lines";
  EXPECT_EQ(NewestLine(alice), line);
  EXPECT_TRUE(On(alice, [] { return Chat::instance.Get()->ChatField->gameObject().ActiveSelf(); }));
}

// Host and clients take the match with the host's options; the clients' polls end without a notice.
TEST_F(LobbyRoomTest, TheStartTakesEveryPeerIntoTheMatchWithTheHostsDifficulty) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& alice = MenuPeer("Alice");
  MenuTestWorld& bob = MenuPeer("Bob");
  ASSERT_NO_FATAL_FAILURE(RoomOfThree(host, alice, bob));
  On(host, [] {
    Room().OpenLobbySettings();
    // The first entry of the list is taken to be the difficulty, and the assertion on its name
    // stops the lambda if the order ever changes.
    LobbySettings& options = *Room().GetComponent<LobbySettings>();
    LobbySettingButton& difficulty = *options.List->GetChild(0)->gameObject().GetComponent<LobbySettingButton>();
    ASSERT_EQ(difficulty.ls->SettingName, "Difficulty");
    difficulty.SelectNext();
    difficulty.SelectNext();
  });
  const auto difficulty = [&](MenuTestWorld& peer) { return On(peer, [] { return LobbySettings::GetSetting("difficulty"); }); };
  // Waits until the clients hold the host's choice before the start, so the values checked after
  // loading do not depend on a late update.
  ASSERT_TRUE(Step([&] { return difficulty(alice) == 3 && difficulty(bob) == 3; }));

  On(host, [] { Room().StartServer(); });
  // Read straight after the call: StartServer copies the settings to settinsGlobal before it sets
  // GameStarted.
  EXPECT_TRUE(On(host, [] {
    return ServerLobbyUi::GameStarted.Get() &&
           LobbySettings::settinsGlobal.Get() == Room().GetComponent<LobbySettings>()->Settings;
  }));
  // The loading call reaches the clients in a moment of their time, inside their next poll's wait.
  const auto loading = [&](MenuTestWorld& peer) {
    return On(peer, [] { return MapSelectionScreen::instance.Get()->LoadingStarted; });
  };
  // Steps of 0.0001 seconds add up to at most 0.2 seconds of world time over 2000 rounds, less
  // than the one second between polls. The real sleeps still let the call arrive, so it can be
  // seen before the next poll finds the lobby missing.
  for (int i = 0; i < 2000 && !(loading(alice) && loading(bob)); ++i) {
    host.World().Step(0.0001f);
    alice.World().Step(0.0001f);
    bob.World().Step(0.0001f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(loading(alice) && loading(bob)) << "the loading call did not reach " << (loading(alice) ? "Bob" : "Alice");
  // StartServer stops the lobby once loading begins, so Carol's late join below must fail.
  EXPECT_TRUE(LobbyGone());
  MenuTestWorld& carol = MenuPeer("Carol");
  EXPECT_FALSE(On(carol, [&] { return Await(RelayManager::instance.Get()->JoinLobby(lobbyId_, false)); }));
  ASSERT_TRUE(Step([&] {
    return On(host, [&] { return host.World().ActiveScene().name == "Outpost"; }) &&
           On(alice, [&] { return alice.World().ActiveScene().name == "Outpost"; }) &&
           On(bob, [&] { return bob.World().ActiveScene().name == "Outpost"; });
  })) << host.World().ActiveScene().name << " " << alice.World().ActiveScene().name << " " << bob.World().ActiveScene().name;
  // The clients' polls met a deleted lobby while loading, which has to end them without an error
  // or a notice.
  EXPECT_FALSE(log_.Has("Updating lobby failed"));
  for (MenuTestWorld* peer : {&host, &alice, &bob}) {
    EXPECT_EQ(difficulty(*peer), 3);
    EXPECT_EQ(On(*peer, [] { return MainMenu::NotificationString.Get(); }), "");
  }
}

// Checks that a foreign mode name closes the room and leaves the client's own mode alone.
TEST_F(LobbyRoomTest, ALobbyOfAnUnknownModeIsQuitWithTheClosedNotice) {
  MenuTestWorld& host = MenuPeer("Host");
  MenuTestWorld& alice = MenuPeer("Alice");
  {
    World::Scope scope(host.World());
    // Goes past the form, which can only send the current mode's name. The steps the form's
    // routine would take to begin hosting are therefore done by hand below.
    ASSERT_TRUE(Await(RelayManager::instance.Get()->CreateLobby("Odd game", "Host", "Outpost", "Nonsense", false)));
    lobbyId_ = RelayManager::LobbyId.Get();
    Networking::RunningSingleplayer = false;
    Networking::StartServer();
  }
  // Hosting cannot be used here: it also wants LobbyView open, and only the form's path opens it
  // for a host.
  ASSERT_TRUE(Step([&] {
    return On(host, [] {
      auto* relay = dynamic_cast<platform::RelayTransport*>(MainMenu::networkManager.Get()->GetTransport());
      return relay && relay->Bound();
    });
  }));
  // A mode that differs from the one Host would choose, so the last check can tell whether joining
  // touched it.
  On(alice, [] { GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Deathmatch; });
  JoinRoom(alice);
  // No frame is needed, because Onlobbyjoined checks the mode before it returns.
  EXPECT_TRUE(log_.Has("The lobby's game mode \"Nonsense\" is none of the game's"));
  ASSERT_TRUE(Step([&] { return Notice(alice) == "Lobby closed"; }));
  EXPECT_EQ(On(alice, [] { return GamemodeManager::CurrentGamemode.Get(); }), GamemodeManager::Gamemode::Deathmatch);
}

}  // namespace
