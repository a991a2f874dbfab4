// Explosive props, charges and blasts between a host and a client stepped side by side, over the
// loopback transport and over ENet on 127.0.0.1: blasts run once, on the host, whoever broke the
// barrel; a client's copy broken by area damage waits for the host's; only a charge's owner can set
// it off; the explosion stands at the blast on every peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "combat/c4_weapon.h"
#include "combat/damagable.h"
#include "combat/explosion.h"
#include "combat/explosive.h"
#include "combat/throwable.h"
#include "platform/base/log.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/peer_test_harness.h"
#include "world/prop_breakable.h"
#include "world/structure_test_scene.h"

namespace {

using platform::GameObject;
using platform::Vector3;
using platform::World;

// Both peers place their props from these constants, so host and client start with matching
// objects. The barrel stands 0.8 m in front of the wall's z = 2, near enough for its blast to
// change the plates, while the crate stands off to the side for the test that breaks it alone.
const Vector3 kBarrel{0, 0.45f, 1.2f};
const Vector3 kCrate{6, 0.4f, 0};

// One peer with the same placed objects as the other: a wall of 1 m plates at z = 2, a barrel and a
// crate in front of it, the destruction manager and the session.
struct Peer {
  Peer(const char* name, std::unique_ptr<platform::Transport> transport) {
    // Two worlds live in one process, so this peer's world has to be the current one while its
    // objects are made. The props and the manager are placed before the session starts.
    World::Scope scope(scene.World());
    Networking::RunningSingleplayer = false;
    scene.World().BeginScene("ExplosivesNet", 1);
    wall = &scene.Wall("Wall", {0, 0, 2}, 4);
    barrel = Place("Props/ExplosiveBarrel", kBarrel);
    crate = Place("Props/WoodenCrate", kCrate);
    manager = scene.AddManager().GetComponent<DestructionManager>();
    GameObject& net = scene.World().CreateGameObject("NetworkManager");
    network = &net.AddComponent<platform::NetworkManager>();
    // The first byte is the peer's letter, 'h' or 'c', so the two sides hold different connection
    // data.
    network->ConnectionData = {static_cast<std::uint8_t>(name[0]), 0};
    network->SetTransport(std::move(transport));
    platform::Content::Instantiate(scene.World(), "Network/Networking");
  }
  GameObject* Place(const char* path, Vector3 at) {
    GameObject* made = platform::Content::Instantiate(scene.World(), path);
    made->transform().SetPosition(at);
    return made;
  }
  template <class F>
  auto In(F&& f) {
    World::Scope scope(scene.World());
    return f();
  }
  std::vector<Explosion*> Explosions() { return scene.World().FindObjectsOfType<Explosion>(); }
  int Plays(const char* clip) {
    int n = 0;
    for (const auto& play : scene.Audio().Plays()) n += play.clip == clip;
    return n;
  }
  // Gives the wall's plates as position and scale, in a form two peers can compare with ==. Plates
  // already marked for destruction are skipped because they are still children until they are
  // really removed. Sorting makes the result independent of the order in which each peer created
  // its plates, but the floats themselves must match exactly.
  std::vector<std::array<float, 6>> Layout() {
    std::vector<std::array<float, 6>> plates;
    for (platform::Transform* child : wall->transform().Children()) {
      if (child->gameObject().IsBeingDestroyed()) continue;
      const Vector3 p = child->LocalPosition(), s = child->LocalScale();
      plates.push_back({p.x, p.y, p.z, s.x, s.y, s.z});
    }
    std::sort(plates.begin(), plates.end());
    return plates;
  }

  StructureTestScene scene;
  GameObject* wall = nullptr;
  // The props are held by Ref because the tests destroy them: a Ref turns false once its object is
  // gone, and the tests wait on that. The wall and the manager stay for the whole test, so plain
  // pointers do.
  platform::Ref<GameObject> barrel;
  platform::Ref<GameObject> crate;
  DestructionManager* manager = nullptr;
  platform::NetworkManager* network = nullptr;
};

// Each test acts on one peer through In, lets the harness step both worlds until the effect
// arrives, and then compares what the two peers hold. The bool parameter picks the transport.
class ExplosivesNetTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    // The host comes first because the client's transport is built from the host's. Each world
    // joins the harness before its session starts, so that pumping steps both sides during the
    // handshake.
    host_ = std::make_unique<Peer>("h", peers_.HostTransport());
    peers_.Add(host_->scene.World());
    ASSERT_TRUE(host_->In([&] { return host_->network->StartHost(); }));
    client_ = std::make_unique<Peer>("c", peers_.ClientTransport(host_->network->GetTransport()));
    peers_.Add(client_->scene.World());
    ASSERT_TRUE(client_->In([&] { return client_->network->StartClient(); }));
    // Being connected is not enough: a test may use the barrel or the manager at once, so the
    // client's copies of both must be network-spawned first.
    ASSERT_TRUE(peers_.PumpUntil([&] {
      return client_->network->IsConnectedClient() && client_->In([&] {
        return client_->barrel->GetComponent<platform::NetworkObject>()->IsSpawned() && client_->manager->IsSpawned();
      });
    }));
    peers_.Settle();
  }
  void TearDown() override {
    // Taken down in reverse order of creation, as the client's transport was made from the host's.
    client_.reset();
    host_.reset();
    platform::Log::SetEcho(true);
  }
  // The thrown charge of `owner`, spawned by the host at `at`.
  platform::NetworkId Charge(platform::ClientId owner, Vector3 at) {
    return host_->In([&] {
      GameObject* charge = platform::Content::Instantiate(host_->scene.World(), "Projectiles/C4Charge");
      // A kinematic body neither falls nor gets pushed, so the charge stays exactly at `at`.
      charge->GetComponent<platform::Rigidbody>()->isKinematic = true;
      charge->transform().SetPosition(at);
      auto* identity = charge->GetComponent<platform::NetworkObject>();
      // The template path is filled in before the spawn that announces the object, and the id is
      // read only after it, when the object has one.
      identity->Template = "Projectiles/C4Charge";
      identity->SpawnWithOwnership(owner);
      return identity->NetworkObjectId();
    });
  }
  int HostCharges() {
    return host_->In([&] { return static_cast<int>(host_->scene.World().FindObjectsOfType<Throwable>().size()); });
  }

  // Declared before the two peers, so it would also be destroyed after them.
  platform::PeerTestHarness peers_{GetParam(), 0.04f};
  std::unique_ptr<Peer> host_;
  std::unique_ptr<Peer> client_;
};

TEST_P(ExplosivesNetTest, ABarrelAClientShootsGivesOneBlastOnTheHostAndTheSameWallOnBoth) {
  client_->In([&] {
    // The client reports the hit through the networked call; 30 is enough to break the barrel.
    client_->barrel->GetComponent<Damagable>()->NetDamage(0, 30, "", static_cast<std::int32_t>(DamageData::DamageType::Default));
    return 0;
  });
  // A barrel's Ref turns false when its object is destroyed, so this waits for the removal to
  // reach both peers.
  ASSERT_TRUE(peers_.PumpUntil([&] { return !host_->barrel && !client_->barrel; }));
  // The plates keep changing after the barrel is gone, and the layouts can only be compared once
  // that has come to rest on both sides.
  peers_.Settle(40);
  EXPECT_EQ(host_->In([&] { return host_->Explosions().size(); }), 1u);
  const auto onClient = client_->In([&] { return client_->Explosions(); });
  ASSERT_EQ(onClient.size(), 1u) << "the host's effect, spawned";
  EXPECT_LT(platform::Distance(onClient.front()->transform().Position(), kBarrel), 1e-3f) << "where the blast was";
  // An untouched wall has 4 x 4 = 16 plates of 1 m. The count may fall through holes or rise
  // through splitting, so only a difference is required.
  EXPECT_NE(host_->Layout().size(), 16u);
  EXPECT_EQ(host_->Layout(), client_->Layout());
  // The client learns of the break and also sees the barrel removed; the two together must give
  // one sound.
  EXPECT_EQ(client_->Plays("MetalBreak"), 1) << "the client shows the break once";
}

TEST_P(ExplosivesNetTest, AClientsCopyBrokenByAreaDamageWaitsForTheHostsBreak) {
  client_->In([&] {
    // With 1 health left the client's own area damage breaks its copy, while the host's barrel,
    // not lowered, survives.
    client_->barrel->GetComponent<PropBreakable>()->Health = 1;
    client_->manager->DoDamage(StructureTestScene::At(kBarrel), 0.5f, 0.3f, std::nullopt, false, false);
    return 0;
  });
  // Long enough for a wrongly started blast to appear, which is what gives the empty lists below
  // their meaning.
  peers_.Settle(40);
  ASSERT_TRUE(client_->barrel);
  ASSERT_TRUE(host_->barrel);
  // The copy is marked broken but its object stays: only the host's removal takes it away.
  EXPECT_TRUE(client_->In([&] { return client_->barrel->GetComponent<PropBreakable>()->broken; }));
  EXPECT_FLOAT_EQ(host_->In([&] { return host_->barrel->GetComponent<PropBreakable>()->Health; }), 29);
  EXPECT_TRUE(host_->In([&] { return host_->Explosions().empty(); }));
  EXPECT_TRUE(client_->In([&] { return client_->Explosions().empty(); })) << "the client's break starts no blast";

  host_->In([&] {
    // 30 damage against the 29 health left breaks the host's barrel.
    host_->barrel->GetComponent<Damagable>()->Damage(DamageData({}, 0, 30, nullptr, nullptr, "", DamageData::DamageType::Default));
    return 0;
  });
  ASSERT_TRUE(peers_.PumpUntil([&] { return !client_->barrel; }));
  peers_.Settle(10);
  EXPECT_EQ(host_->In([&] { return host_->Explosions().size(); }), 1u);
  // The count covers the whole test, so it is still the one sound from the client's early break.
  EXPECT_EQ(client_->Plays("MetalBreak"), 1) << "played at its own break, not again at the removal";
}

TEST_P(ExplosivesNetTest, TheHostsRemovalOfACrateBreaksItOnceOnTheClient) {
  // Only the host's crate is damaged. The client gets no hit of its own and has to turn the
  // removal into a visible break.
  host_->In([&] {
    host_->crate->GetComponent<Damagable>()->Damage(DamageData({}, 0, 100, nullptr, nullptr, "", DamageData::DamageType::Default));
    return 0;
  });
  ASSERT_TRUE(peers_.PumpUntil([&] { return !client_->crate; }));
  peers_.Settle(5);
  EXPECT_EQ(client_->Plays("WoodBreak"), 1);
  EXPECT_EQ(host_->Plays("WoodBreak"), 1);
}

TEST_P(ExplosivesNetTest, OnlyAChargesOwnerSetsItOff) {
  const platform::ClientId client = client_->network->LocalClientId();
  // Client id 0 is the host. The charges lie 12 m apart in x and 6 m in z, about 13.4 m, so one
  // going off cannot take the other with it and blur the counts.
  Charge(0, {-6, 0.1f, 0});
  const platform::NetworkId theirs = Charge(client, {6, 0.1f, -6});
  ASSERT_TRUE(peers_.PumpUntil([&] {
    return client_->In([&] { return client_->scene.World().FindObjectsOfType<Throwable>().size() == 2; });
  }));
  client_->In([&] {
    // Both charges exist in the client's world, so this has to choose by ownership.
    C4weapon::DetonateOwnCharges(client_->scene.World());
    return 0;
  });
  peers_.Settle(20);
  EXPECT_EQ(HostCharges(), 1) << "the client's own charge went off, the host's stays";
  EXPECT_EQ(host_->In([&] { return host_->Explosions().size(); }), 1u);

  // A request forged for the host's charge is dropped by the host (with the framework's error line).
  client_->In([&] {
    // Barrels carry an Explosive too, so Throwable singles out the charges, and the id leaves only
    // the host's. SendCallToServer sends the request directly, without going through
    // ExplodeOnServer_ServerRpc on the client, so the refusal has to come from the host.
    for (Explosive* charge : client_->scene.World().FindObjectsOfType<Explosive>()) {
      if (charge->GetComponent<Throwable>() && charge->NetworkObjectId() != theirs) {
        client_->network->SendCallToServer(*charge, Explosive::kExplodeOnServerCall, {});
      }
    }
    return 0;
  });
  // Waits as long as for the real detonation above, so a request that was accepted would have had
  // time to remove the charge.
  peers_.Settle(20);
  EXPECT_EQ(HostCharges(), 1) << "dropped";
}

// Every test runs twice, with false for loopback and true for ENet, and the lambda turns the value
// into the readable suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Transports, ExplosivesNetTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Enet" : "Loopback"; });

}  // namespace
