// A host and clients stepped side by side in one process, over loopback and over ENet on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/base/log.h"
#include "platform/net/enet_transport.h"
#include "platform/net/loopback_transport.h"
#include "platform/net/lossy_link.h"
#include "platform/net/peer_test_harness.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_list.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/network_transform.h"
#include "platform/net/network_variable.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace platform {
namespace {

// A sender names a call by its id alone, so the same constant must be used to register a method
// and to send to it.
constexpr std::uint32_t kSpawnItemCall = 3803076765u;
constexpr std::uint32_t kNoticeCall = 0x5678;
constexpr std::uint32_t kMoveCall = 0x1111;
constexpr std::uint32_t kWelcomeCall = 0x5679;

struct PlayerRecord {
  FixedText128 Name;
  ClientId Id = 0;
  bool Ready = false;
  std::int32_t kills = 0;
  std::int32_t deaths = 0;

  // Compares identity, not contents: a record whose kills have changed still equals the old one,
  // so this cannot be used to detect a change.
  bool operator==(const PlayerRecord& other) const { return Id == other.Id; }
  void NetWrite(ByteWriter& w) const {
    NetCodec<FixedText128>::Encode(w, Name);
    w.WriteU64(Id);
    w.WriteBool(Ready);
    w.WriteI32(kills);
    w.WriteI32(deaths);
  }
  // Must read the fields in exactly the order NetWrite puts them. It stops at the first field that
  // fails, leaving the later ones as they were.
  bool NetRead(ByteReader& r) {
    return NetCodec<FixedText128>::Decode(r, Name) && r.ReadU64(Id) && r.ReadBool(Ready) && r.ReadI32(kills) &&
           r.ReadI32(deaths);
  }
};

struct ItemRequest {
  ClientId sender;
  Vector3 position;
  std::int32_t index;
};

// Writes down whatever reaches it. Each peer has its own instance, so comparing these vectors
// between peers shows who received what.
class TestSession : public NetworkBehaviour {
 public:
  NetworkList<PlayerRecord> players{this};
  std::vector<ItemRequest> items;
  std::vector<std::string> notices;
  std::vector<std::string> listEvents;
  std::vector<std::size_t> welcomedWithObjects;

  // Runs on host and clients alike, so every peer knows the same call ids, whichever side ends up
  // executing the call.
  TestSession() {
    RegisterClientRpc(kWelcomeCall, &TestSession::Welcome_ClientRpc);
    RegisterServerRpc(kSpawnItemCall, &TestSession::SpawnItem_ServerRpc);
    RegisterClientRpc(kNoticeCall, &TestSession::Notice_ClientRpc);
    players.OnListChanged.Subscribe([this](const NetworkListEvent<PlayerRecord>& e) {
      // Kept as the number of the event type and the name: an added Bob reads "0:Bob", a replaced
      // one "4:Bob", and a resend of the whole list "6:" with an empty name.
      listEvents.push_back(std::to_string(static_cast<int>(e.Type)) + ":" + e.Value.Name.ToString());
    });
  }
  // The sender is filled in on arrival; SendItem passes just the position and the index.
  void SpawnItem_ServerRpc(Vector3 position, std::int32_t index, ServerRpcParams params) {
    items.push_back({params.SenderClientId, position, index});
  }
  // A missing text gets its own marker so that it cannot be mistaken for an empty one.
  void Notice_ClientRpc(std::optional<std::string> text) { notices.push_back(text.value_or("<none>")); }
  // Stores how many objects were spawned at the moment of the call, which shows whether it ran
  // before or after the client received them.
  void Welcome_ClientRpc() { welcomedWithObjects.push_back(GetNetworkManager()->SpawnedObjects().size()); }
  void Welcome(ClientId client) { SendClientRpc(kWelcomeCall, RpcTargets::Only({client})); }
  void SendItem(Vector3 position, std::int32_t index) { SendServerRpc(kSpawnItemCall, position, index); }
  void SendNotice(const RpcTargets& targets, std::optional<std::string> text) {
    SendClientRpc(kNoticeCall, targets, text);
  }
};

// Sits on players, crates and placed scene objects alike, with one value written by the owner, one
// left to the default permissions, and counters for the spawn and ownership callbacks.
class TestAvatar : public NetworkBehaviour {
 public:
  NetworkVariable<float> pitch{this, 0.0f, NetworkVariableReadPermission::Everyone,
                               NetworkVariableWritePermission::Owner};
  NetworkVariable<std::int32_t> health{this, 100};
  std::vector<ClientId> moves;
  std::vector<std::pair<int, int>> healthChanges;
  int spawns = 0;
  int despawns = 0;
  int gained = 0;

  TestAvatar() {
    // With Owner required, a call from another client is stopped twice: the sending peer does not
    // send it, and the host drops one that arrives anyway.
    RegisterServerRpc(kMoveCall, &TestAvatar::Move_ServerRpc, RpcRequire::Owner);
    health.OnValueChanged.Subscribe([this](const std::int32_t& previous, const std::int32_t& current) {
      healthChanges.emplace_back(previous, current);
    });
  }
  // The unused parameters still fix the layout of the arguments: a vector of three floats and one
  // more float, 16 bytes.
  void Move_ServerRpc(Vector3, float, ServerRpcParams params) { moves.push_back(params.SenderClientId); }
  void SendMove() { SendServerRpc(kMoveCall, Vector3(0, 0, 1), 12.5f); }
  void OnNetworkSpawn() override { ++spawns; }
  void OnNetworkDespawn() override { ++despawns; }
  void OnGainedOwnership() override { ++gained; }
};

// Holds for ASCII only, where the high byte is zero: "Bob" becomes 42 00 6F 00 62 00.
std::vector<std::uint8_t> Utf16Le(std::string_view ascii) {
  std::vector<std::uint8_t> bytes;
  for (char c : ascii) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0);
  }
  return bytes;
}

std::string FromUtf16Le(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  // Keeps the low byte of each pair. Comparing i + 1 skips an odd last byte and also works for
  // empty input, where size() - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char>(bytes[i]));
  return text;
}

// One complete participant: a world of its own with a manager, the templates and the session
// object. Host and clients are built by the same code, so their templates and keys agree.
struct Peer {
  explicit Peer(const std::string& name) : world(std::make_unique<World>(name)) {
    // Several worlds live in this one process, so work on one of them is done inside a scope that
    // selects it.
    World::Scope scope(*world);
    GameObject& object = world->CreateGameObject("NetworkManager");
    manager = &object.AddComponent<NetworkManager>();
    manager->PlayerTemplate = "Player";
    for (const char* path : {"Player", "Crate"}) {
      // The lambda outlives the loop; it copies the pointer, which stays valid because it points
      // at a string literal.
      manager->RegisterTemplate(path, [path](World& w) {
        GameObject& made = w.CreateGameObject(path);
        made.AddComponent<NetworkObject>();
        made.AddComponent<TestAvatar>();
        // Players are moved by their owner, crates by the server. The string_view compares the
        // text, where two plain pointers would compare addresses.
        made.AddComponent<NetworkTransform>().OwnerAuthority = std::string_view(path) == "Player";
        return &made;
      });
    }
    GameObject& networking = world->CreateGameObject("Networking");
    // Every peer builds this object itself instead of receiving it as a template; the equal key is
    // what lets the copies be matched.
    networking.AddComponent<NetworkObject>().SessionKey = "Network/Networking";
    session = &networking.AddComponent<TestSession>();
    // The session object has to outlast the scene load in the test below.
    world->DontDestroyOnLoad(networking);
    // The handlers capture this, so a Peer must not move once built; the fixture holds its peers
    // by unique_ptr.
    manager->OnClientConnected.Subscribe([this](ClientId id) { connected.push_back(id); });
    manager->OnClientDisconnect.Subscribe([this](ClientId id) {
      disconnected.push_back(id);
      // Runs within the report itself, so a test can look at the state of the world at that very
      // moment.
      if (onDisconnect) onDisconnect(id);
    });
  }
  std::vector<TestAvatar*> Avatars() const { return world->FindObjectsOfType<TestAvatar>(true); }
  TestAvatar* AvatarOf(ClientId owner) const {
    for (TestAvatar* a : Avatars()) {
      // Ownership alone is not enough, because a client can own a crate too; the player check
      // leaves those out. The result is null when that client has no avatar.
      if (a->GetNetworkObject()->IsPlayerObject() && a->OwnerClientId() == owner) return a;
    }
    return nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const PlayerRecord& r : session->players) names.push_back(r.Name.ToString());
    return names;
  }

  std::unique_ptr<World> world;
  // Both raw pointers refer to components inside world and are valid for as long as it lives.
  NetworkManager* manager = nullptr;
  TestSession* session = nullptr;
  std::vector<ClientId> connected;
  std::vector<ClientId> disconnected;
  std::function<void(ClientId)> onDisconnect;
};

struct TransportKind {
  std::string name;
  bool realNetwork;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const TransportKind& kind, std::ostream* out) { *out << kind.name; }

// Runs each test over both kinds of transport. SetUp prepares the host without starting it; tests
// start it within its world's scope, add clients with Join, and step all peers together through
// the harness.
class SessionTest : public ::testing::TestWithParam<TransportKind> {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    host_ = std::make_unique<Peer>("host-" + GetParam().name);
    host_->manager->ConnectionApproval = true;
    host_->manager->ConnectionData = Utf16Le("Host");
    host_->manager->ConnectionApprovalCallback = [this](const ConnectionApprovalRequest& request,
                                                        ConnectionApprovalResponse& response) {
      const std::string name = FromUtf16Le(request.Payload);
      // Returning without setting Approved is how this callback turns a client away.
      if (name == "Intruder") return;
      // Added before the approval takes effect, so the list a joining client receives already
      // contains the client itself.
      host_->session->players.Add(PlayerRecord{name, request.ClientNetworkId});
      // Sent while the client has no objects yet, to check that the call is held until they exist.
      host_->session->Welcome(request.ClientNetworkId);
      response.Approved = true;
      response.CreatePlayerObject = true;
    };
    host_->manager->SetTransport(peers_.HostTransport());
    peers_.Add(*host_->world);
  }
  void TearDown() override { Log::SetEcho(true); }

  Peer& Join(const std::string& name) {
    auto peer = std::make_unique<Peer>(name + "-" + GetParam().name);
    peer->manager->ConnectionData = Utf16Le(name);
    peer->manager->SetTransport(peers_.ClientTransport(host_->manager->GetTransport()));
    peers_.Add(*peer->world);
    {
      World::Scope scope(*peer->world);
      // Begins the connection and no more; the caller has to pump until the client has joined or
      // been refused.
      EXPECT_TRUE(peer->manager->StartClient());
    }
    clients_.push_back(std::move(peer));
    return *clients_.back();
  }

  void StepAll() { peers_.StepAll(); }
  bool PumpUntil(const std::function<bool()>& done) { return peers_.PumpUntil(done); }
  // For checks that something does not happen: there is no condition to wait for, so a few frames
  // are given in which it could.
  void Settle(int frames = 6) { peers_.Settle(frames); }
  bool Joined(const Peer& p) const { return p.manager->IsConnectedClient(); }

  void StartHostAndTwoClients() {
    {
      World::Scope scope(*host_->world);
      ASSERT_TRUE(host_->manager->StartHost());
    }
    Peer& alice = Join("Alice");
    // Alice must be in before Bob starts, because tests count on the ids this order gives: host 0,
    // Alice 1, Bob 2.
    ASSERT_TRUE(PumpUntil([&] { return Joined(alice); }));
    Peer& bob = Join("Bob");
    // Bob being connected does not mean that Alice has heard of him, so her list is awaited as
    // well.
    ASSERT_TRUE(PumpUntil([&] { return Joined(bob) && alice.session->players.Count() == 3; }));
  }
  // Clients are indexed in the order they joined, so this and Bob need StartHostAndTwoClients to
  // have run.
  Peer& Alice() { return *clients_[0]; }
  Peer& Bob() { return *clients_[1]; }

  PeerTestHarness peers_{GetParam().realNetwork};
  std::unique_ptr<Peer> host_;
  std::vector<std::unique_ptr<Peer>> clients_;
  LogCapture log_;
};

TEST_P(SessionTest, ApprovalReadsTheNamePayloadAndGivesEveryPeerThePlayerObjects) {
  StartHostAndTwoClients();
  EXPECT_TRUE(host_->manager->IsHost());
  EXPECT_EQ(host_->connected, (std::vector<ClientId>{0, 1, 2}));
  // A client is told of its own connection and not of others; the host above hears of all three,
  // itself included.
  EXPECT_EQ(Alice().connected, (std::vector<ClientId>{1}));
  EXPECT_EQ(Bob().manager->LocalClientId(), 2u);
  EXPECT_FALSE(Bob().manager->IsServer());
  EXPECT_EQ(host_->manager->ConnectedClientsIds(), (std::vector<ClientId>{0, 1, 2}));
  for (Peer* p : {host_.get(), &Alice(), &Bob()}) {
    EXPECT_EQ(p->Names(), (std::vector<std::string>{"Host", "Alice", "Bob"})) << p->world->Name();
    EXPECT_EQ(p->Avatars().size(), 3u) << p->world->Name();
    for (ClientId id : {0, 1, 2}) ASSERT_NE(p->AvatarOf(id), nullptr) << p->world->Name() << " " << id;
    EXPECT_TRUE(p->session->IsSpawned());
  }
  EXPECT_EQ(host_->manager->ConnectedClients().at(2).PlayerObject.Get(), host_->AvatarOf(2)->GetNetworkObject());
  EXPECT_EQ(Alice().manager->LocalPlayerObject(), Alice().AvatarOf(1)->GetNetworkObject());
  EXPECT_TRUE(Alice().AvatarOf(1)->IsOwner());
  EXPECT_FALSE(Alice().AvatarOf(2)->IsOwner());
  EXPECT_TRUE(Alice().AvatarOf(1)->IsClient());
  EXPECT_FALSE(Alice().AvatarOf(1)->IsHost());
  // IsHost describes the peer the copy lives on, not its owner: Alice's avatar says true on the
  // host and false on her own peer.
  EXPECT_TRUE(host_->AvatarOf(1)->IsHost());
  // The late joiner got the list whole, with no change events; the earlier client saw Bob added.
  EXPECT_TRUE(Bob().session->listEvents.empty());
  EXPECT_EQ(Alice().session->listEvents, (std::vector<std::string>{"0:Bob"}));
  // A call sent to a client during its approval arrives once its objects exist.
  EXPECT_EQ(Alice().session->welcomedWithObjects, (std::vector<std::size_t>{3}));
  // Alice found the session object and two avatars, which makes three; Bob's own avatar makes it
  // four.
  EXPECT_EQ(Bob().session->welcomedWithObjects, (std::vector<std::size_t>{4}));

  Peer& intruder = Join("Intruder");
  ASSERT_TRUE(PumpUntil([&] { return !intruder.disconnected.empty(); }));
  // Gives a wrong report or a stray avatar a few frames to show up before the checks that there is
  // none.
  Settle();
  EXPECT_FALSE(intruder.manager->IsListening());
  EXPECT_TRUE(intruder.connected.empty());
  EXPECT_TRUE(intruder.Avatars().empty());
  EXPECT_EQ(host_->connected.size(), 3u);
  // The intruder was not reported as connected, so its end must not be reported either.
  EXPECT_TRUE(host_->disconnected.empty());
  EXPECT_EQ(host_->Avatars().size(), 3u);
  EXPECT_EQ(Alice().Names().size(), 3u);
}

TEST_P(SessionTest, SpawnsAndDespawnsReachEveryPeerIncludingALateJoiner) {
  {
    World::Scope scope(*host_->world);
    ASSERT_TRUE(host_->manager->StartHost());
  }
  Peer& alice = Join("Alice");
  ASSERT_TRUE(PumpUntil([&] { return Joined(alice); }));
  NetworkObject* crate = nullptr;
  NetworkObject* box = nullptr;
  {
    World::Scope scope(*host_->world);
    crate = host_->manager->InstantiateTemplate("Crate", Vector3(5, 1, 2), Identity())->GetComponent<NetworkObject>();
    crate->Spawn();
    box = host_->manager->InstantiateTemplate("Crate", Vector3(-3, 0, 0), Identity())->GetComponent<NetworkObject>();
    box->Spawn();
  }
  // Copied now, because the id is still looked up after Despawn has taken the object away.
  const NetworkId crateId = crate->NetworkObjectId();
  ASSERT_TRUE(PumpUntil([&] { return alice.manager->FindSpawned(crateId) != nullptr; }));
  EXPECT_EQ(alice.manager->FindSpawned(crateId)->transform().Position(), Vector3(5, 1, 2));
  EXPECT_EQ(alice.manager->FindSpawned(crateId)->GetComponent<TestAvatar>()->spawns, 1);
  {
    World::Scope scope(*host_->world);
    // Removed before Bob joins, so he must be given the present state: the crate is there and the
    // box is not.
    box->Despawn();
  }
  Peer& bob = Join("Bob");
  ASSERT_TRUE(PumpUntil([&] { return Joined(bob); }));
  EXPECT_NE(bob.manager->FindSpawned(crateId), nullptr);
  EXPECT_EQ(bob.manager->SpawnedObjects().size(), host_->manager->SpawnedObjects().size());
  EXPECT_EQ(bob.Avatars().size(), 4u);  // three players and the crate
  {
    World::Scope scope(*host_->world);
    crate->Despawn();
  }
  ASSERT_TRUE(PumpUntil([&] { return !bob.manager->FindSpawned(crateId) && !alice.manager->FindSpawned(crateId); }));
  Settle(2);
  for (Peer* p : {host_.get(), &alice, &bob}) EXPECT_EQ(p->Avatars().size(), 3u) << p->world->Name();
}

TEST_P(SessionTest, ServerCallsCarryTheSenderAndOwnerOnlyCallsAreRefused) {
  StartHostAndTwoClients();
  // Passes no sender; the host's record must still name client 1.
  Alice().session->SendItem(Vector3(1, 2, 3), 7);
  Alice().AvatarOf(1)->SendMove();
  Bob().AvatarOf(1)->SendMove();  // not Bob's: not sent
  EXPECT_EQ(log_.Count("was not sent: this peer does not own the object"), 1);
  // One sent anyway (a modified client) is dropped by the host with an error.
  Bob().manager->SendCallToServer(*Bob().AvatarOf(1), kMoveCall, std::vector<std::uint8_t>(16, 0));
  ASSERT_TRUE(PumpUntil([&] { return host_->session->items.size() == 1 && host_->AvatarOf(1)->moves.size() == 1; }));
  // The valid calls have arrived; the extra frames let the forbidden one arrive too, so its
  // absence below means something.
  Settle();
  EXPECT_EQ(host_->session->items[0].sender, 1u);
  EXPECT_EQ(host_->session->items[0].position, Vector3(1, 2, 3));
  EXPECT_EQ(host_->session->items[0].index, 7);
  EXPECT_EQ(host_->AvatarOf(1)->moves, (std::vector<ClientId>{1}));
  EXPECT_EQ(log_.Count(LogLevel::Error, "Dropped owner-only remote call"), 1);
  // The host's own server call runs at once.
  {
    World::Scope scope(*host_->world);
    // No stepping follows before the check, so a call that went through a queue would fail it.
    host_->session->SendItem(Vector3(), 1);
  }
  ASSERT_EQ(host_->session->items.size(), 2u);
  EXPECT_EQ(host_->session->items[1].sender, 0u);
}

TEST_P(SessionTest, ClientCallsReachTheirTargets) {
  StartHostAndTwoClients();
  {
    World::Scope scope(*host_->world);
    host_->session->SendNotice(RpcTargets::Only({2}), std::string("only Bob"));
    host_->session->SendNotice(RpcTargets::All(), std::nullopt);
  }
  // Of the two notices the host gets just the one for all, since the list named client 2 alone.
  EXPECT_EQ(host_->session->notices, (std::vector<std::string>{"<none>"}));  // ran on the host at once
  ASSERT_TRUE(PumpUntil([&] { return Bob().session->notices.size() == 2 && Alice().session->notices.size() == 1; }));
  Settle();
  // Both notices reach Bob in the order they were sent.
  EXPECT_EQ(Bob().session->notices, (std::vector<std::string>{"only Bob", "<none>"}));
  EXPECT_EQ(Alice().session->notices, (std::vector<std::string>{"<none>"}));
  Alice().session->SendNotice(RpcTargets::All(), std::string("from a client"));
  EXPECT_EQ(log_.Count("only the host sends client calls"), 1);
}

TEST_P(SessionTest, ReplicatedValuesListsAndOwnershipReachEveryPeer) {
  StartHostAndTwoClients();
  {
    World::Scope scope(*host_->world);
    host_->AvatarOf(1)->health.SetValue(90);
    host_->AvatarOf(1)->health.SetValue(75);  // one frame: the last value goes out
    // This is a copy, so the change to kills reaches the list, and with it the other peers,
    // through Set.
    PlayerRecord bob = host_->session->players[2];
    bob.kills = 3;
    host_->session->players.Set(2, bob);
  }
  Alice().AvatarOf(1)->pitch.SetValue(-20.0f);  // owner-written
  Bob().AvatarOf(1)->pitch.SetValue(45.0f);     // not Bob's: his copy alone
  ASSERT_TRUE(PumpUntil([&] {
    return Bob().AvatarOf(1)->health.Value() == 75 && host_->AvatarOf(1)->pitch.Value() == -20.0f &&
           Bob().session->players[2].kills == 3;
  }));
  // Bob's local 45 must give way to the owner's value once that arrives.
  ASSERT_TRUE(PumpUntil([&] { return Bob().AvatarOf(1)->pitch.Value() == -20.0f; }));
  Settle();
  EXPECT_EQ(Alice().AvatarOf(1)->health.Value(), 75);
  // Alice sees one step from 100 to 75, because 90 was overwritten within the same frame; the
  // host, where the writes were made, saw both steps.
  EXPECT_EQ(Alice().AvatarOf(1)->healthChanges, (std::vector<std::pair<int, int>>{{100, 75}}));
  EXPECT_EQ(host_->AvatarOf(1)->healthChanges, (std::vector<std::pair<int, int>>{{100, 90}, {90, 75}}));
  EXPECT_EQ(Alice().session->players[2].kills, 3);
  EXPECT_EQ(Bob().session->listEvents.back(), "4:Bob");

  // A frame with more changes than are worth listing sends the whole list.
  {
    World::Scope scope(*host_->world);
    // Ids 100 to 169 add 70 records to the three players, which makes 73, the last at index 72
    // with id 169.
    for (ClientId id = 100; id < 170; ++id) host_->session->players.Add(PlayerRecord{"bot", id});
  }
  ASSERT_TRUE(PumpUntil([&] { return Bob().session->players.Count() == 73; }));
  EXPECT_EQ(Bob().session->listEvents.back(), "6:");
  EXPECT_EQ(Bob().session->players[72].Id, 169u);

  // A client's write to a server-written value stays on that client.
  Alice().AvatarOf(2)->health.SetValue(1);
  // No event marks a write that stays local, so the host's value is checked after some idle
  // frames.
  Settle();
  EXPECT_EQ(host_->AvatarOf(2)->health.Value(), 100);

  NetworkObject* crate = nullptr;
  {
    World::Scope scope(*host_->world);
    crate = host_->manager->InstantiateTemplate("Crate", Vector3(), Identity())->GetComponent<NetworkObject>();
    crate->Spawn();
    // Changed in the same frame as the spawn, yet Bob must still get his ownership callback
    // exactly once.
    crate->ChangeOwnership(2);
  }
  const NetworkId id = crate->NetworkObjectId();
  ASSERT_TRUE(PumpUntil([&] { return Bob().manager->FindSpawned(id) && Bob().manager->FindSpawned(id)->IsOwner(); }));
  EXPECT_EQ(Bob().manager->FindSpawned(id)->GetComponent<TestAvatar>()->gained, 1);
  EXPECT_EQ(Alice().manager->FindSpawned(id)->OwnerClientId(), 2u);
  {
    World::Scope scope(*host_->world);
    crate->RemoveOwnership();
  }
  ASSERT_TRUE(PumpUntil([&] { return Bob().manager->FindSpawned(id)->IsOwnedByServer(); }));
}

TEST_P(SessionTest, DisconnectsAndKicksFollowTheSessionRules) {
  StartHostAndTwoClients();
  bool avatarPresentWhenReported = false;
  // Records whether the avatar still exists while the disconnect is being reported, since a
  // handler may want to read it.
  host_->onDisconnect = [&](ClientId id) { avatarPresentWhenReported = host_->AvatarOf(id) != nullptr; };
  {
    World::Scope scope(*host_->world);
    host_->manager->DisconnectClient(2);
  }
  ASSERT_TRUE(PumpUntil([&] { return !Bob().disconnected.empty(); }));
  ASSERT_TRUE(PumpUntil([&] { return Alice().Avatars().size() == 2; }));
  EXPECT_TRUE(host_->disconnected.empty());  // a kick is not reported to the host's handler
  // A kicked client gets its own id in the report.
  EXPECT_EQ(Bob().disconnected, (std::vector<ClientId>{2}));
  EXPECT_FALSE(Bob().manager->IsListening());
  EXPECT_TRUE(Bob().Avatars().empty());
  EXPECT_EQ(host_->AvatarOf(2), nullptr);

  {
    World::Scope scope(*Alice().world);
    // Leaving by its own choice is the opposite case to the kick: here the host's handler is told
    // and the client's is not.
    Alice().manager->Shutdown();
  }
  ASSERT_TRUE(PumpUntil([&] { return !host_->disconnected.empty(); }));
  EXPECT_EQ(host_->disconnected, (std::vector<ClientId>{1}));
  EXPECT_TRUE(avatarPresentWhenReported);
  Settle(2);
  EXPECT_EQ(host_->Avatars().size(), 1u);
  EXPECT_TRUE(Alice().disconnected.empty());  // its own shutdown is not a disconnect report

  // Shows that the session still takes clients after a kick and a departure, and gives the host's
  // shutdown someone to disconnect.
  Peer& carol = Join("Carol");
  ASSERT_TRUE(PumpUntil([&] { return Joined(carol); }));
  {
    World::Scope scope(*host_->world);
    host_->manager->Shutdown();
  }
  ASSERT_TRUE(PumpUntil([&] { return !carol.disconnected.empty(); }));
  EXPECT_FALSE(carol.manager->IsListening());
  EXPECT_TRUE(host_->Avatars().empty());
}

TEST_P(SessionTest, BadInputIsDroppedWithALogLine) {
  StartHostAndTwoClients();
  const std::size_t itemsBefore = host_->session->items.size();
  // Unknown object, unknown call id, arguments cut short, trailing bytes.
  Alice().manager->SendCallToServer(*Alice().session, 0xDEAD, std::vector<std::uint8_t>{});
  // The arguments of this call take 16 bytes, 12 for the position and 4 for the index: 5 bytes are
  // cut short, and 17 leave one over.
  Alice().manager->SendCallToServer(*Alice().session, kSpawnItemCall, std::vector<std::uint8_t>(5, 0));
  Alice().manager->SendCallToServer(*Alice().session, kSpawnItemCall, std::vector<std::uint8_t>(17, 0));
  Settle(10);
  EXPECT_EQ(host_->session->items.size(), itemsBefore);
  EXPECT_GE(log_.Count("Dropped unknown remote call"), 1);
  EXPECT_GE(log_.Count("its arguments do not decode"), 1);
  // Bad calls cost the client nothing but the calls: the host goes on and all three peers stay
  // connected.
  EXPECT_TRUE(host_->manager->IsListening());
  EXPECT_EQ(host_->manager->ConnectedClientsIds().size(), 3u);
}

TEST_P(SessionTest, NetworkTransformsFollowTheirAuthority) {
  StartHostAndTwoClients();
  NetworkObject* crate = nullptr;
  {
    World::Scope scope(*host_->world);
    crate = host_->manager->InstantiateTemplate("Crate", Vector3(), Identity())->GetComponent<NetworkObject>();
    crate->Spawn();
  }
  const NetworkId id = crate->NetworkObjectId();
  ASSERT_TRUE(PumpUntil([&] { return Alice().manager->FindSpawned(id) != nullptr; }));
  Transform& aliceCrate = Alice().manager->FindSpawned(id)->transform();
  crate->transform().SetPosition(Vector3(10, 0, 0));
  // Stops at the first frame with any movement, so a position still short of 10 proves that the
  // copy is gliding and did not jump.
  ASSERT_TRUE(PumpUntil([&] { return aliceCrate.Position().x > 0.0f; }));
  EXPECT_LT(aliceCrate.Position().x, 10.0f);  // it glides there
  ASSERT_TRUE(PumpUntil([&] { return glm::distance(aliceCrate.Position(), Vector3(10, 0, 0)) < 0.01f; }));

  {
    World::Scope scope(*host_->world);
    crate->GetComponent<NetworkTransform>()->Teleport(Vector3(-50, 0, 0), Identity());
  }
  // A glide from 10 to -50 would first show some negative value in between, such as -5; a teleport
  // must read -50 the first time it is below zero.
  ASSERT_TRUE(PumpUntil([&] { return aliceCrate.Position().x < 0.0f; }));
  EXPECT_EQ(aliceCrate.Position(), Vector3(-50, 0, 0));  // no glide across the map

  // Set on the receiving copy, which decides how poses are shown: the next move must appear in one
  // step, with nothing between -50 and -40.
  aliceCrate.gameObject().GetComponent<NetworkTransform>()->Interpolate = false;
  crate->transform().SetPosition(Vector3(-40, 0, 0));
  ASSERT_TRUE(PumpUntil([&] { return aliceCrate.Position().x > -50.0f; }));
  EXPECT_EQ(aliceCrate.Position(), Vector3(-40, 0, 0));

  // An owner moves its own avatar; another client's local move of it goes nowhere.
  Alice().AvatarOf(1)->transform().SetPosition(Vector3(0, 0, 7));
  // Bob's own copy is moved the other way; it must end at Alice's position and not at his.
  Bob().AvatarOf(1)->transform().SetPosition(Vector3(0, 0, -7));
  ASSERT_TRUE(PumpUntil([&] {
    return glm::distance(host_->AvatarOf(1)->transform().Position(), Vector3(0, 0, 7)) < 0.01f &&
           glm::distance(Bob().AvatarOf(1)->transform().Position(), Vector3(0, 0, 7)) < 0.01f;
  }));
  // The owner's avatar must stay exactly where she put it, not be pulled about by poses coming
  // back.
  EXPECT_EQ(Alice().AvatarOf(1)->transform().Position(), Vector3(0, 0, 7));
}

// Stands in for loading a scene file. Each peer runs it by itself, so the objects must come out
// the same each time for the host's and the clients' copies to pair up.
bool BuildTestScene(World& world, const SceneRequest& request) {
  if (request.name != "Arena") return false;
  world.BeginScene("Arena", 1);
  for (const char* name : {"Door", "Lamp"}) {
    GameObject& placed = world.CreateGameObject(name);
    placed.AddComponent<NetworkObject>();
    placed.AddComponent<TestAvatar>();
  }
  return true;
}

TEST_P(SessionTest, SceneLoadReachesEveryPeerAndPairsPlacedObjects) {
  // The loader is shared by all worlds in the process, so it is taken away again at the end lest
  // later tests inherit it.
  World::SetSceneLoader(BuildTestScene);
  StartHostAndTwoClients();
  std::vector<ClientId> loaded;
  host_->manager->OnClientSceneLoaded.Subscribe([&](ClientId id) { loaded.push_back(id); });
  auto placedCount = [](const Peer& p) {
    int n = 0;
    // Adds up booleans, counting the avatars that are both spawned and placed by the scene; player
    // avatars do not count.
    for (TestAvatar* a : p.Avatars()) n += a->IsSpawned() && a->GetNetworkObject()->IsSceneObject();
    return n;
  };
  {
    World::Scope scope(*host_->world);
    ASSERT_TRUE(host_->manager->LoadScene("Arena"));
  }
  // loaded reaches three because the host's own load is reported along with those of the two
  // clients.
  ASSERT_TRUE(PumpUntil([&] { return placedCount(Alice()) == 2 && placedCount(Bob()) == 2 && loaded.size() == 3; }));
  EXPECT_EQ(placedCount(*host_), 2);
  for (Peer* p : {host_.get(), &Alice(), &Bob()}) {
    EXPECT_EQ(p->world->ActiveScene().name, "Arena");
    // Three player avatars and the two placed objects make five.
    EXPECT_EQ(p->Avatars().size(), 5u) << p->world->Name();  // the player objects stayed
  }
  TestAvatar* door = host_->world->Find("Door")->GetComponent<TestAvatar>();
  {
    World::Scope scope(*host_->world);
    door->health.SetValue(10);
  }
  ASSERT_TRUE(PumpUntil([&] { return Bob().world->Find("Door")->GetComponent<TestAvatar>()->health.Value() == 10; }));
  // The Lamp must keep its starting 100; if placed objects were paired wrongly, the Door's new
  // value could land here.
  EXPECT_EQ(Alice().world->Find("Lamp")->GetComponent<TestAvatar>()->health.Value(), 100);

  Peer& carol = Join("Carol");  // joins in another scene and is moved to the host's
  ASSERT_TRUE(PumpUntil([&] { return Joined(carol) && placedCount(carol) == 2; }));
  EXPECT_EQ(carol.world->ActiveScene().name, "Arena");
  // Carol's scene is built with 100, so 10 shows that she was sent the current value on joining.
  EXPECT_EQ(carol.world->Find("Door")->GetComponent<TestAvatar>()->health.Value(), 10);
  World::SetSceneLoader(nullptr);
}

// Runs the whole suite once for each transport. The last argument makes the name the test's
// suffix, so names must be unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Transports, SessionTest,
                         ::testing::Values(TransportKind{"loopback", false}, TransportKind{"enet", true}),
                         [](const auto& kind) { return kind.param.name; });

TEST(SinglePlayerTest, HostWithoutTransportSpawnsAndRunsCallsLocally) {
  // No transport is set, so everything must work inside this one peer, and the calls below are
  // checked without a step in between.
  Peer solo("solo");
  World::Scope scope(*solo.world);
  ASSERT_TRUE(solo.manager->StartHost());
  EXPECT_TRUE(solo.manager->IsHost());
  EXPECT_TRUE(solo.manager->IsListening());
  EXPECT_EQ(solo.connected, (std::vector<ClientId>{0}));
  ASSERT_NE(solo.AvatarOf(0), nullptr);
  solo.session->SendItem(Vector3(), 3);
  solo.session->SendNotice(RpcTargets::All(), std::string("hi"));
  EXPECT_EQ(solo.session->items.size(), 1u);
  EXPECT_EQ(solo.session->notices, (std::vector<std::string>{"hi"}));
  solo.manager->Shutdown();
  // The checks for removed avatars come after one more frame, which lets the shutdown finish.
  solo.world->Step(0.02f);
  EXPECT_FALSE(solo.manager->IsListening());
  EXPECT_TRUE(solo.Avatars().empty());
  EXPECT_FALSE(solo.session->IsSpawned());
}

// Poses travel unreliably: each time the crate comes to rest, its last pose must still reach the
// client through a link that drops four datagrams in ten.
TEST(NetworkTransformLossTest, ACopyReachesWhereTheObjectCameToRestThroughALossyLink) {
  Log::SetEcho(false);
  Peer host("host");
  host.manager->SetTransport(std::make_unique<EnetTransport>("127.0.0.1", 0));
  {
    World::Scope scope(*host.world);
    ASSERT_TRUE(host.manager->StartHost());
  }
  // The host had to start first: it asked for port 0, so its real port is known only now. The
  // first value is the share of datagrams to drop.
  LossyLink link(static_cast<const EnetTransport*>(host.manager->GetTransport())->Port(), {0.4, 1, 5, 7});
  Peer client("client");
  // The client aims at the link's port and not the host's, so its traffic with the host passes
  // through the loss.
  client.manager->SetTransport(std::make_unique<EnetTransport>("127.0.0.1", link.Port()));
  {
    World::Scope scope(*client.world);
    ASSERT_TRUE(client.manager->StartClient());
  }
  PeerTestHarness peers(true);
  peers.Add(*host.world);
  peers.Add(*client.world);
  // Resent datagrams take real time, so the waits run against the clock rather than a frame count.
  auto until = [&](const std::function<bool()>& done) {
    // The steady clock is used because a change to the system time must not stretch or cut the 20
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) peers.StepAll();
    return done();
  };
  ASSERT_TRUE(until([&] { return client.manager->IsConnectedClient(); }));
  NetworkObject* crate = nullptr;
  {
    World::Scope scope(*host.world);
    crate = host.manager->InstantiateTemplate("Crate", Vector3(), Identity())->GetComponent<NetworkObject>();
    crate->Spawn();
  }
  ASSERT_TRUE(until([&] { return client.manager->FindSpawned(crate->NetworkObjectId()) != nullptr; }));
  GameObject& copy = client.manager->FindSpawned(crate->NetworkObjectId())->gameObject();
  // With gliding off the copy takes on received poses as they are, so it can be compared for exact
  // equality below.
  copy.GetComponent<NetworkTransform>()->Interpolate = false;
  for (int rest = 1; rest <= 10; ++rest) {
    for (int step = 1; step <= 3; ++step) {
      // Each round goes on from the last: round 1 moves through 4, 5 and 6 and rests there, round
      // 2 through 7, 8 and 9, up to 33 in round 10.
      crate->transform().SetPosition(Vector3(3.0f * rest + step, 0, 0));
      peers.StepAll();
    }
    const Vector3 resting = crate->transform().Position();
    // The crate no longer moves, so no newer pose can make up for a lost one. Ten rounds make it
    // likely that the loss hits a final pose at least once.
    EXPECT_TRUE(until([&] { return copy.transform().Position() == resting; })) << "rest " << rest;
  }
  Log::SetEcho(true);
}

}  // namespace
}  // namespace platform
