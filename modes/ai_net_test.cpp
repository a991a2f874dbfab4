// The AI soldier between a host and a client stepped side by side: the client's copy applies the
// host's pitch, recoil and weapon choice and never path-finds; and the whole chain from walking to
// hurting a player, over the loopback transport and over ENet on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "combat/damagable.h"
#include "core/rig_peer.h"
#include "modes/ai_test_world.h"
#include "modes/dead_operator.h"
#include "modes/siege_operator_ai.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/nav/nav_surface.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"

namespace {

using platform::Vector3;
using platform::World;

// One side of the connection: a world and the network manager living in it. AllAis and the other
// per-peer state are read through In, which enters this world first, because both peers run in one
// process and one thread of the test steps them in turn.
struct AiPeer {
  // The scope lasts for the constructor only, so later work on this peer has to enter the world
  // again through In. The transport is handed over here, before StartHost or StartClient is called
  // on the manager.
  AiPeer(std::unique_ptr<platform::Transport> transport) {
    World::Scope scope(scene.World());
    platform::GameObject& net = scene.World().CreateGameObject("NetworkManager");
    manager = &net.AddComponent<platform::NetworkManager>();
    manager->SetTransport(std::move(transport));
  }
  // The plain auto return type drops references, so a lambda returning a reference yields a copy;
  // return a pointer to reach the object itself. An ASSERT inside the lambda needs it to return
  // void, and ends just the lambda, not the test around it.
  template <class F>
  auto In(F&& f) {
    World::Scope scope(scene.World());
    return f();
  }
  // Null until a soldier exists on this peer and again once it is gone, so the tests poll it to
  // see a spawn or a despawn. It takes the front of the list and thus suits worlds with a single
  // soldier.
  AiBase* Soldier() {
    return In([]() -> AiBase* { return AiBase::AllAis->empty() ? nullptr : AiBase::AllAis->front().Get(); });
  }

  AiTestWorld scene{false};
  platform::NetworkManager* manager = nullptr;
};

TEST(AiNet, TheClientsCopyFollowsTheHostsPitchRecoilAndWeapon) {
  // The false picks the loopback transport, as the suite names at the end of the file show.
  platform::PeerTestHarness peers(false, PlayerTestWorld::kFrame);
  AiPeer host(peers.HostTransport());
  peers.Add(host.scene.World());
  Networking::RunningSingleplayer = false;
  ASSERT_TRUE(host.In([&] { return host.manager->StartHost(); }));
  // The client's transport is made from the host's, so the host peer has to be built and started
  // first.
  AiPeer client(peers.ClientTransport(host.manager->GetTransport()));
  peers.Add(client.scene.World());
  ASSERT_TRUE(client.In([&] { return client.manager->StartClient(); }));
  peers.Settle();
  host.In([&] {
    platform::GameObject* soldier = platform::Content::Instantiate("Ai/SiegeOperator", Vector3(0, 0, 5), platform::Identity());
    // Instantiate makes the soldier on the host alone. Spawn announces it, and the client's copy
    // appears after the peers have been stepped, hence the wait below.
    soldier->GetComponent<platform::NetworkObject>()->Spawn();
    // The test drives the soldier itself.
    soldier->GetComponent<SiegeOperatorAi>()->SetEnabled(false);
  });
  ASSERT_TRUE(peers.PumpUntil([&] { return client.Soldier() != nullptr; }));
  host.In([&] {
    AiBase& ai = *host.Soldier();
    // The values travel in two ways: the weapon goes by a remote call, the pitch and recoil as
    // synchronised variables written on the host. The client's side of the test therefore covers
    // both.
    ai.GetComponent<AiWeapons>()->SwitchWeapon_ClientRpc("Rifle");
    ai.SpineRotation.SetValue(100);
    ai.CurrentRecoil.SetValue(30);
    ai.AccelLerp = 0;
  });
  peers.Settle(2);
  client.In([&] {
    AiBase& ai = *client.Soldier();
    EXPECT_FALSE(ai.nma->Enabled()) << "clients never path-find";
    const AiWeapons& weapons = *ai.GetComponent<AiWeapons>();
    ASSERT_NE(weapons.Selected(), nullptr);
    EXPECT_EQ(weapons.Selected()->WeaponName, "Rifle");
    for (const AiWeapon& row : weapons.Weapons) EXPECT_EQ(row.WeaponInHands->ActiveSelf(), row.WeaponName == "Rifle");
    const Vector3 pitch = platform::EulerAngles(ai.Spine->LocalRotation());
    // With the values set above this would be 100 - 30 = 70. It is worked out from the client's
    // current values instead, so the check also holds if the recoil has changed since the host set
    // it.
    const float wanted = ai.SpineRotation.Value() - ai.CurrentRecoil.Value();
    // With no recoil left, the wanted pitch would equal the spine rotation alone and the next
    // check would not show that recoil is subtracted.
    EXPECT_GT(ai.CurrentRecoil.Value(), 0);
    EXPECT_NEAR(std::abs(platform::DeltaAngle(pitch.x, wanted)), 0, 0.05f);
    EXPECT_EQ(ai.anim->GetInteger("HoldingType"), 3);
  });
  host.In([&] {
    // The host's agent is still on, so the disabled agent on the client comes from its role and
    // not from the template.
    EXPECT_TRUE(host.Soldier()->nma->Enabled());
  });
}


// A siege operator's helmet and death reach the client: the helmet flies off there too, and the
// client plays the death, with its own body, before the despawn removes its copy.
TEST(AiNet, TheOperatorsHelmetAndDeathPlayOnTheClient) {
  platform::PeerTestHarness peers(false, PlayerTestWorld::kFrame);
  AiPeer host(peers.HostTransport());
  peers.Add(host.scene.World());
  Networking::RunningSingleplayer = false;
  ASSERT_TRUE(host.In([&] { return host.manager->StartHost(); }));
  AiPeer client(peers.ClientTransport(host.manager->GetTransport()));
  peers.Add(client.scene.World());
  ASSERT_TRUE(client.In([&] { return client.manager->StartClient(); }));
  peers.Settle();
  host.In([&] {
    platform::GameObject* soldier = platform::Content::Instantiate("Ai/SiegeOperator", Vector3(0, 0, 5), platform::Identity());
    soldier->GetComponent<platform::NetworkObject>()->Spawn();
  });
  ASSERT_TRUE(peers.PumpUntil([&] { return client.Soldier() != nullptr; }));
  // Damage enters on the host, as a hit of radius 0 whose force is the amount. The settling
  // afterwards lets the outcome reach the client before anything is checked there.
  auto hit = [&](float force, const char* tag) {
    host.In([&] {
      host.Soldier()->GetComponent<Damagable>()->Damage(
          DamageData(platform::RaycastHit(), 0, force, nullptr, nullptr, std::string(tag), DamageData::DamageType::Default));
    });
    peers.Settle(2);
  };
  // Ten points to the head take the helmet but leave the soldier alive, which the next block
  // relies on when it uses client.Soldier() without a null check.
  hit(10, "Head");
  client.In([&] {
    const SiegeOperatorAi& op = *client.Soldier()->GetComponent<SiegeOperatorAi>();
    EXPECT_TRUE(op.helmetDeattached);
    EXPECT_FALSE(op.Helmet);
    EXPECT_FLOAT_EQ(op.health, 100) << "a client keeps no health of its own";
  });
  // More than the full health of 100, so this one hit kills.
  hit(200, "");
  // Both peers must hold exactly one body: none would mean the death was not played there, two
  // that it was played twice. The ASSERT also guards front() against an empty list.
  for (AiPeer* peer : {&host, &client}) {
    peer->In([&] {
      const std::vector<DeadOperator*> bodies = peer->scene.World().FindObjectsOfType<DeadOperator>(true);
      ASSERT_EQ(bodies.size(), 1u);
      // The helmet was lost before the death, so this shows that the body takes over the soldier's
      // state instead of starting with a fresh helmet.
      EXPECT_FALSE(bodies.front()->Helmet->ActiveSelf()) << "the helmet was knocked off";
      EXPECT_EQ(peer->Soldier(), nullptr);
    });
  }
}

// The whole chain on a host and a client, each with its player's rig: a soldier from the operator's
// template walks to a point, turns to the client's avatar, sees it, shoots and hurts the client's
// player; the client's copy follows its place, facing and aim, and plays the shots' effects.
struct SoldierPeer : RigPeer {
  // The letter becomes the first byte of the peer's id, so 'h' and 'c' give the two rigs different
  // ids. The base class has built the world and the manager by the time this body runs.
  SoldierPeer(char name, std::unique_ptr<platform::Transport> transport, Vector3 feet)
      : RigPeer({static_cast<std::uint8_t>(name), 0}, std::move(transport), feet) {
    In([&] {
      scene.World().CreateGameObject("Modes").AddComponent<GamemodeManager>();
      // The mesh is baked once, from what stands on the Default layer at the moment of Build.
      // Geometry added later needs another Build.
      auto& surface = scene.World().CreateGameObject("Navmesh").AddComponent<platform::NavSurface>();
      surface.LayerMask = platform::Layers::GetMask({"Default"});
      surface.Build();
    });
  }
  AiBase* Soldier() {
    return In([]() -> AiBase* { return AiBase::AllAis->empty() ? nullptr : AiBase::AllAis->front().Get(); });
  }
  AiWeapons& Weapons() { return *Soldier()->GetComponent<AiWeapons>(); }
  // Counts the plays of exactly this clip since the backend began recording. The total keeps
  // growing, so callers note it beforehand and compare. The cast is unchecked and needs the world
  // to run on the null audio backend.
  std::size_t Plays(const std::string& clip) {
    auto& backend = static_cast<platform::NullAudioBackend&>(scene.World().GetSystem<platform::AudioSystem>().Backend());
    return static_cast<std::size_t>(std::count_if(backend.Plays().begin(), backend.Plays().end(),
                                                  [&](const platform::AudioPlayRecord& play) { return play.clip == clip; }));
  }
};

// Runs the scenario over a real host and client connection; the bool chooses the transport, false
// for loopback and true for ENet.
class AiScenarioTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    host_ = std::make_unique<SoldierPeer>('h', peers_.HostTransport(), Vector3(-8, 0, 0));
    peers_.Add(host_->scene.World());
    ASSERT_TRUE(host_->In([&] { return host_->manager->StartHost(); }));
    client_ = std::make_unique<SoldierPeer>('c', peers_.ClientTransport(host_->manager->GetTransport()), Vector3(0, 0, 0));
    peers_.Add(client_->scene.World());
    ASSERT_TRUE(client_->In([&] { return client_->manager->StartClient(); }));
    // Both directions must be ready: the host has to know the client's avatar, which the soldier
    // aims at, and the client needs its own spawned player, whose health is read. The tests
    // dereference both without checking.
    ASSERT_TRUE(peers_.PumpUntil([&] { return ClientAvatarOnHost() && client_->player->IsSpawned(); }));
    host_->In([&] {
      // From here to the walking test's goal at (4, 0, 6) is 8 m by 6 m, a straight line of 10 m.
      platform::GameObject* soldier = platform::Content::Instantiate("Ai/SiegeOperator", Vector3(12, 0, 12), platform::Identity());
      soldier->GetComponent<platform::NetworkObject>()->Spawn();
      // The test drives the soldier itself.
      soldier->GetComponent<SiegeOperatorAi>()->SetEnabled(false);
    });
    ASSERT_TRUE(peers_.PumpUntil([&] { return client_->Soldier() != nullptr; }));
    // Sent once the client's copy exists, so that the copy takes the pistol too. Shooting needs a
    // selected weapon, and one test dereferences SelectedWeapon directly.
    host_->In([&] { host_->Weapons().SwitchWeapon_ClientRpc("Pistol"); });
    peers_.Settle();
  }

  // Finds the client's avatar in the host's own list, by owner, and returns null until it is
  // there, so it can be polled. Id 0 is refused, so that a client without an id of its own cannot
  // match an avatar owned by id 0.
  AiTarget* ClientAvatarOnHost() {
    const platform::ClientId client = client_->manager->LocalClientId();
    return host_->In([&]() -> AiTarget* {
      for (const auto& avatar : NetworkPlayer::players.Get()) {
        if (avatar && avatar->IsSpawned() && client != 0 && avatar->OwnerClientId() == client) return avatar->GetComponent<AiTarget>();
      }
      return nullptr;
    });
  }
  // One frame of every peer, with the host's soldier doing `act` first.
  template <class F>
  bool Until(F&& act, const std::function<bool()>& done, int frames = 600) {
    // The condition is asked before each frame, so nothing is done if it already holds, and once
    // more after the loop, so the last frame counts. It must therefore bear being asked again
    // after it turned true. It runs outside the host's world, so a condition that needs the world
    // enters it itself.
    for (int i = 0; i < frames && !done(); ++i) {
      host_->In([&] { act(*host_->Soldier()); });
      peers_.StepAll();
    }
    return done();
  }
  float ClientHealth() { return client_->player->Health; }

  // Declared before the peers, so it is built before them and destroyed after them, as their
  // transports come from it.
  platform::PeerTestHarness peers_{GetParam(), PlayerTestWorld::kFrame};
  std::unique_ptr<SoldierPeer> host_;
  std::unique_ptr<SoldierPeer> client_;
};

// The stages build on each other: the soldier shoots from where it walked to, facing where it
// turned. That is why the ones the next stage needs are ASSERTs, while the checks of the copy are
// EXPECTs.
TEST_P(AiScenarioTest, ASoldierWalksTurnsSeesAndHurtsAPlayerWhileTheClientsCopyFollows) {
  AiBase& onHost = *host_->Soldier();
  AiBase& onClient = *client_->Soldier();
  AiTarget& victim = *ClientAvatarOnHost();
  const Vector3 point(4, 0, 6);
  // Drops the height, so that distances and angles are measured on the ground plane.
  auto flat = [](Vector3 v) { return Vector3(v.x, 0, v.z); };
  host_->In([&] { onHost.SetDefaultSpeed(); });
  ASSERT_TRUE(Until([&](AiBase& ai) { ai.SetDestination(point); },
                    [&] { return platform::Distance(flat(onHost.transform().Position()), point) < 0.7f; }))
      << "the soldier walks to the point";
  EXPECT_TRUE(peers_.PumpUntil(
      [&] { return platform::Distance(onClient.transform().Position(), onHost.transform().Position()) < 0.2f; }))
      << "the client's copy comes to stand where the host's does";

  // Within 5 degrees seen from above; aiming up or down makes no difference here.
  auto facing = [&] {
    const Vector3 toVictim = flat(victim.transform().Position() - onHost.transform().Position());
    return platform::Angle(flat(onHost.transform().Forward()), toVictim) < 5;
  };
  ASSERT_TRUE(Until([&](AiBase& ai) { ai.LookAt(victim.GetPoint()); }, facing)) << "the soldier turns to the player";
  // Turning goes on while waiting, so that the player stays ahead of the soldier until the grace
  // runs out. The true asks for players only, the case in which that grace applies.
  ASSERT_TRUE(Until([&](AiBase& ai) { ai.LookAt(victim.GetPoint()); },
                    [&] { return host_->In([&] { return onHost.GetNearestVisibleTarget(true) == &victim; }); }))
      << "and sees him once his respawn grace is over";
  EXPECT_TRUE(peers_.PumpUntil([&] { return platform::Angle(onClient.transform().Forward(), onHost.transform().Forward()) < 2; }))
      << "the copy comes to face the same way";

  // The two peers keep separate records that may start at different totals, so each gets its own
  // baseline.
  const std::size_t soundsBefore = client_->Plays("AiPistolShot");
  const std::size_t hostShotsBefore = host_->Plays("AiPistolShot");
  std::size_t hostShots = hostShotsBefore;
  ASSERT_TRUE(Until(
      [&](AiBase& ai) {
        ai.LookAt(victim.GetPoint());
        ai.GetComponent<AiWeapons>()->TryShootWeapon(victim, 1, false);
      },
      [&] {
        // A shot in flight lands before the next one goes, however slow the link.
        if (host_->Plays("AiPistolShot") > hostShots) {
          hostShots = host_->Plays("AiPistolShot");
          // Turns the host's new shots into the total the client must reach. If the host went from
          // 5 to 7 and the client began at 3, it waits for 7 - 5 + 3 = 5.
          peers_.PumpUntil([&] { return client_->Plays("AiPistolShot") >= hostShots - hostShotsBefore + soundsBefore; });
          peers_.Settle();
        }
        return ClientHealth() < 100;
      }))
      << "the shots hurt the client's player";
  // The pistol takes 9, so 100 - 9 = 91. A second hit would give 82, which is why each shot has to
  // land before the health is read and another may go.
  EXPECT_FLOAT_EQ(ClientHealth(), 91) << "one pistol hit, never a head hit";
  EXPECT_GT(client_->Plays("AiPistolShot"), soundsBefore) << "the client hears the shots";
  client_->In([&] {
    const Vector3 pitch = platform::EulerAngles(onClient.Spine->LocalRotation());
    EXPECT_NEAR(std::abs(platform::DeltaAngle(pitch.x, onClient.SpineRotation.Value() - onClient.CurrentRecoil.Value())), 0, 0.05f);
  });
  EXPECT_NEAR(onClient.SpineRotation.Value(), onHost.SpineRotation.Value(), 0.5f) << "the copy aims as the host's";
}

TEST_P(AiScenarioTest, TheClientPlaysTheShotsEffectsOnAHitAndOnAMiss) {
  AiTarget& victim = *ClientAvatarOnHost();
  // The object gets no collider, so there is nothing at that point to hit. It sets no TargetPoint
  // either, so the aim is 0.4 m above it, at (12, 40.4, 40).
  AiTarget* sky = host_->In([&] {
    platform::GameObject& point = host_->scene.World().CreateGameObject("Sky");
    point.transform().SetPosition({12, 40, 40});
    return &point.AddComponent<AiTarget>();
  });
  struct Case {
    const char* name;
    AiTarget* target;
    bool hurts;
  };
  for (const Case& c : {Case{"a miss", sky, false}, Case{"a hit", &victim, true}}) {
    SCOPED_TRACE(c.name);
    const float health = ClientHealth();
    const std::size_t sounds = client_->Plays("AiPistolShot");
    Vector3 wanted;
    host_->In([&] {
      AiWeapons& weapons = host_->Weapons();
      // A reference into the soldier's own row, so the changes hold for both cases.
      AiWeapon& straight = weapons.Weapons[*weapons.SelectedWeapon];
      // Any spread would turn the shot away from the target point, and the comparison with the
      // wanted direction would fail at random.
      straight.Spread = 0;
      straight.recoil = 0;  // the tracer hangs from the spine, which the recoil would lift
      // Called directly and not through TryShootWeapon, whose countdown could hold the shot back.
      // One call gives the one extra sound awaited below.
      weapons.Shoot(*c.target, false);
      wanted = c.target->GetPoint() - weapons.Tracer->transform().Position();
    });
    ASSERT_TRUE(peers_.PumpUntil([&] { return client_->Plays("AiPistolShot") == sounds + 1; })) << "the shot is heard";
    AiWeapons& copy = client_->Weapons();
    // Checked before Settle steps more frames, in which a short effect could end.
    EXPECT_TRUE(copy.Tracer->IsPlaying());
    EXPECT_TRUE(copy.MuzzleFlash->IsPlaying());
    EXPECT_LT(platform::Angle(copy.Tracer->transform().Forward(), wanted), 0.5f) << "the tracer runs along the shot";
    peers_.Settle();
    // Settling gives the damage time to arrive. The comparison works both ways: a hit must lower
    // the health and a miss must leave it alone.
    EXPECT_EQ(ClientHealth() < health, c.hurts);
  }
}

// Each scenario runs twice, and the generated name tells which transport failed.
INSTANTIATE_TEST_SUITE_P(Transports, AiScenarioTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Enet" : "Loopback"; });

}  // namespace
