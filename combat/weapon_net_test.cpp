// The weapon rig between a host and a client stepped side by side, over the loopback transport and
// over ENet on 127.0.0.1: the client's hits are credited on the host, its projectiles spawn there
// owned by it, shot sounds are relayed to everyone but the shooter, and bad requests spawn nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "combat/fire.h"
#include "combat/flamethrower.h"
#include "combat/rocket.h"
#include "combat/weapon_test_world.h"
#include "core/network_player.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/peer_test_harness.h"
#include "platform/base/log.h"

namespace {

using platform::Vector3;
using platform::World;

// A point no weapon stands at, to find a relayed shot sound by.
const Vector3 kSoundPoint{7, 7, 7};

// One peer: the rig with its weapon table, a target box and a network manager with the avatar template.
// Each peer's rig stands at its own place, so no other player's avatar is in its line of fire.
struct Peer {
  // Everything built here belongs to this peer's own world, made current by the scope. The rig is
  // moved to its place before the box is put 5.1 m in front of its camera, so each box stands
  // before its own rig.
  Peer(const std::string& name, std::unique_ptr<platform::Transport> transport, Vector3 place = {0, 0, 0}) {
    World::Scope scope(scene.World());
    Networking::RunningSingleplayer = false;
    scene.player->transform().SetPosition(scene.player->transform().Position() + place);
    target = &scene.AddProbe(scene.View().Position() + Vector3(0, 0, 5.1f));
    // The network object gives the box an identity across peers. The host's and client's boxes
    // stand 8 m apart, so a client's hit reaches the host's box by identity and not by position.
    scene.World().Find("Probe")->AddComponent<platform::NetworkObject>();
    platform::GameObject& net = scene.World().CreateGameObject("NetworkManager");
    manager = &net.AddComponent<platform::NetworkManager>();
    manager->PlayerTemplate = "Network/Player";
    manager->ConnectionData = {static_cast<std::uint8_t>(name[0]), 0};
    manager->SetTransport(std::move(transport));
  }
  // Both peers live in one process, and per-peer statics such as NetworkPlayer::players follow the
  // current world. Code that reads a peer's objects goes through here, or it could see the other
  // peer's.
  template <class F>
  auto In(F&& f) {
    World::Scope scope(scene.World());
    return f();
  }
  int Rockets() {
    return In([&] { return static_cast<int>(scene.World().FindObjectsOfType<Rocket>().size()); });
  }
  // A played sound leaves an audio source at its position, so hearing it means finding a source
  // within 0.1 mm of a point nothing else occupies.
  bool HeardAt(Vector3 point) {
    return In([&] {
      for (platform::AudioSource* source : scene.World().FindObjectsOfType<platform::AudioSource>()) {
        if (glm::distance(source->transform().Position(), point) < 1e-4f) return true;
      }
      return false;
    });
  }

  WeaponTestWorld scene;
  WeaponTestWorld::Probe* target = nullptr;
  platform::NetworkManager* manager = nullptr;
};

class WeaponNetTest : public ::testing::TestWithParam<bool> {
 protected:
  // The order matters: the client's transport is made from the host's, and the host is started
  // before the client joins. The wait covers both ends, the client's avatar on the host and the
  // client's own spawned rig, since the tests' calls need both.
  void SetUp() override {
    host_ = std::make_unique<Peer>("h", peers_.HostTransport(), Vector3(-8, 0, 0));
    peers_.Add(host_->scene.World());
    ASSERT_TRUE(host_->In([&] { return host_->manager->StartHost(); }));
    client_ = std::make_unique<Peer>("c", peers_.ClientTransport(host_->manager->GetTransport()));
    peers_.Add(client_->scene.World());
    ASSERT_TRUE(client_->In([&] { return client_->manager->StartClient(); }));
    ASSERT_TRUE(peers_.PumpUntil([&] { return ClientAvatarOnHost() && client_->scene.Rig().IsSpawned(); }));
    peers_.Settle();
    // The host's copy of the client's avatar stands where the client's rig is.
    const Vector3 rig = client_->In([&] { return client_->scene.player->transform().Position(); });
    // The host measures a request's distance from this avatar, so without the move the reach
    // limits tested below would be counted from the wrong place.
    host_->In([&] {
      ClientAvatarOnHost()->transform().SetPosition(rig);
      return 0;
    });
  }

  NetworkPlayer* ClientAvatarOnHost() {
    const platform::ClientId client = client_->manager->LocalClientId();
    return host_->In([&]() -> NetworkPlayer* {
      for (const auto& avatar : NetworkPlayer::players.Get()) {
        // An id of 0 is never taken for the client's, so while the client has no other id the
        // result is null and SetUp keeps pumping, instead of matching an avatar owned by 0.
        if (avatar && avatar->IsSpawned() && avatar->OwnerClientId() == client && client != 0) return avatar.Get();
      }
      return nullptr;
    });
  }
  platform::ClientId ClientId() const { return client_->manager->LocalClientId(); }
  // Calls the client's rig makes go out at the end of its frame.
  template <class F>
  void OnClient(F&& f) {
    // The call runs in the client's world, then the settling steps carry it to the host and its
    // results back. Tests select a weapon and fire it in separate calls so that the selection gets
    // its frames first.
    client_->In([&] {
      f(client_->scene.Rig());
      return 0;
    });
    peers_.Settle(5);
  }
  Vector3 ClientEye() { return client_->In([&] { return client_->scene.View().Position(); }); }

  // Declared first and so destroyed last: the harness supplies the transports and steps both
  // worlds, and outlives the peers.
  platform::PeerTestHarness peers_{GetParam(), PlayerTestWorld::kFrame};
  std::unique_ptr<Peer> host_;
  std::unique_ptr<Peer> client_;
};

TEST_P(WeaponNetTest, AClientsHitIsAppliedAndCreditedOnTheHost) {
  OnClient([&](WeaponController&) {
    client_->scene.Select("M1911");
    client_->scene.Frames(0);
  });
  OnClient([](WeaponController& rig) { rig.OnHit(); });
  EXPECT_TRUE(client_->target->hits.empty() || client_->target->Rays() == 0) << "the client applies no damage itself";
  ASSERT_EQ(host_->target->Rays(), 1);
  const DamageData& hit = host_->target->hits.front();
  EXPECT_FLOAT_EQ(hit.force, 25);
  ASSERT_TRUE(hit.damagedBy);
  EXPECT_EQ(hit.damagedBy->OwnerClientId(), ClientId());
}

TEST_P(WeaponNetTest, AClientsRocketSpawnsOnTheHostOwnedByIt) {
  OnClient([&](WeaponController&) { client_->scene.Select("RPG"); });
  OnClient([](WeaponController& rig) { rig.OnHit(); });
  // The host makes the rocket and the client gets a replicated copy, so both counts are awaited.
  // Exactly one on each side also shows that the client adds none of its own.
  EXPECT_TRUE(peers_.PumpUntil([&] { return host_->Rockets() == 1 && client_->Rockets() == 1; }));
  Rocket* rocket = host_->In([&] { return host_->scene.World().FindObjectOfType<Rocket>(); });
  ASSERT_NE(rocket, nullptr);
  EXPECT_EQ(rocket->owner, ClientId());
  EXPECT_EQ(rocket->GetComponent<platform::NetworkObject>()->OwnerClientId(), ClientId());
  // Launched from a quarter metre above the client's camera and flying along the view (+Z), its forward
  // axis turned back; it passes through its shooter's avatar on the host.
  const Vector3 flown = rocket->transform().Position() - (ClientEye() + Vector3(0, 0.25f, 0));
  EXPECT_LT(glm::length(Vector3(flown.x, flown.y, 0)), 0.1f);
  EXPECT_GE(flown.z, 0);
  EXPECT_GT(glm::dot(rocket->transform().Forward(), Vector3(0, 0, -1)), 0.99f);
}

TEST_P(WeaponNetTest, ShotSoundsAreRelayedToEveryoneButTheShooter) {
  // The relay is called directly, with no shot fired, so a source at this point on the client
  // could only come from the sound being sent back to the shooter.
  OnClient([](WeaponController& rig) { rig.PlayWeaponShotSoundNetworked_ServerRpc(2, kSoundPoint, 1.05f); });
  EXPECT_TRUE(host_->HeardAt(kSoundPoint));
  EXPECT_FALSE(client_->HeardAt(kSoundPoint));
  const Vector3 hostShot = kSoundPoint + Vector3(1, 0, 0);
  host_->In([&] {
    host_->scene.Rig().PlayWeaponShotSoundNetworked_ClientRpc(2, hostShot, 1, platform::RpcTargets::All());
    return 0;
  });
  peers_.Settle(5);
  EXPECT_TRUE(host_->HeardAt(hostShot));
  EXPECT_TRUE(client_->HeardAt(hostShot));
}

TEST_P(WeaponNetTest, BadProjectileRequestsSpawnNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vector3 eye = ClientEye();
  const Vector3 ahead{0, 0, 1};
  struct Case {
    const char* name;
    std::int32_t weapon;
    Vector3 point, forward;
  };
  // The last row and the request after the loop bracket the reach: 10.5 m is refused, 9.5 m
  // accepted. Not-a-number has its own rows because ordered comparisons with it are false, so a
  // plain greater-than distance check would let it through. Number 11 has to stay past the table's
  // last row; a longer table would change what that row tests.
  for (const Case& c : {Case{"negative weapon", -1, eye, ahead}, Case{"weapon past the table", 11, eye, ahead},
                        Case{"weapon without a projectile", 2, eye, ahead},
                        Case{"non-finite point", 5, {nan, 0, 0}, ahead}, Case{"non-finite direction", 5, eye, {0, nan, 0}},
                        Case{"10.5 m from the avatar", 5, client_->scene.player->transform().Position() + Vector3(10.5f, 0, 0), ahead}}) {
    OnClient([&](WeaponController& rig) { rig.SpawnProjectile_ServerRpc(c.weapon, c.point, c.forward); });
    EXPECT_EQ(host_->Rockets(), 0) << c.name;
  }
  // The accepted request also proves that the refusals were decisions: weapon 5 does spawn a
  // rocket through this same call.
  OnClient([&](WeaponController& rig) {
    rig.SpawnProjectile_ServerRpc(5, client_->scene.player->transform().Position() + Vector3(9.5f, 0, 0), ahead);
  });
  EXPECT_EQ(host_->Rockets(), 1) << "within reach";
}

// The client's flamethrower, and the fires it asks for: made on the host, shown on the client.
Flamethrower& ClientFlamethrower(Peer& peer) {
  return *peer.In([&] {
    peer.scene.Select("Flamethrower");
    return peer.scene.World().FindObjectsOfType<Flamethrower>(true).front();
  });
}
int FiresOn(Peer& peer) {
  return peer.In([&] { return static_cast<int>(peer.scene.World().FindObjectsOfType<Fire>().size()); });
}

TEST_P(WeaponNetTest, AClientsFireRequestIsMadeOnTheHostAndOnlyShownOnTheClient) {
  const Vector3 point = client_->In([&] { return client_->scene.player->transform().Position(); }) + Vector3(0, 0, 3);
  OnClient([&](WeaponController&) { ClientFlamethrower(*client_).SpawnFire_ServerRpc(point); });
  ASSERT_EQ(FiresOn(*host_), 1);
  EXPECT_EQ(host_->In([] { return Fire::fireBalls.Get().size(); }), 1u);
  ASSERT_TRUE(peers_.PumpUntil([&] { return FiresOn(*client_) == 1; }));
  // Sixty further steps give a life running on the client time to show; its countdown must still
  // be 0.
  peers_.Settle(60);
  client_->In([&] {
    EXPECT_TRUE(Fire::fireBalls.Get().empty()) << "the client registers nothing";
    Fire* shown = client_->scene.World().FindObjectsOfType<Fire>().front();
    EXPECT_NEAR(glm::distance(shown->transform().Position(), point), 0, 1e-4f);
    EXPECT_EQ(shown->LifeTimeLeft, 0) << "and runs no life";
    return 0;
  });
  // Only the host's registered fire is put out; the client's copy has to vanish by replication,
  // with no call of its own.
  host_->In([] {
    Fire::fireBalls.Get().front()->gameObject().GetComponent<Fire>()->DestroyFire();
    return 0;
  });
  EXPECT_TRUE(peers_.PumpUntil([&] { return FiresOn(*client_) == 0; })) << "the host's fire went out";
}

TEST_P(WeaponNetTest, BadFireRequestsAreRefusedNamingTheSender) {
  platform::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vector3 feet = client_->In([&] { return client_->scene.player->transform().Position(); });
  for (const Vector3& point : {Vector3(nan, 0, 0), feet + Vector3(10.5f, 0, 0)}) {
    OnClient([&](WeaponController&) { ClientFlamethrower(*client_).SpawnFire_ServerRpc(point); });
  }
  EXPECT_EQ(FiresOn(*host_), 0);
  // One warning per refused request, each with the sender's id: one for the non-finite point, one
  // for the point 10.5 m away.
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "client " + std::to_string(ClientId())), 2);
}

TEST_P(WeaponNetTest, AClientsFlamesShowOnTheHostsCopyOfItsAvatar) {
  OnClient([&](WeaponController&) {
    client_->scene.Select("Flamethrower");
    client_->scene.Frames(1);
  });
  // Raising the event by hand skips the fire gate and the shot, leaving just the path from onShot
  // to the flames on the host's copy.
  OnClient([&](WeaponController& rig) { rig.onShot.Invoke(); });
  NetworkPlayer* copy = ClientAvatarOnHost();
  ASSERT_TRUE(copy && copy->Flames);
  EXPECT_TRUE(host_->In([&] { return copy->Flames->IsPlaying(); }));
}

// The parameter picks the transport, false for loopback and true for ENet, so each test above runs
// over both.
INSTANTIATE_TEST_SUITE_P(Transports, WeaponNetTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Enet" : "Loopback"; });

}  // namespace
