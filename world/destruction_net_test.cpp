// Structure damage between a host and a client stepped side by side over the loopback transport
// (the echo also over ENet on 127.0.0.1):
// a client's hit goes to the host and comes back, the host's own hit is applied once on the host,
// and damage requests on a networked target are credited to their sender. A host and two clients
// also meet over ENet through a link that drops, delays and reorders datagrams.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <thread>

#include "combat/damagable.h"
#include "core/network_player.h"
#include "platform/base/log.h"
#include "platform/net/peer_test_harness.h"
#include "platform/net/lossy_link.h"
#include "platform/net/net_codec.h"
#include "platform/net/network_variable.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "world/structure_test_scene.h"

namespace {

using platform::GameObject;
using platform::Vector3;
using platform::World;

std::vector<std::uint8_t> Name(const char* ascii) {
  std::vector<std::uint8_t> bytes;
  for (const char* c = ascii; *c; ++c) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(*c), 0});
  return bytes;
}

// Shows what crossed the link: a value the host writes, and numbered reliable calls each way.
class LinkProbe : public platform::NetworkBehaviour {
 public:
  static constexpr std::uint32_t kToClientsCall = 2215145001u;
  static constexpr std::uint32_t kToHostCall = 2215145002u;

  platform::NetworkVariable<std::int32_t> value{this, 0};
  std::vector<std::int32_t> fromHost;
  std::map<platform::ClientId, std::vector<std::int32_t>> fromClients;

  LinkProbe() {
    RegisterClientRpc(kToClientsCall, &LinkProbe::FromHost);
    RegisterServerRpc(kToHostCall, &LinkProbe::FromClient);
  }
  void SendToClients(std::int32_t n) { SendClientRpc(kToClientsCall, platform::RpcTargets::All(), n); }
  void SendToHost(std::int32_t n) { SendServerRpc(kToHostCall, n); }

 private:
  void FromHost(std::int32_t n) { fromHost.push_back(n); }
  void FromClient(std::int32_t n, platform::ServerRpcParams params) { fromClients[params.SenderClientId].push_back(n); }
};

// One peer with the same little scene as every other: a wall of 0.5 m plates, a damageable target
// in front of it and the destruction manager, all placed objects of the scene "DestructionNet".
struct Peer {
  Peer(const std::string& name, std::unique_ptr<platform::Transport> transport) : world(std::make_unique<World>(name)) {
    World::Scope scope(*world);
    Networking::RunningSingleplayer = false;
    world->BeginScene("DestructionNet", 1);
    GameObject& root = world->CreateGameObject("Wall");
    root.SetTag("QuadTreeParent");
    root.AddComponent<platform::MeshRenderer>().SetSharedMaterial(platform::MaterialLibrary::Find("Brick"));
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        GameObject& plate = world->CreateGameObject("Plate", &root.transform());
        plate.SetTag("QuadTreePlate");
        plate.transform().SetLocalPosition({0, 0.25f + 0.5f * r, 0.5f * c - 0.75f});
        plate.transform().SetLocalScale({0.2f, 0.5f, 0.5f});
      }
    }
    GameObject& target = world->CreateGameObject("Target");
    target.transform().SetPosition({-0.5f, 1, 0});
    target.AddComponent<platform::NetworkObject>();
    target.AddComponent<platform::BoxCollider>();
    damagable = &target.AddComponent<Damagable>();
    damagable->OnlyDirectDamage = false;
    damagable->damageSound = {"Impact"};
    probe = &target.AddComponent<LinkProbe>();
    damagable->onDamaged.Subscribe([this](const DamageData& d) {
      ++hits;
      lastAttacker = d.damagedBy;
    });
    manager = platform::Content::Instantiate(*world, "World/DestructionManager")->GetComponent<DestructionManager>();
    GameObject& net = world->CreateGameObject("NetworkManager");
    network_ = &net.AddComponent<platform::NetworkManager>();
    network_->PlayerTemplate = "Network/Player";
    network_->ConnectionApproval = true;
    network_->ConnectionData = Name(name.c_str());
    network_->SetTransport(std::move(transport));
    world->DontDestroyOnLoad(net);
    platform::Content::Instantiate(*world, "Network/Networking");
  }

  int Plates() const { return StructureTestScene::PlateCount(*world->Find("Wall")); }
  // Where every plate left stands, in a fixed order, to compare peers by.
  std::vector<std::array<float, 6>> Layout() const {
    std::vector<std::array<float, 6>> plates;
    for (platform::Transform* child : world->Find("Wall")->transform().Children()) {
      if (child->gameObject().IsBeingDestroyed()) continue;
      const Vector3 p = child->LocalPosition(), s = child->LocalScale();
      plates.push_back({p.x, p.y, p.z, s.x, s.y, s.z});
    }
    std::sort(plates.begin(), plates.end());
    return plates;
  }
  // The names in the player list, sorted.
  std::vector<std::string> PlayerNames() const {
    World::Scope scope(*world);
    std::vector<std::string> names;
    if (Networking* session = Networking::instance.Get().Get()) {
      for (const PlayerData& p : session->PlayersN) names.push_back(p.GetName());
    }
    // Under loss the clients may be let in in either order.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::size_t Sounds() {
    return static_cast<platform::NullAudioBackend&>(world->GetSystem<platform::AudioSystem>().Backend()).Plays().size();
  }
  void Hit(Vector3 point) {
    World::Scope scope(*world);
    manager->DoDamage(StructureTestScene::At(point), 0.5f, 0.3f, std::nullopt, false, false);
  }

  std::unique_ptr<World> world;
  DestructionManager* manager = nullptr;
  Damagable* damagable = nullptr;
  LinkProbe* probe = nullptr;
  platform::NetworkManager* network_ = nullptr;
  int hits = 0;
  platform::Ref<NetworkPlayer> lastAttacker;
};

class DestructionNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StructureTestScene registration;  // registers the component types once
    platform::Log::SetEcho(false);
    // Frames of three physics steps, so one plate iteration ends within a frame or two.
    peers_ = std::make_unique<platform::PeerTestHarness>(OverEnet(), 0.06f);
    host_ = std::make_unique<Peer>("host", peers_->HostTransport());
    peers_->Add(*host_->world);
    {
      World::Scope scope(*host_->world);
      ASSERT_TRUE(host_->network_->StartHost());
    }
    client_ = std::make_unique<Peer>("client", peers_->ClientTransport(host_->network_->GetTransport()));
    peers_->Add(*client_->world);
    {
      World::Scope scope(*client_->world);
      ASSERT_TRUE(client_->network_->StartClient());
    }
    ASSERT_TRUE(PumpUntil([&] { return client_->network_->IsConnectedClient() && client_->manager->IsSpawned(); }));
    host_->hits = client_->hits = 0;
  }
  void TearDown() override {
    client_.reset();
    host_.reset();
    peers_.reset();
    platform::Log::SetEcho(true);
  }
  virtual bool OverEnet() const { return false; }
  void StepAll() { peers_->StepAll(); }
  bool PumpUntil(const std::function<bool()>& done) { return peers_->PumpUntil(done); }
  void Settle() { peers_->Settle(); }

  std::unique_ptr<platform::PeerTestHarness> peers_;
  std::unique_ptr<Peer> host_;
  std::unique_ptr<Peer> client_;
  platform::LogCapture log_;
};

// The echo of a hit, over the loopback transport and once over ENet on 127.0.0.1.
class DestructionEchoTest : public DestructionNetTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool OverEnet() const override { return GetParam(); }
};

TEST_P(DestructionEchoTest, AClientsHitReachesTheHostAndComesBack) {
  client_->Hit({-0.1f, 1, 0});
  Settle();
  EXPECT_LT(host_->Plates(), 16);
  EXPECT_EQ(host_->Plates(), client_->Plates());
  EXPECT_EQ(host_->hits, 1);
  // Applied at once, and again when the host's echo arrives: the plates are gone by then, the
  // target in the sphere is hit a second time.
  EXPECT_EQ(client_->hits, 2);
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, ""), 0);
}

TEST_P(DestructionEchoTest, TheHostsOwnHitIsAppliedOnceOnTheHost) {
  host_->Hit({-0.1f, 1, 0});
  Settle();
  EXPECT_EQ(host_->hits, 1);
  EXPECT_EQ(client_->hits, 1);
  EXPECT_LT(client_->Plates(), 16);
  EXPECT_EQ(host_->Plates(), client_->Plates());
  // The host's damage sound for the target, and each peer's own break sound.
  EXPECT_EQ(host_->Sounds(), 2u);
  EXPECT_EQ(client_->Sounds(), 2u);
}

TEST_F(DestructionNetTest, AHostCallWhileBusySendsNothing) {
  World::Scope scope(*host_->world);
  host_->manager->DoDamage(StructureTestScene::At({-0.1f, 0.25f, -0.75f}), 0.05f, 0.2f, std::nullopt, false, false);
  host_->manager->DoDamage(StructureTestScene::At({-0.1f, 1.75f, 0.75f}), 0.5f, 0.2f, std::nullopt, false, false);
  Settle();
  World::Scope clientScope(*client_->world);
  auto& physics = client_->world->GetSystem<platform::PhysicsWorld>();
  EXPECT_FALSE(physics.Raycast({-5, 0.25f, -0.75f}, {1, 0, 0}, 10).has_value());
  EXPECT_TRUE(physics.Raycast({-5, 1.75f, 0.75f}, {1, 0, 0}, 10).has_value()) << "the dropped call reached the client";
}

TEST_P(DestructionEchoTest, ReceivedPointsOutsideTheBoundsAreRefusedNamingTheSender) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    NetRayHit hit;
    const char* reason;
    int lines;  // a second refusal for the same reason within a second is not written again
  } cases[] = {
      {NetRayHit({-0.1f, 1, 0}, 0, 0.3f, false), "a voxel size below 0.02 m", 1},
      {NetRayHit({-0.1f, 1, 0}, 0.019f, 0.3f, false), "a voxel size below 0.02 m", 0},
      {NetRayHit({-0.1f, 1, 0}, 0.5f, 10.5f, false), "a radius above 10 m", 1},
      {NetRayHit({-0.1f, 1, 0}, 0.05f, 2.6f, false), "a radius above 50 voxel sizes", 1},
      {NetRayHit({-0.1f, 1, 0}, 0.5f, -1, false), "a negative radius", 1},
      {NetRayHit({nan, 1, 0}, 0.5f, 0.3f, false), "a value that is not a finite number", 1},
      {NetRayHit({-0.1f, 1, 0}, 0.5f, std::numeric_limits<float>::infinity(), false),
       "a value that is not a finite number", 0},
  };
  // Earlier tests' peers had the same names: let their allowance of refusal lines run out.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const int before = log_.CountOnPeer("host", c.reason);
    {
      World::Scope scope(*client_->world);
      client_->manager->SendDamageToServer_ServerRpc(c.hit);
    }
    Settle();
    EXPECT_EQ(host_->Plates(), 16);
    EXPECT_EQ(client_->Plates(), 16) << "echoed";
    EXPECT_EQ(host_->hits, 0);
    EXPECT_EQ(log_.CountOnPeer("host", std::string("from client ") + std::to_string(client_->network_->LocalClientId()) +
                                           ": " + c.reason) -
                  before,
              c.lines);
  }
  // A client drops such a point from the host as well.
  {
    World::Scope scope(*host_->world);
    host_->manager->SendDamageToClients_ClientRpc(NetRayHit({-0.1f, 1, 0}, 0.001f, 0.3f, false));
  }
  Settle();
  EXPECT_EQ(client_->Plates(), 16);
  EXPECT_EQ(log_.CountOnPeer("client", "Refused a structure damage point from the host: a voxel size below"), 1);
  // A point on the bounds themselves passes and reaches the target on both peers.
  {
    World::Scope scope(*client_->world);
    client_->manager->SendDamageToServer_ServerRpc(NetRayHit({-0.5f, 1, 0}, 0.2f, 10, false));
  }
  Settle();
  EXPECT_EQ(host_->hits, 1);
  EXPECT_EQ(client_->hits, 1);
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "Refused a structure damage point"), 6);
}

INSTANTIATE_TEST_SUITE_P(Transports, DestructionEchoTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Enet" : "Loopback"; });

// A host and two clients, over the loopback transport and once over ENet.
class DestructionThreePeersTest : public DestructionEchoTest {
 protected:
  void SetUp() override {
    DestructionEchoTest::SetUp();
    if (HasFatalFailure()) return;
    other_ = std::make_unique<Peer>("other", peers_->ClientTransport(host_->network_->GetTransport()));
    peers_->Add(*other_->world);
    {
      World::Scope scope(*other_->world);
      ASSERT_TRUE(other_->network_->StartClient());
    }
    ASSERT_TRUE(PumpUntil([&] { return other_->network_->IsConnectedClient() && other_->manager->IsSpawned(); }));
    host_->hits = client_->hits = other_->hits = 0;
  }
  void TearDown() override {
    other_.reset();
    DestructionEchoTest::TearDown();
  }
  std::vector<Peer*> All() const { return {host_.get(), client_.get(), other_.get()}; }

  std::unique_ptr<Peer> other_;
};

TEST_P(DestructionThreePeersTest, AClientsHitIsAppliedOnceOnTheHostAndOnTheOtherClient) {
  client_->Hit({-0.1f, 1, 0});
  Settle();
  EXPECT_LT(host_->Plates(), 16);
  EXPECT_EQ(host_->hits, 1);
  EXPECT_EQ(other_->hits, 1);
  EXPECT_EQ(client_->hits, 2) << "its own hit, and the host's echo of it";
  EXPECT_EQ(client_->Layout(), host_->Layout());
  EXPECT_EQ(other_->Layout(), host_->Layout());
}

TEST_P(DestructionThreePeersTest, ASinglePlayerHitSendsNothing) {
  {
    World::Scope scope(*host_->world);
    Networking::RunningSingleplayer = true;
  }
  host_->Hit({-0.1f, 1, 0});
  Settle();
  EXPECT_LT(host_->Plates(), 16);
  EXPECT_EQ(client_->Plates(), 16);
  EXPECT_EQ(other_->Plates(), 16);
}

// One client's shot reaches the host while the host works off a long hit of its own; in one frame
// the other client sends a fire point, a rocket's point and a shot. Every peer ends with the same
// plates, and fire breaks no brick.
TEST_P(DestructionThreePeersTest, AScriptedVolleyLeavesTheSamePlatesOnEveryPeer) {
  {
    World::Scope scope(*other_->world);
    other_->manager->SendDamageToServer_ServerRpc(NetRayHit({-0.1f, 1.75f, 0.75f}, 0.5f, 0.2f, false));
  }
  StepAll();
  {
    World::Scope scope(*host_->world);
    host_->manager->DoDamage(StructureTestScene::At({-0.1f, 0.25f, -0.75f}), 0.05f, 0.2f, std::nullopt, false, false);
  }
  {
    World::Scope scope(*client_->world);
    client_->manager->SendDamageToServer_ServerRpc(NetRayHit({-0.1f, 0.25f, 0.75f}, 0.4f, 0.2f, true));
    client_->manager->SendDamageToServer_ServerRpc(NetRayHit({-0.1f, 1.75f, -0.75f}, 0.2f, 0.3f, false));
    client_->manager->SendDamageToServer_ServerRpc(NetRayHit({-0.1f, 1.0f, 0.0f}, 0.5f, 0.2f, false));
  }
  Settle();
  for (Peer* peer : All()) {
    SCOPED_TRACE(peer->world->Name());
    World::Scope scope(*peer->world);
    auto& physics = peer->world->GetSystem<platform::PhysicsWorld>();
    EXPECT_TRUE(physics.Raycast({-5, 0.25f, 0.75f}, {1, 0, 0}, 10).has_value()) << "fire broke brick";
    for (const Vector3 gone : {Vector3{-5, 1.75f, 0.75f}, Vector3{-5, 0.25f, -0.75f}, Vector3{-5, 1.75f, -0.75f}}) {
      EXPECT_FALSE(physics.Raycast(gone, {1, 0, 0}, 10).has_value()) << gone.y << " " << gone.z;
    }
    EXPECT_EQ(peer->Layout(), host_->Layout());
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, DestructionThreePeersTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Enet" : "Loopback"; });

TEST_F(DestructionNetTest, TheLeadingRunOfPointsWithTheSameValuesBecomesOneCallAndTheRestWait) {
  {
    World::Scope scope(*client_->world);
    // A fire point, then a rocket point and a shot in one frame: on a brick wall only the rocket
    // and the shot break anything, each with its own values.
    client_->manager->SendDamageToServer_ServerRpc(NetRayHit({-0.1f, 0.25f, -0.75f}, 0.4f, 0.2f, true));
    client_->manager->SendDamageToServer_ServerRpc(NetRayHit({-0.1f, 1.75f, 0.75f}, 0.5f, 0.2f, false));
    client_->manager->SendDamageToServer_ServerRpc(NetRayHit({-0.1f, 1.75f, -0.75f}, 0.5f, 0.2f, false));
  }
  Settle();
  World::Scope scope(*host_->world);
  auto& physics = host_->world->GetSystem<platform::PhysicsWorld>();
  EXPECT_TRUE(physics.Raycast({-5, 0.25f, -0.75f}, {1, 0, 0}, 10).has_value()) << "fire broke brick";
  // Each corner plate and its two neighbours in reach went whole.
  EXPECT_EQ(host_->Plates(), 10);
  EXPECT_EQ(client_->Layout(), host_->Layout());
}

TEST_F(DestructionNetTest, APointThatArrivesWhileAnIterationRunsWaitsForIt) {
  {
    World::Scope scope(*client_->world);
    client_->manager->SendDamageToServer_ServerRpc(NetRayHit({-0.1f, 1.75f, 0.75f}, 0.5f, 0.2f, false));
  }
  StepAll();  // the point leaves the client and reaches the host's queue in the next frame
  // Meanwhile a hit of many passes starts on the host: 0.5 m plates split four times before the
  // pieces go, so the host is still busy when its worker first finds the point.
  {
    World::Scope scope(*host_->world);
    host_->manager->DoDamage(StructureTestScene::At({-0.1f, 0.25f, -0.75f}), 0.05f, 0.2f, std::nullopt, false, false);
  }
  Settle();
  for (Peer* peer : {host_.get(), client_.get()}) {
    World::Scope scope(*peer->world);
    auto& physics = peer->world->GetSystem<platform::PhysicsWorld>();
    EXPECT_FALSE(physics.Raycast({-5, 1.75f, 0.75f}, {1, 0, 0}, 10).has_value()) << peer->world->Name();
    EXPECT_FALSE(physics.Raycast({-5, 0.25f, -0.75f}, {1, 0, 0}, 10).has_value()) << peer->world->Name();
  }
  EXPECT_EQ(client_->Layout(), host_->Layout());
}

TEST_F(DestructionNetTest, TheQueueHoldsAtMost1024Points) {
  {
    World::Scope scope(*host_->world);
    DestructionManager::DestructionThreadBusy = true;  // the worker leaves the queue alone
  }
  {
    World::Scope scope(*client_->world);
    for (int i = 0; i < 1030; ++i) {
      client_->manager->SendDamageToServer_ServerRpc(NetRayHit({-0.1f, 1.75f, 0.75f}, 0.5f, 0.2f, false));
    }
  }
  Settle();
  EXPECT_EQ(host_->manager->netHitsQueue.size(), DestructionManager::kMaxQueuedPoints);
  // Six refusals in a burst, one line.
  EXPECT_EQ(log_.CountOnPeer("host", "the queue already holds 1024 points"), 1);
  World::Scope scope(*host_->world);
  DestructionManager::DestructionThreadBusy = false;
  host_->world->Step(0.06f);
  EXPECT_TRUE(host_->manager->netHitsQueue.empty()) << "one run, one call";
}

TEST_F(DestructionNetTest, DamageRequestsAreCreditedToTheirSenderAndForgedForcesRefused) {
  {
    World::Scope scope(*client_->world);
    client_->damagable->NetDamage(0, 40, std::string("Head"), 0);
  }
  ASSERT_TRUE(PumpUntil([&] { return host_->hits == 1; }));
  ASSERT_TRUE(host_->lastAttacker);
  EXPECT_EQ(host_->lastAttacker->OwnerClientId(), client_->network_->LocalClientId());
  EXPECT_EQ(host_->damagable->DamagedBy, host_->lastAttacker);
  EXPECT_EQ(client_->hits, 0) << "clients do not apply requested damage";
  {
    World::Scope scope(*client_->world);
    client_->damagable->NetDamage(0, std::numeric_limits<float>::infinity(), std::nullopt, 0);
    client_->damagable->NetDamage(0, 1e6f, std::nullopt, 0);
  }
  Settle();
  EXPECT_EQ(host_->hits, 1);
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "Refused a damage request from client 1"), 1);  // rate-limited
}

TEST_F(DestructionNetTest, TheHostsOwnDamageRequestIsCreditedToTheHostsPlayer) {
  {
    World::Scope scope(*host_->world);
    host_->damagable->NetDamage(0, 15, std::string(), static_cast<std::int32_t>(DamageData::DamageType::Fire));
  }
  EXPECT_EQ(host_->hits, 1) << "a call the host makes itself runs at once";
  ASSERT_TRUE(host_->lastAttacker);
  EXPECT_EQ(host_->lastAttacker->OwnerClientId(), 0u);
  Settle();
  EXPECT_EQ(client_->hits, 0);
}

TEST_F(DestructionNetTest, TheHostOfASpawnedTargetPlaysItsDamageSoundForEveryoneOnlyWithClips) {
  auto hit = [](Peer& peer) {
    World::Scope scope(*peer.world);
    peer.damagable->Damage(DamageData({}, 0, 10, nullptr, nullptr, std::nullopt, DamageData::DamageType::Default));
  };
  hit(*host_);
  ASSERT_TRUE(PumpUntil([&] { return client_->Sounds() == 1; }));
  EXPECT_EQ(host_->Sounds(), 1u);
  hit(*client_);  // a client's hit (area damage) sends no sound
  host_->damagable->damageSound.clear();
  hit(*host_);
  Settle();
  EXPECT_EQ(host_->Sounds(), 1u);
  EXPECT_EQ(client_->Sounds(), 1u);
  EXPECT_EQ(host_->hits, 2);
  EXPECT_EQ(client_->hits, 1);
}

TEST_F(DestructionNetTest, TheDamageRequestsArgumentsHaveTheirWireLayout) {
  const std::vector<std::uint8_t> golden{0, 0, 0, 0x3F,               // radius 0.5
                                         0, 0, 0xA0, 0x41,            // force 20
                                         1, 4, 0, 'H', 'e', 'a', 'd',  // colliderTag, present
                                         2, 0, 0, 0};                 // dType: explosion
  std::vector<std::uint8_t> bytes;
  platform::ByteWriter w(bytes);
  platform::NetCodec<float>::Encode(w, 0.5f);
  platform::NetCodec<float>::Encode(w, 20.0f);
  platform::NetCodec<std::optional<std::string>>::Encode(w, std::string("Head"));
  platform::NetCodec<std::int32_t>::Encode(w, 2);
  EXPECT_EQ(bytes, golden);
  World::Scope scope(*host_->world);
  DamageData seen;
  host_->damagable->onDamaged.Subscribe([&](const DamageData& d) { seen = d; });
  ASSERT_TRUE(host_->damagable->ReceiveCall(Damagable::kNetDamageCall, golden, 1, true));
  EXPECT_EQ(host_->hits, 1);
  EXPECT_FLOAT_EQ(seen.radius, 0.5f);
  EXPECT_FLOAT_EQ(seen.force, 20);
  EXPECT_EQ(seen.ColliderTag, std::optional<std::string>("Head"));
  EXPECT_EQ(seen.damageType, DamageData::DamageType::Explosion);
  const std::vector<std::uint8_t> absent{0, 0, 0, 0x3F, 0, 0, 0xA0, 0x41, 0, 2, 0, 0, 0};
  ASSERT_TRUE(host_->damagable->ReceiveCall(Damagable::kNetDamageCall, absent, 1, true));
  EXPECT_EQ(seen.ColliderTag, std::nullopt) << "an absent tag is its flag alone";
}

TEST(NetRayHit, TravelsAsTwentyOneLittleEndianBytesInFieldOrder) {
  const NetRayHit hit({1, -2, 0.5f}, 0.25f, 1.5f, true);
  std::vector<std::uint8_t> bytes;
  platform::ByteWriter writer(bytes);
  hit.NetWrite(writer);
  const std::vector<std::uint8_t> golden{0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F,  // point
                                         0, 0, 0x80, 0x3E,                             // voxelSize
                                         0, 0, 0xC0, 0x3F,                             // damageRadius
                                         1};                                           // onlyflamable
  EXPECT_EQ(bytes, golden);
  NetRayHit read;
  platform::ByteReader reader(golden);
  ASSERT_TRUE(read.NetRead(reader));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(read.point, Vector3(1, -2, 0.5f));
  EXPECT_EQ(read.voxelSize, 0.25f);
  EXPECT_EQ(read.damageRadius, 1.5f);
  EXPECT_TRUE(read.onlyflamable);
  platform::ByteReader shortReader(std::span<const std::uint8_t>(golden).first(20));
  EXPECT_FALSE(NetRayHit().NetRead(shortReader));
}

// A host and two clients over ENet through a link that drops and delays datagrams each way.
class LossyLinkTest : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;
  static constexpr int kCalls = 12;
  static constexpr int kValues = 6;

  void SetUp() override {
    StructureTestScene registration;
    platform::Log::SetEcho(false);
  }
  void TearDown() override {
    clients_.clear();
    link_.reset();
    host_.reset();
    platform::Log::SetEcho(true);
  }

  void Start(platform::LossyLink::Settings settings) {
    host_ = std::make_unique<Peer>("host", std::make_unique<platform::EnetTransport>("127.0.0.1", 0));
    {
      World::Scope scope(*host_->world);
      ASSERT_TRUE(host_->network_->StartHost());
    }
    const auto* transport = static_cast<const platform::EnetTransport*>(host_->network_->GetTransport());
    link_ = std::make_unique<platform::LossyLink>(transport->Port(), settings);
    for (const char* name : {"alice", "bob"}) {
      clients_.push_back(
          std::make_unique<Peer>(name, std::make_unique<platform::EnetTransport>("127.0.0.1", link_->Port())));
      World::Scope scope(*clients_.back()->world);
      ASSERT_TRUE(clients_.back()->network_->StartClient());
    }
  }
  std::vector<Peer*> All() const { return {host_.get(), clients_[0].get(), clients_[1].get()}; }
  void Frame() {
    for (Peer* peer : All()) peer->world->Step(0.06f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Steps every peer until `done` holds or the deadline passes.
  bool Until(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
      if (Clock::now() > deadline) return false;
      Frame();
    }
    return true;
  }
  static bool InOrder(const std::vector<std::int32_t>& received, std::size_t count) {
    if (received.size() > count) return false;
    for (std::size_t i = 0; i < received.size(); ++i) {
      if (received[i] != static_cast<std::int32_t>(i)) return false;
    }
    return true;
  }
  platform::ClientId IdOf(const Peer& client) const { return client.network_->LocalClientId(); }

  // Approval and the player list, the host's values and calls each way, then three hits in turn,
  // each worked off on every peer before the next. True when everything arrived by the deadline.
  bool Converge(Clock::time_point deadline) {
    const std::vector<std::string> names{"alice", "bob", "host"};
    const std::vector<Peer*> all = All();
    if (!Until([&] { return std::all_of(all.begin(), all.end(), [&](Peer* p) {
                 return p->network_->IsConnectedClient() && p->probe->IsSpawned() && p->PlayerNames() == names;
               }); },
               deadline)) {
      return false;
    }
    for (int i = 0; i < kCalls; ++i) {
      if (i < kValues) {
        World::Scope scope(*host_->world);
        host_->probe->value.SetValue(i + 1);
      }
      {
        World::Scope scope(*host_->world);
        host_->probe->SendToClients(i);
      }
      for (auto& client : clients_) {
        World::Scope scope(*client->world);
        client->probe->SendToHost(i);
      }
      Frame();
    }
    auto delivered = [&] {
      for (auto& client : clients_) {
        if (client->probe->value.Value() != kValues || client->probe->fromHost.size() != kCalls) return false;
        if (host_->probe->fromClients[IdOf(*client)].size() != kCalls) return false;
      }
      return true;
    };
    if (!Until(delivered, deadline)) return false;
    const Vector3 points[] = {{-0.1f, 0.25f, -0.75f}, {-0.1f, 1.75f, 0.75f}, {-0.1f, 1.75f, -0.75f}};
    Peer* hitters[] = {clients_[0].get(), host_.get(), clients_[1].get()};
    for (int k = 0; k < 3; ++k) {
      hitters[k]->Hit(points[k]);
      const int left = 16 - 4 * (k + 1);
      if (!Until([&] { return std::all_of(all.begin(), all.end(), [&](Peer* p) { return p->Plates() == left; }); },
                 deadline)) {
        return false;
      }
    }
    return true;
  }

  std::unique_ptr<Peer> host_;
  std::unique_ptr<platform::LossyLink> link_;
  std::vector<std::unique_ptr<Peer>> clients_;
  platform::LogCapture log_;
};

TEST_F(LossyLinkTest, AHostAndTwoClientsConvergeThroughTwentyPercentLossAndReordering) {
  Start({0.2, 50, 150, 13});
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(Converge(start + std::chrono::seconds(60)));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("lossy link, 20%% loss and 50-150 ms delay each way: converged in %.2f s (%llu datagrams dropped, "
              "%llu forwarded)\n",
              seconds, static_cast<unsigned long long>(link_->Dropped()),
              static_cast<unsigned long long>(link_->Forwarded()));
  EXPECT_GT(link_->Dropped(), 0u);
  for (auto& client : clients_) {
    SCOPED_TRACE(client->world->Name());
    EXPECT_TRUE(InOrder(client->probe->fromHost, kCalls));
    EXPECT_TRUE(InOrder(host_->probe->fromClients[IdOf(*client)], kCalls));
    EXPECT_EQ(client->Layout(), host_->Layout());
  }
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, ""), 0);
}

TEST_F(LossyLinkTest, FortyPercentLossSlowsThingsDownButBreaksNothing) {
  Start({0.4, 50, 150, 29});
  const bool converged = Converge(Clock::now() + std::chrono::seconds(6));
  std::printf("lossy link, 40%% loss: %s within 6 s (%llu datagrams dropped)\n",
              converged ? "converged" : "not converged", static_cast<unsigned long long>(link_->Dropped()));
  // Whatever arrived, arrived once and in order, and every peer's wall is one the hits can leave.
  for (auto& client : clients_) {
    SCOPED_TRACE(client->world->Name());
    EXPECT_TRUE(InOrder(client->probe->fromHost, kCalls));
    EXPECT_TRUE(InOrder(host_->probe->fromClients[IdOf(*client)], kCalls));
    EXPECT_LE(client->probe->value.Value(), kValues);
  }
  for (Peer* peer : All()) EXPECT_EQ(peer->Plates() % 4, 0) << peer->world->Name();
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, ""), 0);
}

}  // namespace
