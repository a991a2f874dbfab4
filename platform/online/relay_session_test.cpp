// A host and two clients play a small session through the relay, with the relay data the online
// client got from the service: approval, a spawned object, remote calls both ways; a client with
// a wrong key is refused, and the host leaving ends its clients' sessions.
#include <gtest/gtest.h>

#include "platform/net/network_behaviour.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/relay_transport.h"
#include "platform/object/game_object.h"
#include "platform/online/online_test_fixture.h"

namespace platform {
namespace {

// Sender and receiver are matched by these numbers, so both ends must register the same ones and
// the two calls must differ.
constexpr std::uint32_t kReadyCall = 0x2001;
constexpr std::uint32_t kStartCall = 0x2002;

// Ready travels from a client to the host and Start from the host to the clients. The handlers
// just append what arrived, so a test can wait for a vector to fill and then check that nothing
// extra came.
class TestSession : public NetworkBehaviour {
 public:
  std::vector<ClientId> ready;
  std::vector<std::string> started;

  TestSession() {
    RegisterServerRpc(kReadyCall, &TestSession::Ready_ServerRpc);
    RegisterClientRpc(kStartCall, &TestSession::Start_ClientRpc);
  }
  // The sender's id comes with the call's parameters; SendReady passes no argument that could name
  // it.
  void Ready_ServerRpc(ServerRpcParams params) { ready.push_back(params.SenderClientId); }
  void Start_ClientRpc(std::string map) { started.push_back(map); }
  void SendReady() { SendServerRpc(kReadyCall); }
  void SendStart(const std::string& map) { SendClientRpc(kStartCall, RpcTargets::All(), map); }
};

struct Peer {
  World* world = nullptr;
  NetworkManager* manager = nullptr;
  TestSession* session = nullptr;
  int lostHost = 0;  // the host's session ended under this client
};

// The order is that of RelayServerData's fields. The last one is empty for a host's allocation and
// filled for a client's.
RelayServerData ServerData(const RelayAllocation& allocation) {
  return {allocation.relayAddress, allocation.relayPort,      allocation.allocationIdBytes,
          allocation.key,          allocation.connectionData, allocation.hostConnectionData};
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class RelaySessionTest : public OnlineTest {
 protected:
  // Gives each world the same template names and the same session key, so that host and clients
  // agree on what "Crate" or the networking object is.
  Peer MakePeer(const std::string& name) {
    World& world = SignedInPeer(name);
    World::Scope scope(world);
    Peer peer{&world};
    peer.manager = &world.CreateGameObject("NetworkManager").AddComponent<NetworkManager>();
    peer.manager->PlayerTemplate = "Player";
    for (const char* path : {"Player", "Crate"}) {
      // The path is captured by value because the function is called long after the loop has
      // ended. The world owns the object; the returned pointer only refers to it.
      peer.manager->RegisterTemplate(path, [path](World& w) {
        GameObject& made = w.CreateGameObject(path);
        made.AddComponent<NetworkObject>();
        return &made;
      });
    }
    GameObject& networking = world.CreateGameObject("Networking");
    networking.AddComponent<NetworkObject>().SessionKey = "Network/Networking";
    peer.session = &networking.AddComponent<TestSession>();
    return peer;
  }

  // Leaves joinCode_ set and the host bound at the relay, which Join needs. A failed ASSERT ends
  // this function only, and the calling test runs on.
  void StartHost() {
    auto allocation = Await(Online(*host_.world).Relay().CreateAllocation(4));
    ASSERT_TRUE(allocation);
    auto code = Await(Online(*host_.world).Relay().GetJoinCode(allocation.Value().allocationId));
    ASSERT_TRUE(code);
    joinCode_ = code.Value();
    host_.manager->ConnectionApproval = true;
    host_.manager->ConnectionApprovalCallback = [](const ConnectionApprovalRequest& request,
                                                   ConnectionApprovalResponse& response) {
      // Join sends the peer's name as its payload, so the name "Intruder" alone is turned down,
      // and it gets no player object either.
      response.Approved = request.Payload != Bytes("Intruder");
      response.CreatePlayerObject = response.Approved;
    };
    host_.manager->SetTransport(std::make_unique<RelayTransport>(ServerData(allocation.Value())));
    World::Scope scope(*host_.world);
    ASSERT_TRUE(host_.manager->StartHost());
    // StartHost can return before the relay has answered, so the binding is awaited. The cast
    // holds because a RelayTransport was set just above.
    ASSERT_TRUE(StepUntil([&] { return static_cast<RelayTransport*>(host_.manager->GetTransport())->Bound(); }));
  }

  // Returns once the client has started, not once it is connected, so that a test can wait for
  // either acceptance or refusal.
  Peer Join(const std::string& name, bool spoilKey = false) {
    Peer peer = MakePeer(name);
    auto allocation = Await(Online(*peer.world).Relay().JoinAllocation(joinCode_));
    EXPECT_TRUE(allocation);
    // After a failed join an empty record stands in, because there is no value to read; the EXPECT
    // has already marked the test as failed.
    RelayServerData data = ServerData(allocation ? allocation.Value() : RelayAllocation{});
    // Flips all bits of the first byte, so 0x3c would become 0xc3. The key keeps its length and
    // differs in content only.
    if (spoilKey && !data.key.empty()) data.key[0] ^= 0xff;
    peer.manager->ConnectionData = Bytes(name);
    peer.manager->SetTransport(std::make_unique<RelayTransport>(data));
    World::Scope scope(*peer.world);
    EXPECT_TRUE(peer.manager->StartClient());
    return peer;
  }

  void SetUp() override {
    // Must run first: MakePeer signs in, which needs the service running and its address set.
    OnlineTest::SetUp();
    host_ = MakePeer("host");
  }

  Peer host_;
  std::string joinCode_;
};

TEST_F(RelaySessionTest, AHostAndTwoClientsPlayThroughTheRelay) {
  StartHost();
  Peer alice = Join("Alice");
  Peer bob = Join("Bob");
  for (Peer* p : {&alice, &bob}) {
    // p is copied because the loop variable is gone by the time the event fires; the peers it
    // points to live until the test ends.
    p->manager->OnClientDisconnect.Subscribe([p](ClientId) { ++p->lostHost; });
  }
  ASSERT_TRUE(StepUntil([&] { return alice.manager->IsConnectedClient() && bob.manager->IsConnectedClient(); }));
  // The host counts as client 0, so two joins make three ids. Which client got 1 is left open, and
  // the next check only asks that they differ.
  EXPECT_EQ(host_.manager->ConnectedClientsIds(), (std::vector<ClientId>{0, 1, 2}));
  EXPECT_NE(alice.manager->LocalClientId(), bob.manager->LocalClientId());

  Peer intruder = Join("Intruder");
  ASSERT_TRUE(StepUntil([&] { return !intruder.manager->IsListening(); }));
  EXPECT_EQ(host_.manager->ConnectedClientsIds().size(), 3u) << "approval refused the intruder";

  NetworkObject* crate = nullptr;
  {
    World::Scope scope(*host_.world);
    crate = host_.manager->InstantiateTemplate("Crate", Vector3(4, 0, 2), Identity())->GetComponent<NetworkObject>();
    crate->Spawn();
  }
  // Clients have their own copies of the crate in their own worlds, and this id is what finds them
  // there.
  const NetworkId crateId = crate->NetworkObjectId();
  ASSERT_TRUE(StepUntil([&] { return alice.manager->FindSpawned(crateId) && bob.manager->FindSpawned(crateId); }));
  EXPECT_EQ(bob.manager->FindSpawned(crateId)->transform().Position(), Vector3(4, 0, 2));

  {
    World::Scope scope(*bob.world);
    bob.session->SendReady();
  }
  ASSERT_TRUE(StepUntil([&] { return !host_.session->ready.empty(); }));
  // Exactly one entry, and it is Bob's: Alice has sent nothing.
  EXPECT_EQ(host_.session->ready, (std::vector<ClientId>{bob.manager->LocalClientId()}));
  {
    World::Scope scope(*host_.world);
    host_.session->SendStart("Castle");
  }
  ASSERT_TRUE(StepUntil([&] { return alice.session->started.size() == 1 && bob.session->started.size() == 1; }));
  EXPECT_EQ(alice.session->started[0], "Castle");

  {
    World::Scope scope(*host_.world);
    host_.manager->Shutdown();
  }
  ASSERT_TRUE(StepUntil([&] { return !alice.manager->IsListening() && !bob.manager->IsListening(); }));
  EXPECT_EQ(alice.lostHost, 1);
  EXPECT_EQ(bob.lostHost, 1);
  // One log collects the lines of all the peers, so Alice's and Bob's are counted together.
  EXPECT_GE(log_.Count("Left the relay: the host left"), 2);
}

TEST_F(RelaySessionTest, AClientWithAWrongKeyIsRefused) {
  StartHost();
  // The approval callback would accept the name "Carol", so the refusal has to come from the
  // relay, before the host is asked.
  Peer carol = Join("Carol", true);
  ASSERT_TRUE(StepUntil([&] { return !carol.manager->IsListening(); }));
  EXPECT_FALSE(carol.manager->IsConnectedClient());
  EXPECT_EQ(log_.Count(LogLevel::Error, "The relay refused this peer: wrong key"), 1);
  EXPECT_EQ(host_.manager->ConnectedClientsIds(), (std::vector<ClientId>{0}));

  Peer dave = Join("Dave");
  EXPECT_TRUE(StepUntil([&] { return dave.manager->IsConnectedClient(); })) << "the host still takes players";
}

}  // namespace
}  // namespace platform
