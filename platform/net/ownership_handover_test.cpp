// An object handed from the host to one client, on to another and back to the host: the write
// right of its owner-written values and the authority of its owner-authority transform follow the
// owner, and each new owner receives the values only an owner reads. A host and two clients
// stepped side by side, over loopback and over ENet on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_list.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/network_transform.h"
#include "platform/net/network_variable.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace platform {
namespace {

class Cart : public NetworkBehaviour {
 public:
  NetworkVariable<float> throttle{this, 0.0f, NetworkVariableReadPermission::Everyone,
                                  NetworkVariableWritePermission::Owner};
  NetworkVariable<std::int32_t> fuel{this, 0, NetworkVariableReadPermission::Owner,
                                     NetworkVariableWritePermission::Owner};
  NetworkList<std::int32_t> cargo{this, NetworkVariableReadPermission::Owner, NetworkVariableWritePermission::Owner};
  std::vector<std::int32_t> fuelEvents;

  Cart() {
    fuel.OnValueChanged.Subscribe([this](const std::int32_t&, const std::int32_t& now) { fuelEvents.push_back(now); });
  }
};

struct Peer {
  explicit Peer(const std::string& name) : world(std::make_unique<World>(name)) {
    World::Scope scope(*world);
    manager = &world->CreateGameObject("NetworkManager").AddComponent<NetworkManager>();
    manager->RegisterTemplate("Cart", [](World& w) {
      GameObject& made = w.CreateGameObject("Cart");
      made.AddComponent<NetworkObject>().DontDestroyWithOwner = true;
      made.AddComponent<Cart>();
      NetworkTransform& pose = made.AddComponent<NetworkTransform>();
      pose.OwnerAuthority = true;
      pose.Interpolate = false;
      return &made;
    });
  }
  Cart* Find() const {
    auto carts = world->FindObjectsOfType<Cart>(true);
    return carts.empty() ? nullptr : carts.front();
  }
  Vector3 Position() const { return Find()->transform().Position(); }

  std::unique_ptr<World> world;
  NetworkManager* manager = nullptr;
};

class OwnershipHandoverTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    host_.manager->SetTransport(peers_.HostTransport());
    peers_.Add(*host_.world);
    {
      World::Scope scope(*host_.world);
      ASSERT_TRUE(host_.manager->StartHost());
    }
    for (Peer* client : {&alice_, &bob_}) {
      client->manager->SetTransport(peers_.ClientTransport(host_.manager->GetTransport()));
      peers_.Add(*client->world);
      {
        World::Scope scope(*client->world);
        ASSERT_TRUE(client->manager->StartClient());
      }
      ASSERT_TRUE(peers_.PumpUntil([&] { return client->manager->IsConnectedClient(); }));
    }
    World::Scope scope(*host_.world);
    GameObject* made = host_.manager->InstantiateTemplate("Cart", Vector3(0), Identity());
    made->GetComponent<NetworkObject>()->Spawn();
    ASSERT_TRUE(peers_.PumpUntil([&] { return alice_.Find() && bob_.Find(); }));
  }
  void TearDown() override { Log::SetEcho(true); }

  void HandTo(ClientId owner) {
    {
      World::Scope scope(*host_.world);
      host_.Find()->GetNetworkObject()->ChangeOwnership(owner);
    }
    ASSERT_TRUE(peers_.PumpUntil([&] { return PeerOf(owner).Find()->IsOwner(); }));
  }
  Peer& PeerOf(ClientId id) { return id == 1 ? alice_ : id == 2 ? bob_ : host_; }
  // The owner drives: a throttle, fuel, a cargo item and a move, made inside its own world.
  void Drive(ClientId owner, float throttle, std::int32_t fuel, Vector3 to) {
    Peer& p = PeerOf(owner);
    World::Scope scope(*p.world);
    Cart& cart = *p.Find();
    cart.throttle.SetValue(throttle);
    cart.fuel.SetValue(fuel);
    cart.cargo.Add(fuel);
    cart.transform().SetPosition(to);
  }
  // What another peer sees of the throttle and the pose, once the owner's changes are in.
  bool EveryoneSees(float throttle, Vector3 at) {
    for (Peer* p : {&host_, &alice_, &bob_}) {
      if (p->Find()->throttle.Value() != throttle || p->Position() != at) return false;
    }
    return true;
  }

  // Each transport's peers have their own names, so rate-limited lines of one run do not hide the other's.
  std::string Named(const char* peer) const { return std::string(peer) + (GetParam() ? "-enet" : "-loopback"); }

  PeerTestHarness peers_{GetParam()};
  Peer host_{Named("host")};
  Peer alice_{Named("alice")};
  Peer bob_{Named("bob")};
  LogCapture log_;
};

TEST_P(OwnershipHandoverTest, WritesAndPosesFollowTheOwnerThereAndBack) {
  // The host owns it first; its pose reaches the clients, which keep it as their last target.
  Drive(kServerClientId, 1, 50, {0, 0, 1});
  ASSERT_TRUE(peers_.PumpUntil([&] { return EveryoneSees(1, {0, 0, 1}); }));
  EXPECT_EQ(alice_.Find()->fuel.Value(), 0) << "a value only the owner reads went to a client";
  {
    // A change made just before the hand-over reaches the new owner once.
    World::Scope scope(*host_.world);
    host_.Find()->cargo.Add(60);
  }

  HandTo(1);
  EXPECT_EQ(alice_.Find()->fuel.Value(), 50) << "the new owner did not get the value only it reads";
  const Cart& aliceCart = *alice_.Find();
  EXPECT_EQ(std::vector<std::int32_t>(aliceCart.cargo.begin(), aliceCart.cargo.end()), (std::vector<std::int32_t>{50, 60}));
  EXPECT_EQ(alice_.Find()->fuelEvents, (std::vector<std::int32_t>{50}));
  Drive(1, 2, 40, {0, 0, 5});
  {
    // Former and other peers' changes stay where they were made.
    World::Scope scope(*host_.world);
    host_.Find()->throttle.SetValue(-1);
    host_.Find()->transform().SetPosition({9, 9, 9});
  }
  ASSERT_TRUE(peers_.PumpUntil([&] { return EveryoneSees(2, {0, 0, 5}) && host_.Find()->fuel.Value() == 40; }));
  EXPECT_EQ(bob_.Find()->fuel.Value(), 0);

  HandTo(2);
  EXPECT_EQ(alice_.Position(), Vector3(0, 0, 5)) << "the former owner went back to a stale pose";
  peers_.Settle();
  EXPECT_EQ(alice_.Position(), Vector3(0, 0, 5));
  EXPECT_EQ(bob_.Find()->fuel.Value(), 40);
  EXPECT_EQ(bob_.Find()->cargo.Count(), 3);
  {
    World::Scope scope(*alice_.world);
    alice_.Find()->throttle.SetValue(9);
    alice_.Find()->transform().SetPosition({9, 0, 0});
  }
  Drive(2, 3, 30, {0, 0, 9});
  ASSERT_TRUE(peers_.PumpUntil([&] { return EveryoneSees(3, {0, 0, 9}); }));
  peers_.Settle();
  EXPECT_TRUE(EveryoneSees(3, {0, 0, 9}));

  HandTo(1);  // and back
  EXPECT_EQ(alice_.Find()->fuel.Value(), 30);
  EXPECT_EQ(alice_.Find()->cargo.Count(), 4);
  Drive(1, 4, 20, {0, 0, 12});
  ASSERT_TRUE(peers_.PumpUntil([&] { return EveryoneSees(4, {0, 0, 12}) && host_.Find()->fuel.Value() == 20; }));

  HandTo(kServerClientId);
  Drive(kServerClientId, 5, 10, {0, 0, 15});
  ASSERT_TRUE(peers_.PumpUntil([&] { return EveryoneSees(5, {0, 0, 15}); }));
  peers_.Settle();
  EXPECT_EQ(alice_.Find()->fuel.Value(), 20) << "the former owner still reads the owner's values";
  EXPECT_EQ(log_.Count(LogLevel::Error, "may not write"), 0);
}

TEST_P(OwnershipHandoverTest, WhatAFormerOwnerSentBeforeHearingOfTheHandOverIsDroppedQuietly) {
  HandTo(1);
  Drive(1, 2, 40, {0, 0, 5});
  ASSERT_TRUE(peers_.PumpUntil([&] { return EveryoneSees(2, {0, 0, 5}); }));
  {
    // The owner's throttle and move leave just as the host takes the cart back.
    World::Scope scope(*alice_.world);
    alice_.Find()->throttle.SetValue(3);
    alice_.Find()->transform().SetPosition({0, 0, 6});
  }
  alice_.world->Step(1.0f / 60.0f);
  HandTo(kServerClientId);
  peers_.Settle(30);
  EXPECT_TRUE(EveryoneSees(2, {0, 0, 5})) << "the former owner's copy is not put back to the host's";
  EXPECT_EQ(log_.Count(LogLevel::Error, "may not write"), 0);
  EXPECT_EQ(log_.Count(LogLevel::Warning, "Dropped a pose"), 0);

  // Long after a hand-over, a former owner's change is refused aloud.
  HandTo(1);
  {
    World::Scope scope(*alice_.world);
    alice_.Find()->throttle.SetValue(4);
  }
  peers_.Remove(*alice_.world);
  HandTo(kServerClientId);
  const int frames = static_cast<int>(NetworkObject::kHandoverGraceSeconds * 60) + 10;
  for (int i = 0; i < frames; ++i) peers_.StepAll();
  peers_.Add(*alice_.world);
  peers_.Settle();
  EXPECT_EQ(host_.Find()->throttle.Value(), 2);
  EXPECT_EQ(log_.Count(LogLevel::Error, "may not write"), 1);
}

INSTANTIATE_TEST_SUITE_P(Transports, OwnershipHandoverTest, ::testing::Values(false, true),
                         [](const auto& kind) { return kind.param ? "enet" : "loopback"; });

}  // namespace
}  // namespace platform
