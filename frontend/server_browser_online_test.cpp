// The server browser against the lobby service on 127.0.0.1: refreshing the list, joining a listed
// lobby (its time-out, giving it up, choosing another lobby meanwhile) and joining by code. The
// service holds chosen answers on cue, so a join can be caught half-way.
#include "frontend/server_browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "core/networking.h"
#include "frontend/online_menu_test.h"
#include "frontend/server_lobby_ui.h"
#include "platform/net/network_manager.h"
#include "platform/net/relay_transport.h"
#include "platform/online/analytics.h"

namespace {

using platform::World;

// Holds the service's answers to one request path until released.
class AnswerGate {
 public:
  // One path is held at a time. The waiting count starts again from zero, so that a test sees
  // answers caught by this hold and not by an earlier one.
  void Hold(std::string path) {
    std::lock_guard lock(mutex_);
    held_ = std::move(path);
    waiting_ = 0;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      held_.clear();
    }
    // Notifies after the mutex is free, so a woken serving thread can take it at once. Calling
    // this with nothing held does no harm, which TearDown relies on.
    released_.notify_all();
  }
  // How many answers are being held.
  int Waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  // How many requests for `path` were answered or are being held.
  int Count(const std::string& path) {
    std::lock_guard lock(mutex_);
    return counts_[path];
  }
  // On a serving thread; never longer than a few seconds, so a failing test cannot hang the service.
  void Pass(const std::string& path) {
    std::unique_lock lock(mutex_);
    // Counted before the hold is checked, so a request shows up in Count while its answer is still
    // held back.
    ++counts_[path];
    if (held_.empty() || path != held_) return;
    ++waiting_;
    // The wait gives up the mutex while it sleeps, so the test thread can go on calling Waiting,
    // Count and Release. The condition guards against wake-ups that come without a release.
    released_.wait_for(lock, std::chrono::seconds(8), [this] { return held_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::string held_;
  // Counts the answers caught since the last Hold; Release leaves it unchanged.
  int waiting_ = 0;
  // Runs on for the whole test, so callers compare a value from before an action with one from
  // after it.
  std::map<std::string, int> counts_;
};

constexpr const char* kQuery = "/v1/lobbies/query";

// Puts the gate in front of the service's answers and gives the tests short ways to read the
// guest's screens. The static helpers find the browser through ServerBrowser::instance, which is
// local to a peer, so they have to run inside a World::Scope of the guest.
class ServerBrowserOnlineTest : public OnlineMenuTest {
 protected:
  ServerBrowserOnlineTest() {
    // The response already exists when this runs, so a held lobby join has taken effect in the
    // service while the guest still waits for it. That is why the tests that give up a join wait
    // for the player count to fall back to 1.
    config_.beforeAnswer = [this](const services::lobby::HttpRequest& request, const services::lobby::HttpResponse&) {
      gate_.Pass(request.path);
    };
  }
  void TearDown() override {
    // Goes first, because a serving thread still blocked in Pass could hold up the teardown for as
    // long as the gate's limit.
    gate_.Release();
    OnlineMenuTest::TearDown();
  }
  static ServerBrowser& Browser() { return *ServerBrowser::instance.Get(); }
  // A host in a lobby of its own, hosting through the relay; returns the lobby's id.
  std::string Host(const std::string& lobbyName, bool privateLobby = false) {
    MenuTestWorld& host = MenuPeer("Host of " + lobbyName);
    EXPECT_TRUE(Create(host, privateLobby, lobbyName));
    World::Scope scope(host.World());
    hosts_.push_back(&host);
    Networking::RunningSingleplayer = false;
    Networking::StartServer();
    // Waits for the host's transport to be bound to the relay; returning sooner would let a guest
    // try to join a host that is not there yet. The condition enters the host's world itself and
    // so does not depend on the scope in force when Step calls it.
    EXPECT_TRUE(Step([&] {
      World::Scope hostScope(host.World());
      auto* relay = dynamic_cast<platform::RelayTransport*>(MainMenu::networkManager.Get()->GetTransport());
      return relay && relay->Bound();
    }));
    // Read inside the host's scope, so this is the host's own lobby and not the guest's.
    return RelayManager::LobbyId.Get();
  }
  // The guest's browser opened and its list filled with `count` lobbies.
  void OpenBrowser(MenuTestWorld& guest, std::size_t count) {
    World::Scope scope(guest.World());
    // Toggles the panel, so the browser has to be closed beforehand. The list is empty until the
    // answer arrives, which makes the row count a sign that the query has ended.
    Browser().ToggleView();
    EXPECT_TRUE(Step([&] { return Browser().Servers.size() == count; })) << Browser().Servers.size() << " listed";
  }
  // The listed row of the lobby named `name`.
  static ServerUi& RowNamed(const std::string& name) {
    // Returns the first match, so a test that uses this gives its lobbies different names.
    for (const ::ServerInfo& server : Browser().Servers) {
      if (server.Name == name) return *server.UiInstance->GetComponent<ServerUi>();
    }
    ADD_FAILURE() << name << " is not listed";
    // A reference has to be returned even after the failure is recorded, so the first row stands
    // in. With an empty list, at() throws instead of giving an invalid reference.
    return *Browser().Servers.at(0).UiInstance->GetComponent<ServerUi>();
  }
  static bool Showing(const platform::Ref<platform::GameObject>& object) { return object && object->ActiveSelf(); }
  static bool Connecting() { return Browser().ConnectigScreen->gameObject().ActiveSelf(); }
  static std::string Message() { return Browser().DisconnectionMessage->text; }
  // Looks through the first host's eyes whichever lobby is asked about, so a test needs at least
  // one host.
  std::size_t PlayersIn(const std::string& id) { return Seen(*hosts_.front(), id).players.size(); }
  bool HeldAnswerWaits() {
    return Step([&] { return gate_.Waiting() > 0; });
  }
  static std::string LobbyJoinPath(const std::string& id) { return "/v1/lobbies/" + id + "/join"; }

  AnswerGate gate_;
  std::vector<MenuTestWorld*> hosts_;
};

TEST_F(ServerBrowserOnlineTest, OpeningClosingAndTheButtonRefreshButTheButtonWaitsTwoSeconds) {
  Host("Alpha");
  MenuTestWorld& guest = MenuPeer("Guest");
  OpenBrowser(guest, 1);
  World::Scope scope(guest.World());
  EXPECT_TRUE(guest.Shown("Canvas/ServerBrowser/Panel"));
  // Whether the action asks the service again; the list is the same afterwards either way.
  const auto refreshes = [&](const std::function<void()>& action) {
    // The service's request count is compared instead of the rows, because the same single lobby
    // is listed whether or not a refresh took place.
    const int before = gate_.Count(kQuery);
    action();
    // Gives a request time to reach the service before the count is read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const bool asked = gate_.Count(kQuery) > before;
    EXPECT_TRUE(Step([&] { return Browser().Servers.size() == 1; }));
    return asked;
  };
  EXPECT_TRUE(refreshes([] { Browser().ToggleView(); })) << "closing";
  EXPECT_FALSE(guest.Shown("Canvas/ServerBrowser/Panel"));
  EXPECT_TRUE(refreshes([] { Browser().ToggleView(); })) << "opening";
  // Works directly after opening, since ToggleView does not start the button's interval.
  EXPECT_TRUE(refreshes([] { Browser().RefreshButtonPressed(); })) << "the button";
  EXPECT_FALSE(refreshes([] { Browser().RefreshButtonPressed(); })) << "the button again at once";
  // The accepted press set the interval to 2 s. After 1.8 s some 0.2 s are left at most and the
  // press is refused; another 0.3 s makes 2.1 s and it is accepted. The refused presses in between
  // did not restart the interval.
  guest.Seconds(1.8f);
  EXPECT_FALSE(refreshes([] { Browser().RefreshButtonPressed(); })) << "the button within 2 s";
  guest.Seconds(0.3f);
  EXPECT_TRUE(refreshes([] { Browser().RefreshButtonPressed(); })) << "the button after 2 s";
}

TEST_F(ServerBrowserOnlineTest, ALaterRefreshDropsTheAnswerOfAnEarlierOne) {
  Host("Alpha");
  Host("Bravo");
  MenuTestWorld& guest = MenuPeer("Guest");
  World::Scope scope(guest.World());
  // Holds back the first query so that the second ToggleView starts a newer refresh before any
  // answer is in. If both answers were listed, the two lobbies would give four records.
  gate_.Hold(kQuery);
  Browser().ToggleView();
  ASSERT_TRUE(HeldAnswerWaits());
  Browser().ToggleView();
  gate_.Release();
  ASSERT_TRUE(Step([&] { return Browser().Servers.size() == 2; }));
  // Leaves time for the dropped answer to do harm if it were listed after all.
  guest.Frames(30);
  ASSERT_EQ(Browser().Servers.size(), 2u);
  int rows = 0;
  // Rows on their way out can still be children, so they are not counted.
  for (platform::Transform* child : Browser().ServerListParent->Children()) rows += !child->gameObject().IsBeingDestroyed();
  EXPECT_EQ(rows, 2);
}

TEST_F(ServerBrowserOnlineTest, AFailingQueryLeavesTheListEmptyWithAnErrorLine) {
  Host("Alpha");
  MenuTestWorld& guest = MenuPeer("Guest");
  OpenBrowser(guest, 1);
  // The list holds one row at this point, so finding it empty afterwards shows that the refresh
  // cleared it although no answer replaced it.
  server_->Stop();
  World::Scope scope(guest.World());
  Browser().RefreshList();
  ASSERT_TRUE(Step([&] { return log_.Has("Cannot list lobbies: "); }));
  EXPECT_TRUE(Browser().Servers.empty());
  // Lets the destroyed row leave its parent.
  guest.Frames(2);
  EXPECT_TRUE(Browser().ServerListParent->Children().empty());
}

TEST_F(ServerBrowserOnlineTest, ThePublicLobbiesAreListedInNameOrderAndAPrivateOneIsJoinedByItsCode) {
  // Hosted against the alphabet, so the order checked below has to come from the browser's sort.
  Host("Zulu");
  Host("Alpha");
  const std::string hidden = Host("Hidden", true);
  std::string code;
  {
    World::Scope scope(hosts_.back()->World());
    // The code is taken from the host's own view of its lobby; the guest could not find it in the
    // list.
    code = RelayManager::instance.Get()->LobbyIn.lobbyCode;
  }
  MenuTestWorld& guest = MenuPeer("Guest");
  // Three lobbies are open but two are expected, as the private one stays out of the public query.
  OpenBrowser(guest, 2);
  World::Scope scope(guest.World());
  EXPECT_EQ(Browser().Servers[0].Name, "Alpha");
  EXPECT_EQ(Browser().Servers[1].Name, "Zulu");
  EXPECT_EQ(RowNamed("Alpha").OwnerName->text, "Host");
  EXPECT_EQ(RowNamed("Alpha").Code, "") << "a public view hides the code";

  Browser().OpenJoinByCodeWindow();
  EXPECT_FALSE(guest.Shown("Canvas/ServerBrowser/Panel"));
  Browser().JoinCode->SetText(code);
  Browser().JoinByCode();
  ASSERT_TRUE(Step([] { return RelayManager::InLobby.Get(); }));
  // InLobby is set by the relay side; one more frame lets the browser's own routine finish with
  // its screens.
  guest.Frames(1);
  EXPECT_EQ(RelayManager::LobbyId.Get(), hidden);
  EXPECT_FALSE(Connecting());
  EXPECT_FALSE(Showing(Browser().JoinByCodeWindow));
  std::ifstream events(platform::Analytics::FilePath());
  std::stringstream written;
  written << events.rdbuf();
  EXPECT_NE(written.str().find("\"Joined lobby by code\""), std::string::npos);
  EXPECT_EQ(Seen(*hosts_.back(), hidden).players.size(), 2u) << "the host's view of its lobby";
}

TEST_F(ServerBrowserOnlineTest, AJoinByCodeThatFailsSaysSoAndOneThatIsSlowHasNoTimeOut) {
  const std::string hidden = Host("Hidden", true);
  std::string code;
  {
    World::Scope scope(hosts_.back()->World());
    code = RelayManager::instance.Get()->LobbyIn.lobbyCode;
  }
  MenuTestWorld& guest = MenuPeer("Guest");
  World::Scope scope(guest.World());
  Browser().OpenJoinByCodeWindow();
  // A code no host has been given. The window must return with the error in it, ready for another
  // try.
  Browser().JoinCode->SetText("NOSUCH");
  Browser().JoinByCode();
  ASSERT_TRUE(Step([] { return !Connecting(); }));
  EXPECT_TRUE(Showing(Browser().JoinByCodeWindow));
  EXPECT_EQ(Browser().JoinByCodeError->text, "Failed to join");

  gate_.Hold("/v1/lobbies/joinbycode");
  Browser().JoinCode->SetText(code);
  Browser().JoinByCode();
  ASSERT_TRUE(HeldAnswerWaits());
  // Longer than the 5 s allowed for a join by id, so the connection screen would be gone by now if
  // JoinByCode started that time-out.
  guest.Seconds(6);
  EXPECT_TRUE(Connecting());
  gate_.Release();
  ASSERT_TRUE(Step([] { return RelayManager::InLobby.Get(); }));
  guest.Frames(1);
  EXPECT_FALSE(Connecting());
  EXPECT_FALSE(Showing(Browser().JoinByCodeWindow));
}

TEST_F(ServerBrowserOnlineTest, AChosenLobbyIsJoinedOrFailsToConnect) {
  const std::string alpha = Host("Alpha");
  MenuTestWorld& guest = MenuPeer("Guest");
  OpenBrowser(guest, 1);
  World::Scope scope(guest.World());
  // A lobby that is gone by the time it is chosen.
  Browser().AddServerToUi("gone", "Gone", "", "", "", "1", "0", "", "", "", "0");
  // Without the hold the failure could arrive before the connection screen is looked at.
  gate_.Hold(LobbyJoinPath("gone"));
  RowNamed("Gone").OnClicked();
  Browser().OnConnectToChosenServer();
  ASSERT_TRUE(HeldAnswerWaits());
  EXPECT_TRUE(Connecting());
  EXPECT_FALSE(Showing(Browser().ServerInfo));
  gate_.Release();
  ASSERT_TRUE(Step([] { return !Connecting(); }));
  EXPECT_TRUE(Showing(Browser().ServerInfo));
  EXPECT_EQ(Message(), "Failed to connect");
  EXPECT_TRUE(Networking::RunningSingleplayer.Get());

  // Choosing a lobby after a failure has to clear the old message and allow a fresh join.
  RowNamed("Alpha").OnClicked();
  EXPECT_EQ(Message(), "");
  Browser().OnConnectToChosenServer();
  // OnConnected is what sets this, so the browser's part of the join is complete when the wait
  // ends, not just the relay manager's.
  ASSERT_TRUE(Step([] { return Browser().connectionEstabilished; }));
  EXPECT_TRUE(RelayManager::InLobby.Get());
  EXPECT_EQ(RelayManager::LobbyId.Get(), alpha);
  EXPECT_FALSE(Connecting());
  EXPECT_FALSE(Showing(Browser().ServerInfo));
  EXPECT_FALSE(Networking::RunningSingleplayer.Get());
  EXPECT_EQ(PlayersIn(alpha), 2u);
  // The lobby room opens on the joined lobby.
  ServerLobbyUi& room = *ServerLobbyUi::instance.Get();
  EXPECT_TRUE(Showing(room.LobbyView));
  EXPECT_EQ(room.selectedMap->text, "Map: Outpost");
  EXPECT_EQ(room.selectedGamemode->text, "Gamemode: Demolition");
}

TEST_F(ServerBrowserOnlineTest, AfterFiveSecondsTheJoinFailsToConnectButALateSuccessStillGetsIn) {
  const std::string alpha = Host("Alpha");
  MenuTestWorld& guest = MenuPeer("Guest");
  OpenBrowser(guest, 1);
  World::Scope scope(guest.World());
  // Stops the join at its relay step, after the lobby itself has been joined.
  gate_.Hold("/v1/relay/join");
  RowNamed("Alpha").OnClicked();
  Browser().OnConnectToChosenServer();
  ASSERT_TRUE(HeldAnswerWaits());
  // 4.8 s is short of the 5 s limit and 5.2 s in all is past it, so the two checks enclose the
  // moment the screens fall back.
  guest.Seconds(4.8f);
  EXPECT_TRUE(Connecting());
  guest.Seconds(0.4f);
  EXPECT_FALSE(Connecting());
  EXPECT_TRUE(Showing(Browser().ServerInfo));
  EXPECT_EQ(Message(), "Failed to connect");
  // The time-out did not raise the cancel flag. The routine therefore resumes with a success, and
  // OnConnected closes the window the time-out had reopened.
  gate_.Release();
  ASSERT_TRUE(Step([] { return Browser().connectionEstabilished; }));
  EXPECT_FALSE(Showing(Browser().ServerInfo));
  EXPECT_EQ(RelayManager::LobbyId.Get(), alpha);
}

TEST_F(ServerBrowserOnlineTest, ACancelledJoinLeavesTheLobbyAndTouchesNothing) {
  const std::string alpha = Host("Alpha");
  MenuTestWorld& guest = MenuPeer("Guest");
  OpenBrowser(guest, 1);
  // Gives up the join at two stages: while joining the lobby and while joining the relay. The
  // second round starts from the state the first one left, so it also shows that a cancelled join
  // can be followed by another.
  for (const std::string& held : {LobbyJoinPath(alpha), std::string("/v1/relay/join")}) {
    SCOPED_TRACE("cancelled while waiting for " + held);
    World::Scope scope(guest.World());
    // Compared again at the end: a join given up must not leave the manager with another
    // transport.
    const platform::Transport* transport = MainMenu::networkManager.Get()->GetTransport();
    // The log keeps the lines of the first round, so the second has to look for a new one.
    const int cancelled = log_.Count("Join cancelled");
    gate_.Hold(held);
    RowNamed("Alpha").OnClicked();
    Browser().OnConnectToChosenServer();
    ASSERT_TRUE(HeldAnswerWaits());
    Browser().CancelConnection();
    EXPECT_FALSE(Connecting());
    EXPECT_EQ(Message(), "Failed to connect");
    gate_.Release();
    ASSERT_TRUE(Step([&] { return log_.Count("Join cancelled") > cancelled; }));
    // The service had already counted the guest when the answer was held, so the guest must leave
    // again for the count to return to 1.
    ASSERT_TRUE(Step([&] { return PlayersIn(alpha) == 1; })) << "the guest is still a member";
    // A few more frames, so that a late change to the screens or the session would show in the
    // checks below.
    guest.Frames(5);
    EXPECT_FALSE(Browser().connectionEstabilished);
    EXPECT_TRUE(Showing(Browser().ServerInfo));
    EXPECT_EQ(Message(), "Failed to connect");
    EXPECT_EQ(RelayManager::LobbyId.Get(), "");
    EXPECT_FALSE(RelayManager::InLobby.Get());
    EXPECT_EQ(MainMenu::networkManager.Get()->GetTransport(), transport);
    EXPECT_EQ(Networking::instance.Get().Get(), nullptr);
    EXPECT_FALSE(MainMenu::networkManager.Get()->IsListening());
  }
}

TEST_F(ServerBrowserOnlineTest, JoiningAnotherLobbyDuringAJoinGivesTheFirstOneUp) {
  const std::string alpha = Host("Alpha");
  const std::string bravo = Host("Bravo");
  MenuTestWorld& guest = MenuPeer("Guest");
  OpenBrowser(guest, 2);
  World::Scope scope(guest.World());
  // Holds the join path of Alpha alone. The path contains the lobby's id, so the join to Bravo
  // passes while this one hangs.
  gate_.Hold(LobbyJoinPath(alpha));
  RowNamed("Alpha").OnClicked();
  Browser().OnConnectToChosenServer();
  ASSERT_TRUE(HeldAnswerWaits());
  // Back to the chosen-lobby window (as after the time-out) and on to the other lobby.
  guest.Seconds(5.2f);
  // The time-out left the first join running; choosing a row is what raises its flag, through
  // OnServerChosen.
  RowNamed("Bravo").OnClicked();
  Browser().OnConnectToChosenServer();
  ASSERT_TRUE(Step([] { return Browser().connectionEstabilished; }));
  EXPECT_EQ(RelayManager::LobbyId.Get(), bravo);
  // Released after Bravo has been joined, so the first join ends when there is already a newer
  // lobby it could disturb.
  gate_.Release();
  ASSERT_TRUE(Step([&] { return log_.Has("Join cancelled"); }));
  // The guest must leave Alpha in the service without losing Bravo, whose id is checked again
  // next.
  ASSERT_TRUE(Step([&] { return PlayersIn(alpha) == 1; }));
  guest.Frames(5);
  EXPECT_EQ(RelayManager::LobbyId.Get(), bravo);
  EXPECT_TRUE(RelayManager::InLobby.Get());
  // The first join's end changed no screen.
  EXPECT_FALSE(Connecting());
  EXPECT_FALSE(Showing(Browser().ServerInfo));
  EXPECT_FALSE(Networking::RunningSingleplayer.Get());
  EXPECT_EQ(PlayersIn(bravo), 2u);
}

}  // namespace
