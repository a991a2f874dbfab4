// The session with a host and clients stepped side by side in one process.
#include "apps/rubble/game_types.h"
#include "core/networking.h"

#include <gtest/gtest.h>

#include <memory>

#include "combat/damagable.h"
#include "core/chat.h"
#include "core/core_types.h"
#include "core/network_player.h"
#include "core/network_transform_addition.h"
#include "frontend/main_menu.h"
#include "frontend/server_lobby_ui.h"
#include "modes/gamemode_manager.h"
#include "modes/spawn_menu.h"
#include "platform/base/log.h"
#include "platform/input/scripted_input.h"
#include "platform/net/peer_test_harness.h"
#include "platform/net/net_components.h"
#include "platform/net/network_transform.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"

namespace {

using platform::World;

// Encodes the name as the approval payload expects, low byte first: 'A' is 0x0041 and becomes
// 0x41, 0x00, so "Host" takes eight bytes.
std::vector<std::uint8_t> Utf16Le(const std::u16string& text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

// One simulated machine: its own World with a manager and a chat object. Peer-local statics
// resolve through the World in scope, so code that touches them for this peer must run inside a
// World::Scope on it. The world owns the manager, which is why a raw pointer is enough here.
struct Peer {
  explicit Peer(const std::string& name) : world(std::make_unique<World>(name)) {
    World::Scope scope(*world);
    platform::GameObject& object = world->CreateGameObject("NetworkManager");
    manager = &object.AddComponent<platform::NetworkManager>();
    manager->PlayerTemplate = "Network/Player";
    manager->ConnectionApproval = true;
    world->DontDestroyOnLoad(object);
    MainMenu::networkManager = manager;
    world->CreateGameObject("Chat").AddComponent<Chat>();
  }
  // What the lobby flows do before hosting or joining.
  Networking& CreateSession() {
    World::Scope scope(*world);
    // Set before the prefab is instantiated, because OnEnable reads it to decide whether to hook
    // the manager.
    Networking::RunningSingleplayer = false;
    platform::GameObject* made = platform::Content::Instantiate(*world, "Network/Networking");
    EXPECT_NE(made, nullptr);
    return *made->GetComponent<Networking>();
  }
  // Answers null once StopNet has destroyed the session, which the tests use as the sign that a
  // peer was sent away.
  Networking* Session() const {
    World::Scope scope(*world);
    return Networking::instance.Get().Get();
  }
  // Gives entries such as "Alice#1" in list order, so one comparison checks names, ids and order.
  // The session must exist.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const PlayerData& p : Session()->PlayersN) names.push_back(p.GetName() + "#" + std::to_string(p.Id));
    return names;
  }

  std::unique_ptr<World> world;
  platform::NetworkManager* manager = nullptr;
};

// Starts a host in SetUp and lets tests add clients; the parameter selects the transport. The
// worlds are held by host_ and clients_, declared after peers_, so they are destroyed before the
// harness that steps them.
class NetworkingTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
  }

  void SetUp() override {
    platform::Log::SetEcho(false);
    host_ = std::make_unique<Peer>(HostName());
    peers_.Add(*host_->world);
    // Connection data, transport and session have to be in place before StartServer, since the
    // host passes through its own approval callback and is recorded from that data as id 0.
    host_->manager->ConnectionData = Utf16Le(u"Host");
    host_->manager->SetTransport(peers_.HostTransport());
    host_->CreateSession();
    World::Scope scope(*host_->world);
    Networking::StartServer();
  }
  void TearDown() override { platform::Log::SetEcho(true); }

  bool OverEnet() const { return GetParam(); }
  std::string HostName() const { return OverEnet() ? "host-enet" : "host-loopback"; }
  // Returns before the connection is made, so callers pump until the state they need appears.
  // Clients get ids in joining order, 1 for the first and 2 for the second. The reference survives
  // later joins because clients_ holds pointers and only those move.
  Peer& Join(const std::u16string& name, const std::string& peerName) {
    auto peer = std::make_unique<Peer>(peerName);
    peer->manager->ConnectionData = Utf16Le(name);
    peer->manager->SetTransport(peers_.ClientTransport(host_->manager->GetTransport()));
    peers_.Add(*peer->world);
    peer->CreateSession();
    {
      World::Scope scope(*peer->world);
      EXPECT_TRUE(peer->manager->StartClient());
    }
    clients_.push_back(std::move(peer));
    return *clients_.back();
  }

  bool PumpUntil(const std::function<bool()>& done) { return peers_.PumpUntil(done); }
  void Settle() { peers_.Settle(); }
  int HostLines(std::string_view text) const { return log_.CountOnPeer(HostName(), text); }

  platform::PeerTestHarness peers_{GetParam()};
  std::unique_ptr<Peer> host_;
  std::vector<std::unique_ptr<Peer>> clients_;
  platform::LogCapture log_;
};

// Both clients use one name on purpose. Waiting for three records on each client makes sure the
// host's list has been replicated in full before it is compared.
TEST_P(NetworkingTest, ApprovalListsEveryPlayerHostFirstAndAnnouncesJoins) {
  Peer& alice = Join(u"Alice", "alice");
  Peer& twin = Join(u"Alice", "twin");
  ASSERT_TRUE(PumpUntil([&] { return alice.Session() && alice.Session()->PlayersN.Count() == 3 &&
                                     twin.Session() && twin.Session()->PlayersN.Count() == 3; }));
  EXPECT_EQ(host_->Names(), (std::vector<std::string>{"Host#0", "Alice#1", "Alice#2"}));
  EXPECT_EQ(alice.Names(), host_->Names());
  EXPECT_EQ(HostLines("Alice Joined"), 2);
  EXPECT_EQ(HostLines("new connection"), 3);
  // Two players with one name are told apart by id; the first to join answers to the name.
  EXPECT_EQ(host_->Session()->GetPlayer("Alice")->Id, 1u);
  EXPECT_EQ(host_->Session()->GetPlayer(std::uint64_t{2}).GetName(), "Alice");
  EXPECT_FALSE(host_->Session()->GetPlayer("Nobody").has_value());
  // Every peer sees every avatar.
  World::Scope scope(*alice.world);
  EXPECT_EQ(NetworkPlayer::players.Get().size(), 3u);
}

// The host's copy of a player's avatar.
NetworkPlayer* AvatarOf(World& world, std::uint64_t id) {
  World::Scope scope(world);
  for (const auto& avatar : NetworkPlayer::players.Get()) {
    // Null and unspawned entries are passed over, so a result also tells that the avatar has
    // arrived in this world.
    if (avatar && avatar->IsSpawned() && avatar->OwnerClientId() == id) return avatar.Get();
  }
  return nullptr;
}

TEST_P(NetworkingTest, ALateJoinerSeesTheNamesTwoSecondsAfterTheAvatarsAppear) {
  Peer& alice = Join(u"Alice", "alice");
  ASSERT_TRUE(PumpUntil([&] { return AvatarOf(*alice.world, 0) && AvatarOf(*host_->world, 1); }));
  Settle();
  Peer& late = Join(u"Bob", "bob");
  NetworkPlayer* seenAlice = nullptr;
  NetworkPlayer* seenHost = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    seenAlice = AvatarOf(*late.world, 1);
    seenHost = AvatarOf(*late.world, 0);
    return seenAlice && seenHost;
  }));
  // The first 100 steps stay short of the delay, where the name is still blank; 30 more, 130 in
  // all, go past it.
  for (int i = 0; i < 100; ++i) peers_.StepAll();
  EXPECT_EQ(seenAlice->nickText->text, "");
  for (int i = 0; i < 30; ++i) peers_.StepAll();
  EXPECT_EQ(seenAlice->nickText->text, "Alice");
  EXPECT_EQ(seenHost->nickText->text, "Host");
}

TEST_P(NetworkingTest, ADeathIsAnnouncedAndCountedOnTheHostAndASilentOneIsNot) {
  Peer& alice = Join(u"Alice", "alice");
  Peer& bob = Join(u"Bob", "bob");
  ASSERT_TRUE(PumpUntil([&] { return AvatarOf(*alice.world, 2) && AvatarOf(*bob.world, 1) && AvatarOf(*host_->world, 2); }));
  Settle();
  NetworkPlayer& bobOnHost = *AvatarOf(*host_->world, 2);
  // The killer is taken from DamagedBy on the host's copy of the victim, so it is set there, while
  // the death itself is reported from the victim's world.
  bobOnHost.GetComponent<Damagable>()->DamagedBy = AvatarOf(*host_->world, 1);
  {
    World::Scope scope(*bob.world);
    AvatarOf(*bob.world, 2)->PlayerDied_ServerRpc(false);
  }
  Settle();
  EXPECT_EQ(HostLines("Alice killed Bob"), 1);
  EXPECT_FALSE(bobOnHost.Alive);
  // The death has to reach a third peer too: Alice's copy of Bob is marked dead and its first
  // child is hidden.
  EXPECT_FALSE(AvatarOf(*alice.world, 2)->Alive);
  EXPECT_FALSE(AvatarOf(*alice.world, 2)->transform().GetChild(0)->gameObject().ActiveSelf());
  EXPECT_EQ(host_->Session()->GetPlayer(std::uint64_t{1}).kills, 1);
  EXPECT_EQ(host_->Session()->GetPlayer(std::uint64_t{2}).deaths, 1);
  // A silent death marks the player dead everywhere and counts and says nothing.
  {
    World::Scope scope(*alice.world);
    AvatarOf(*alice.world, 1)->PlayerDied_ServerRpc(true);
  }
  Settle();
  EXPECT_FALSE(AvatarOf(*bob.world, 1)->Alive);
  EXPECT_FALSE(AvatarOf(*bob.world, 1)->transform().GetChild(0)->gameObject().ActiveSelf());
  EXPECT_EQ(HostLines("Alice died"), 0);
  EXPECT_EQ(host_->Session()->GetPlayer(std::uint64_t{1}).deaths, 0);
  // A killer who has left is no killer.
  NetworkPlayer& aliceOnHost = *AvatarOf(*host_->world, 1);
  aliceOnHost.GetComponent<Damagable>()->DamagedBy = &bobOnHost;
  {
    World::Scope scope(*host_->world);
    // Destroying Bob's avatar empties references to it; bobOnHost must not be used after this.
    host_->world->Destroy(bobOnHost.gameObject());
  }
  Settle();
  EXPECT_FALSE(aliceOnHost.GetComponent<Damagable>()->DamagedBy);
}

TEST_P(NetworkingTest, LeavingAndKickingWriteExactlyTheirLines) {
  Peer& alice = Join(u"Alice", "alice");
  Peer& bob = Join(u"Bob", "bob");
  ASSERT_TRUE(PumpUntil([&] { return host_->Session()->PlayersN.Count() == 3 && bob.Session() &&
                                     bob.Session()->PlayersN.Count() == 3; }));
  {
    World::Scope scope(*alice.world);
    alice.Session()->StopNet();
  }
  ASSERT_TRUE(PumpUntil([&] { return host_->Session()->PlayersN.Count() == 2; }));
  EXPECT_EQ(HostLines("Alice Left"), 1);
  {
    World::Scope scope(*host_->world);
    Networking::KickPlayer(2);
  }
  // Bob learns of the kick as a lost connection: ClientDisconnected leads to OnKicked and StopNet,
  // which destroys his session.
  ASSERT_TRUE(PumpUntil([&] { return bob.Session() == nullptr; }));
  Settle();
  EXPECT_EQ(HostLines("Bob was kicked"), 1);
  EXPECT_EQ(HostLines("Bob Left"), 0);
  EXPECT_EQ(host_->Names(), (std::vector<std::string>{"Host#0"}));
  // The host's own id and an id nobody holds: a warning, and the host keeps its avatar and record.
  {
    World::Scope scope(*host_->world);
    // Id 0 equals serverId and 7 is not among the connected clients, so both calls return before
    // anything is despawned or removed.
    Networking::KickPlayer(0);
    Networking::KickPlayer(7);
  }
  Settle();
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "The host cannot kick itself"), 1);
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "No connected player 7 to kick"), 1);
  EXPECT_EQ(HostLines("was kicked"), 1);
  EXPECT_EQ(host_->Names(), (std::vector<std::string>{"Host#0"}));
  {
    World::Scope hostScope(*host_->world);
    EXPECT_EQ(NetworkPlayer::players.Get().size(), 1u);
  }
  World::Scope scope(*bob.world);
  EXPECT_TRUE(Networking::RunningSingleplayer.Get());
  EXPECT_FALSE(bob.manager->IsListening());
}

TEST_P(NetworkingTest, AJoinerAfterTheMatchStartedGetsNoRecordAndIsSentBack) {
  {
    World::Scope scope(*host_->world);
    // The flag is peer-local and approval runs on the host, so it is set in the host's world.
    ServerLobbyUi::GameStarted = true;
  }
  Peer& late = Join(u"Late", "late");
  {
    World::Scope scope(*late.world);
    // Scene index 0 and a lobby object steer OnKicked to the lobby notice and keep the
    // closed-server notice from overwriting it. Both are set up before the first pump, ahead of
    // the refusal.
    late.world->BeginScene("MainMenu", 0);
    late.world->CreateGameObject("Lobby").AddComponent<ServerLobbyUi>();
  }
  ASSERT_TRUE(PumpUntil([&] { return late.Session() == nullptr; }));
  Settle();
  EXPECT_EQ(host_->Names(), (std::vector<std::string>{"Host#0"}));
  EXPECT_EQ(HostLines("Late Joined"), 0);
  World::Scope scope(*late.world);
  EXPECT_EQ(MainMenu::NotificationString.Get(), "YOU WERE KICKED BY THE ROOM OWNER");
}

TEST_P(NetworkingTest, TheHostLeavingSendsClientsInAGameBackToTheMenu) {
  Peer& alice = Join(u"Alice", "alice");
  ASSERT_TRUE(PumpUntil([&] { return alice.manager->IsConnectedClient(); }));
  {
    World::Scope scope(*alice.world);
    // Any index but 0 counts as a running game in OnKicked, which then picks the closed-server
    // notice and loads scene 0.
    alice.world->BeginScene("Game", 1);
  }
  {
    World::Scope scope(*host_->world);
    host_->Session()->StopNet();
  }
  ASSERT_TRUE(PumpUntil([&] { return alice.Session() == nullptr; }));
  Settle();
  World::Scope scope(*alice.world);
  EXPECT_EQ(MainMenu::NotificationString.Get(), "SERVER WAS CLOSED");
  EXPECT_EQ(alice.world->ActiveScene().buildIndex, 0);
}

TEST_P(NetworkingTest, RecordsAreWrittenBackByIdAndDuplicatesListedOnce) {
  Peer& alice = Join(u"Alice", "alice");
  ASSERT_TRUE(PumpUntil([&] { return alice.Session() && alice.Session()->PlayersN.Count() == 2; }));
  World::Scope scope(*host_->world);
  Networking& session = *host_->Session();
  // GetPlayer returns a copy, so the kill survives only because AddKill writes the record back;
  // the next lookup has to see it.
  session.GetPlayer(std::uint64_t{1}).AddKill();
  session.GetPlayer(std::uint64_t{1}).SetReady();
  EXPECT_EQ(session.GetPlayer(std::uint64_t{1}).kills, 1);
  EXPECT_TRUE(session.GetPlayer(std::uint64_t{1}).Ready);
  EXPECT_EQ(log_.Count("Alice ready"), 1);
  // No record has id 9, so the write back finds no index and the count stays at 2.
  PlayerData gone("Gone", 9);
  gone.AddKill();  // the player already left: nothing changes
  EXPECT_EQ(session.PlayersN.Count(), 2);
  // PlayersN now holds three entries, two of them with id 1. GetPlayers keeps the earlier one, so
  // position 1, after the host, is still Alice and not Copy.
  session.PlayersN.Add(PlayerData("Copy", 1));
  ASSERT_EQ(session.GetPlayers().size(), 2u);
  EXPECT_EQ(session.GetPlayers()[1].GetName(), "Alice");
}

TEST_P(NetworkingTest, SpawnRequestsAreRefusedOutsideTheSandboxAndOutsideTheTable) {
  Peer& alice = Join(u"Alice", "alice");
  ASSERT_TRUE(PumpUntil([&] { return alice.Session() && alice.Session()->PlayersN.Count() == 2; }));
  SpawnMenu* menu = nullptr;
  {
    World::Scope scope(*host_->world);
    menu = &host_->world->CreateGameObject("SpawnMenu").AddComponent<SpawnMenu>();
    auto& items = menu->itemsData.Items;
    items.resize(2);
    items[0].Name = "Crate";
    items[0].Prefab.path = "Props/WoodenCrate";
    items[1].Name = "Shotgun";
    items[1].Prefab.path = "Items/Shotgun";
    GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Siege;
  }
  auto request = [&](std::int32_t index) {
    World::Scope scope(*alice.world);
    alice.Session()->SpawnClientItem_ServerRpc({1, 2, 3}, index);
  };
  // Index 0 is inside the table, so only the mode can be the cause of this refusal.
  request(0);
  ASSERT_TRUE(PumpUntil([&] { return log_.Count("Refused a spawn request from client 1") == 1; }));
  {
    World::Scope scope(*host_->world);
    GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Demolition;
  }
  // 2 equals the table size and -1 lies below it; both are dropped without a log line. The last
  // request, 1, is the one that goes through.
  request(2);
  request(-1);
  request(1);
  Settle();
  EXPECT_EQ(log_.Count("Refused a spawn request"), 1);
  // Only the request inside the table reaches the spawn menu, which places it for that client.
  ASSERT_EQ(menu->UndoLists[1].size(), 1u);
  EXPECT_EQ(menu->UndoLists[1][0]->Name(), "Shotgun");
  EXPECT_EQ(menu->UndoLists.size(), 1u);
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, ""), 0);
}

TEST_P(NetworkingTest, TheHKeyListsThePlayers) {
  Peer& alice = Join(u"Alice", "alice");
  ASSERT_TRUE(PumpUntil([&] { return host_->Session()->PlayersN.Count() == 2; }));
  // Keys are fed to the host's input system alone, so Alice's session never sees the press and her
  // list stays empty.
  platform::ScriptedInput keys(host_->world->GetSystem<platform::InputSystem>());
  keys.TapKey(platform::KeyCode::H);
  Settle();
  EXPECT_EQ(host_->Session()->playerTest, (std::vector<std::string>{"Host", "Alice"}));
  EXPECT_EQ(HostLines("Adding Alice"), 1);
  EXPECT_TRUE(alice.Session()->playerTest.empty());
}

// Runs each parameterized test twice, false as Loopback and true as Enet.
INSTANTIATE_TEST_SUITE_P(Transports, NetworkingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Enet" : "Loopback"; });

// Stays outside the fixture, whose SetUp starts an online host. With the switch on before the
// prefab is instantiated, OnEnable skips Hook, so the host starts without an approval callback and
// no record is added.
TEST(NetworkingSingleplayer, HooksNothingAndKeepsNoRecords) {
  auto& registry = platform::TypeRegistry::Instance();
  platform::RegisterNetComponents(registry);
  RegisterCoreTypes(registry);
  World world("solo");
  platform::LogCapture log;
  platform::NetworkManager& manager = world.CreateGameObject("NetworkManagerSinglePlayer").AddComponent<platform::NetworkManager>();
  MainMenu::networkManagerSinglePlayer = &manager;
  world.CreateGameObject("Chat").AddComponent<Chat>();
  Networking::RunningSingleplayer = true;
  platform::GameObject* made = platform::Content::Instantiate(world, "Network/Networking");
  ASSERT_NE(made, nullptr);
  Networking::StartServer();
  world.StepFrames(3);
  Networking& session = *made->GetComponent<Networking>();
  EXPECT_TRUE(manager.IsHost());
  EXPECT_EQ(session.PlayersN.Count(), 0);
  // This is the default record and not a stored one: Id 0 is also the host's id, so the empty name
  // tells them apart.
  EXPECT_EQ(session.GetPlayer(std::uint64_t{0}).Id, 0u);
  EXPECT_EQ(session.GetPlayer(std::uint64_t{0}).GetName(), "");
  EXPECT_FALSE(manager.ConnectionApprovalCallback);
  EXPECT_EQ(log.Count("Joined"), 0);
}

}  // namespace

namespace {

TEST(NetworkTransformAddition, ShowsAFreshObjectWhereItIsThenSmoothsItsPoseAfterATenthOfASecond) {
  platform::World world("transform-addition");
  World::Scope scope(world);
  platform::GameObject& object = world.CreateGameObject("Crate");
  // Kept inactive while the components are added, so Awake runs at activation, when the network
  // transform is there to be found.
  object.SetActive(false);
  auto& transform = object.AddComponent<platform::NetworkTransform>();
  auto& addition = object.AddComponent<NetworkTransformAddition>();
  object.SetActive(true);
  EXPECT_EQ(addition.no.Get(), &transform);
  EXPECT_FALSE(transform.Interpolate);
  // 0.05 s is short of the 0.1 s wait; the next step brings the total to 0.11 s and passes it.
  world.Step(0.05f);
  EXPECT_FALSE(transform.Interpolate);
  world.Step(0.06f);
  EXPECT_TRUE(transform.Interpolate);
  // Without a network transform it has nothing to do.
  platform::GameObject& bare = world.CreateGameObject("Bare");
  EXPECT_FALSE(bare.AddComponent<NetworkTransformAddition>().no);
}

}  // namespace
