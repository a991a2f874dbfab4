// What the local player reports to the host: a host and a client stepped side by side over the
// loopback transport and over ENet on 127.0.0.1, each with its own rig; and a host alone, in
// single-player or not, and in a vehicle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "combat/damagable.h"
#include "core/chat.h"
#include "core/network_player.h"
#include "modes/gamemode_manager.h"
#include "platform/object/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "core/rig_peer.h"
#include "platform/net/loopback_transport.h"
#include "platform/net/net_message.h"
#include "platform/net/network_manager.h"
#include "platform/net/peer_test_harness.h"

namespace {

using platform::Vector3;
using platform::World;

// Counts the remote calls a peer sends, by message id, on their way to the wire.
class CallCountingTransport : public platform::Transport {
 public:
  // Takes ownership of the real transport. Every call is handed on to it unchanged; only Send
  // looks at the data first.
  explicit CallCountingTransport(std::unique_ptr<platform::Transport> inner) : inner_(std::move(inner)) {}

  // An id that was never sent gives 0, and asking does not add an entry to the map.
  int Calls(std::uint32_t messageId) const {
    auto it = calls_.find(messageId);
    return it == calls_.end() ? 0 : it->second;
  }

  bool StartServer() override { return inner_->StartServer(); }
  bool StartClient() override { return inner_->StartClient(); }
  void Send(platform::ConnectionId connection, platform::NetChannel channel,
            std::vector<std::uint8_t>&& packet) override {
    // Counting comes before the move, since the packet's contents belong to the inner transport
    // afterwards.
    Count(packet);
    inner_->Send(connection, channel, std::move(packet));
  }
  void Disconnect(platform::ConnectionId connection) override { inner_->Disconnect(connection); }
  bool Poll(platform::TransportEvent& event) override { return inner_->Poll(event); }
  void Flush() override { inner_->Flush(); }
  void Close() override { inner_->Close(); }
  bool Idle() const override { return inner_->Idle(); }

 private:
  // A call's body starts with the object's 64-bit id and the behaviour's 16-bit index.
  static constexpr std::size_t kMessageIdAt = 10;

  // One packet can carry several messages, so this walks from header to header. A header holds the
  // kind in its first byte and the body's length in the next two, low byte first: 0x2C 0x01 is 44
  // + 256 = 300. The length leaves out the header, so the next message starts at body + length.
  void Count(const std::vector<std::uint8_t>& packet) {
    std::size_t at = 0;
    while (at + platform::kMessageHeaderBytes <= packet.size()) {
      const auto kind = static_cast<platform::MessageKind>(packet[at]);
      const std::size_t length = packet[at + 1] | (packet[at + 2] << 8);
      const std::size_t body = at + platform::kMessageHeaderBytes;
      // The four bytes of the id must lie inside the packet before they are read.
      if (kind == platform::MessageKind::Call && body + kMessageIdAt + 4 <= packet.size()) {
        std::uint32_t id = 0;
        // Goes from the highest byte down because the id is little-endian: 78 56 34 12 becomes
        // 0x12345678.
        for (int i = 3; i >= 0; --i) id = (id << 8) | packet[body + kMessageIdAt + static_cast<std::size_t>(i)];
        ++calls_[id];
      }
      at = body + length;
    }
  }

  std::unique_ptr<platform::Transport> inner_;
  std::map<std::uint32_t, int> calls_;
};

// Each peer's player stands at his own place, out of the others' avatars' way.
struct Peer : RigPeer {
  // Only the first letter of the name is used, so peers that must differ need different first
  // letters.
  Peer(const std::string& name, std::unique_ptr<platform::Transport> transport, Vector3 feet = {0, 0, 0})
      : RigPeer({static_cast<std::uint8_t>(name[0]), 0}, std::move(transport), feet) {}
};

// Runs each test on both transports; the parameter is false for loopback and true for ENet. After
// SetUp the client is connected, its avatar exists on the host, and the traffic of joining has
// settled, so tests compare call counts against a value taken at their own start.
class PlayerReportTest : public ::testing::TestWithParam<bool> {
 protected:
  // The order matters: the client's transport is made from the host's, so the host has to be
  // running first.
  void SetUp() override {
    host_ = std::make_unique<Peer>("h", peers_.HostTransport(), Vector3(-8, 0, 0));
    peers_.Add(host_->scene.World());
    ASSERT_TRUE(host_->In([&] { return host_->manager->StartHost(); }));
    auto counting = std::make_unique<CallCountingTransport>(peers_.ClientTransport(host_->manager->GetTransport()));
    // The raw pointer is taken before the transport moves into the client's peer, which owns it
    // from then on; sent_ is valid only as long as client_ lives.
    sent_ = counting.get();
    client_ = std::make_unique<Peer>("c", std::move(counting));
    peers_.Add(client_->scene.World());
    ASSERT_TRUE(client_->In([&] { return client_->manager->StartClient(); }));
    // Both sides are awaited, since the avatar on the host and the client's own player can become
    // ready in different steps.
    ASSERT_TRUE(peers_.PumpUntil([&] { return ClientAvatarOnHost() && client_->player->IsSpawned(); }));
    peers_.Settle();
  }

  // The host's copy of the client's avatar.
  NetworkPlayer* ClientAvatarOnHost() {
    const platform::ClientId client = client_->manager->LocalClientId();
    // Runs inside the host's world, so the player list searched is the host's and not the
    // client's.
    return host_->In([&]() -> NetworkPlayer* {
      for (const auto& avatar : NetworkPlayer::players.Get()) {
        // An id of 0 never matches, so the wait in SetUp cannot end on an avatar owned by 0 before
        // the client has an id of its own.
        if (avatar && avatar->IsSpawned() && avatar->OwnerClientId() == client && client != 0) return avatar.Get();
      }
      return nullptr;
    });
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) peers_.StepAll();
  }
  int Footsteps() const { return sent_->Calls(NetworkPlayer::kPlayFootStepCall); }

  // Declared before the peers, so it is destroyed after them.
  platform::PeerTestHarness peers_{GetParam(), PlayerTestWorld::kFrame};
  std::unique_ptr<Peer> host_;
  std::unique_ptr<Peer> client_;
  CallCountingTransport* sent_ = nullptr;
};

TEST_P(PlayerReportTest, TheHostHoldsTheClientsMoveAndPitchEveryStep) {
  const int before = sent_->Calls(NetworkPlayer::kWriteVelocityCall);
  const int pitchesBefore = sent_->Calls(NetworkPlayer::kWriteSpineRotationCall);
  // Ten frames must give exactly ten calls of each kind, whether or not the values changed: the
  // player stands still here.
  Frames(10);  // one physics step a frame
  EXPECT_EQ(sent_->Calls(NetworkPlayer::kWriteVelocityCall) - before, 10);
  EXPECT_EQ(sent_->Calls(NetworkPlayer::kWriteSpineRotationCall) - pitchesBefore, 10);

  struct Report {
    platform::Vector2 stick;
    float pitch;
    Vector3 move;
    float spine;
  };
  // Half a stick walks at 0.5 * 3 = 1.5 m/s, while a full one runs at 8. The spine angle is kept
  // in 0 to 360, so a pitch of -10 arrives as 350. The last row shows that stopping is reported
  // too.
  for (const Report& r : {Report{{0, 0.5f}, -10, {0, 0, 1.5f}, 350}, Report{{1, 0}, 20, {8, 0, 0}, 20},
                          Report{{0, 0}, 0, {0, 0, 0}, 0}}) {
    client_->In([&] {
      client_->scene.stick->input = r.stick;
      client_->scene.Look().rot.x = r.pitch;
      return 0;
    });
    const NetworkPlayer& avatar = *ClientAvatarOnHost();
    // Waits for the values instead of checking after a fixed number of frames, because a report
    // needs some steps to cross and be applied.
    EXPECT_TRUE(peers_.PumpUntil([&] {
      return glm::length(avatar.Velocity.Value() - r.move) < 1e-4f &&
             std::abs(avatar.SpineRotation.Value() - r.spine) < 1e-3f;
    })) << "move " << r.move.x << " " << r.move.z << ", pitch " << r.pitch;
  }
}

TEST_P(PlayerReportTest, OneFootstepEveryThreeMetresWalked) {
  const int before = Footsteps();
  // The stick stays just short of full, since a full one would run at 8 m/s instead of walking at
  // 3.
  client_->In([&] { return client_->scene.stick->input = {0, 0.99f}; });  // 2.97 m/s
  Frames(200);                                                             // 11.9 m
  // 11.9 m holds three whole stretches of 3 m; the fourth step would come at 12 m.
  EXPECT_EQ(Footsteps() - before, 3);
}

TEST_P(PlayerReportTest, ALongJumpStepsOnceOnLanding) {
  PlayerController& player = *client_->player;
  const int before = Footsteps();
  client_->In([&] {
    client_->scene.stick->input = {0, 1};
    player.Jump();
    return 0;
  });
  Frames(10);
  // Makes sure the player has left the ground, or the wait for the landing below would end at once
  // and test nothing.
  ASSERT_FALSE(client_->In([&] { return player.isGrounded(); }));
  int frames = 0;
  while (!client_->In([&] { return player.isGrounded(); }) && frames++ < 200) Frames(1);
  // One more frame lets the landing step be noticed and its call go out before the stick is
  // released.
  Frames(1);
  client_->In([&] { return client_->scene.stick->input = {0, 0}; });
  // More than 3 m were covered, enough for a step by distance alone, so the single footstep
  // counted below shows that the flight itself added none.
  EXPECT_GT(player.transform().Position().z, 3.5f);
  EXPECT_EQ(Footsteps() - before, 1);
}

TEST_P(PlayerReportTest, TheFlashlightSwitchesLocallyAndIsReported) {
  PlayerController& player = *client_->player;
  client_->In([&] {
    player.ToggleFlashlight();
    return 0;
  });
  EXPECT_TRUE(player.Flaslight->ActiveSelf());
  client_->In([&] {
    player.ToggleFlashlight();
    return 0;
  });
  EXPECT_FALSE(player.Flaslight->ActiveSelf());
  Frames(1);  // calls go out at the end of a frame
  // One call for switching on and one for switching off.
  EXPECT_EQ(sent_->Calls(NetworkPlayer::kFlaslightCall), 2);
}

INSTANTIATE_TEST_SUITE_P(Transports, PlayerReportTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Enet" : "Loopback"; });

// The avatar's side: its owner's view, the damage and death roads and the host's orders.
class AvatarRoadTest : public PlayerReportTest {
 protected:
  // The client's own copy of its avatar.
  NetworkPlayer* OwnAvatarOnClient() {
    return client_->In([&] { return PlayerController::GetLocalNetPlayer(); });
  }
  // Relies on the body being the avatar's first child; another child put before it would make
  // these checks look at the wrong object.
  bool BodyShown(NetworkPlayer& avatar) { return avatar.transform().GetChild(0)->gameObject().ActiveSelf(); }
  // Deals damage in the host's world and then lets the resulting messages cross. Both the avatar
  // and the attacker must therefore be the host's copies, not the client's own objects.
  void HitOnHost(NetworkPlayer& avatar, float force, const char* tag = "", NetworkPlayer* attacker = nullptr) {
    host_->In([&] {
      avatar.GetComponent<Damagable>()->Damage(
          DamageData({}, 0, force, nullptr, attacker, std::string(tag), DamageData::DamageType::Default));
      return 0;
    });
    peers_.Settle();
  }
};

TEST_P(AvatarRoadTest, TheOwnersAvatarStaysOutOfHisViewAndRays) {
  NetworkPlayer& own = *OwnAvatarOnClient();
  client_->In([&] {
    EXPECT_EQ(own.gameObject().Layer(), NetworkPlayer::kLocalPlayerLayer);
    for (auto* renderer : own.GetComponentsInChildren<platform::MeshRenderer>(true)) {
      EXPECT_EQ(renderer->gameObject().Layer(), NetworkPlayer::kLocalPlayerLayer) << renderer->gameObject().Name();
    }
    for (const NetPlayerWeapon& weapon : own.weapons) EXPECT_FALSE(weapon.WeaponInHands->ActiveSelf());
    EXPECT_FALSE(own.nickText->gameObject().ActiveSelf());
    // The look ray from inside the body meets the floor, not the avatar.
    auto& physics = client_->scene.World().GetSystem<platform::PhysicsWorld>();
    // The tilde turns the mask round: the two named layers are left out and the ray can meet the
    // rest.
    const auto hit = physics.Raycast(own.transform().Position(), {0, -1, 0}, 10,
                                     ~platform::Layers::GetMask({"LocalPlayer", "Player"}));
    EXPECT_TRUE(hit.has_value() && hit->collider->gameObject().Name() == "Floor");
    return 0;
  });
  // Elsewhere the same avatar is a body on the avatars' layer.
  NetworkPlayer& remote = *ClientAvatarOnHost();
  EXPECT_EQ(remote.gameObject().Layer(), platform::Layers::NameToLayer("NetPlayer"));
}

TEST_P(AvatarRoadTest, TheHostsHitOnAClientGoesToThatClientAlone) {
  HitOnHost(*ClientAvatarOnHost(), 30, "Head");
  // The head hit costs 2 * 30, so the client falls from 100 to 40 while the host's player keeps
  // all his health.
  EXPECT_FLOAT_EQ(client_->player->Health, 40);
  EXPECT_FLOAT_EQ(host_->player->Health, 100);
  // The host's own avatar, spawned after the host's rig, hurts the host's player.
  NetworkPlayer* hostAvatar = host_->In([&] { return PlayerController::GetLocalNetPlayer(); });
  HitOnHost(*hostAvatar, 30);
  // An untagged 30 takes the host from 100 to 70, and the client must still stand at 40 from the
  // hit before.
  EXPECT_FLOAT_EQ(host_->player->Health, 70);
  EXPECT_FLOAT_EQ(client_->player->Health, 40);
}

TEST_P(AvatarRoadTest, AClientsDeathHidesItsBodyElsewhereAndItsRespawnShowsIt) {
  NetworkPlayer& remote = *ClientAvatarOnHost();
  // The force is above full health, so one hit kills. By the time HitOnHost returns, the client
  // has died and its report has come back to the host's copy.
  HitOnHost(remote, 150);
  ASSERT_FALSE(client_->player->Alive);
  EXPECT_FALSE(remote.Alive);
  EXPECT_FALSE(BodyShown(remote));
  EXPECT_FALSE(OwnAvatarOnClient()->Alive);
  // Further hits on the dead change nothing.
  HitOnHost(remote, 30);
  EXPECT_FLOAT_EQ(client_->player->Health, 0);
  // 110 frames of 0.02 s are 2.2 s, a little more than the respawn delay.
  Frames(110);  // the automatic respawn 2 s later
  EXPECT_TRUE(client_->player->Alive);
  EXPECT_TRUE(remote.Alive);
  EXPECT_TRUE(BodyShown(remote));
  EXPECT_GT(remote.WhenRespawned, 0);
}

TEST_P(AvatarRoadTest, TheHostWritesOneKillLinePerDeathAndAFallAfterRespawnCreditsNobody) {
  host_->In([&] { return &host_->scene.World().CreateGameObject("Chat").AddComponent<Chat>(); });
  NetworkPlayer& victim = *ClientAvatarOnHost();
  NetworkPlayer* hostAvatar = host_->In([&] { return PlayerController::GetLocalNetPlayer(); });
  struct Line {
    NetworkPlayer* attacker;
    const char* text;
  };
  // The attacker decides the wording: another player has killed, the victim as his own attacker
  // has killed himself, and no attacker at all means he just died.
  for (const Line& c : {Line{hostAvatar, " killed "}, Line{&victim, " killed himself"}, Line{nullptr, " died"}}) {
    // A fresh capture for each row keeps the lines of earlier deaths out of the count.
    platform::LogCapture log;
    HitOnHost(victim, 150, "", c.attacker);
    ASSERT_FALSE(client_->player->Alive);
    EXPECT_EQ(log.Count(c.text), 1) << c.text;
    // The victim has to be alive again before the next row, since hits on the dead change nothing.
    Frames(110);
    ASSERT_TRUE(client_->player->Alive);
  }
  // Hit by the host, back to life, then a fall: nobody is credited with it.
  HitOnHost(victim, 30, "", hostAvatar);
  // The death is started on the client itself, so it brings no attacker along. This first one only
  // ends the life in which the host's hit was taken.
  client_->In([&] {
    client_->player->OnDeath(false);
    return 0;
  });
  Frames(110);
  // Capture begins after the respawn, so only the second death is judged, the one with no hit
  // before it in the same life.
  platform::LogCapture log;
  client_->In([&] {
    client_->player->OnDeath(false);
    return 0;
  });
  peers_.Settle();
  EXPECT_EQ(log.Count(" died"), 1);
  // Without a space at the end the text matches both the line for a killer and the one for killing
  // oneself.
  EXPECT_EQ(log.Count(" killed"), 0);
}

TEST_P(AvatarRoadTest, ShotsFlashOnOtherPeersAndTheHostsOwnWithoutTracer) {
  NetworkPlayer& own = *OwnAvatarOnClient();
  NetworkPlayer& remote = *ClientAvatarOnHost();
  client_->In([&] {
    // The owner names the weapon by a call to the host; the host's copy then shows it, and its
    // pose follows: 2 for this pistol here, 3 for the shotgun in the late joiner's test.
    own.SetHoldingWeapon_ServerRpc("M1911");
    return 0;
  });
  peers_.Settle();
  ASSERT_NE(remote.SelectedWeapon(), nullptr);
  EXPECT_TRUE(remote.SelectedWeapon()->WeaponInHands->ActiveSelf());
  EXPECT_EQ(remote.Anim->GetInteger("HoldingType"), 2);
  client_->In([&] {
    own.OnShoot_ServerRpc();
    return 0;
  });
  // Polled step by step, so the moment when both effects are playing is not missed.
  EXPECT_TRUE(peers_.PumpUntil([&] { return remote.MuzzleFlash->IsPlaying() && remote.Tracer->IsPlaying(); }));
  EXPECT_FALSE(own.MuzzleFlash->IsPlaying()) << "the shooter's own device sees its own first-person flash only";
  // The host's shot goes to every client, the host's own avatar included, without its tracer there.
  NetworkPlayer* hostAvatar = host_->In([&] { return PlayerController::GetLocalNetPlayer(); });
  host_->In([&] {
    hostAvatar->SetHoldingWeapon_ServerRpc("Rifle");
    return 0;
  });
  peers_.Settle();
  host_->In([&] {
    // Sent to all targets, the host among them, so the call also runs on the host's own avatar.
    // The checks below come without a step in between: it must have taken effect at once.
    hostAvatar->OnShoot_ClientRpc(platform::RpcTargets::All());
    return 0;
  });
  EXPECT_TRUE(hostAvatar->MuzzleFlash->IsPlaying());
  EXPECT_FALSE(hostAvatar->Tracer->IsPlaying());
}

TEST_P(AvatarRoadTest, ARemoteFlashlightShowsItsModelWithoutLightAndAVehicleHidesTheBody) {
  NetworkPlayer& own = *OwnAvatarOnClient();
  NetworkPlayer& remote = *ClientAvatarOnHost();
  client_->In([&] {
    own.Flaslight_ServerRpc(true);
    return 0;
  });
  peers_.Settle();
  EXPECT_TRUE(remote.flashlight->ActiveSelf());
  // The model is active but its light component is off, so both have to be checked.
  EXPECT_FALSE(remote.flashlight->GetComponent<platform::Light>()->Enabled());
  EXPECT_FALSE(own.flashlight->ActiveSelf()) << "the owner's light is his local player's";
  host_->In([&] {
    remote.PlayerEnteredVehicle_ClientRpc();
    return 0;
  });
  peers_.Settle();
  EXPECT_FALSE(BodyShown(remote));
  // Unlike the flashlight, the vehicle order also changes the owner's own copy.
  EXPECT_FALSE(BodyShown(own));
  host_->In([&] {
    remote.PlayerLeftVehicle_ClientRpc();
    return 0;
  });
  peers_.Settle();
  EXPECT_TRUE(BodyShown(remote));
}

TEST_P(AvatarRoadTest, ALateJoinerSeesTheHeldWeaponAtOnce) {
  client_->In([&] {
    // The weapon is chosen before the third peer exists, so the newcomer never hears this call and
    // can learn of the weapon only from the state it gets on joining.
    OwnAvatarOnClient()->SetHoldingWeapon_ServerRpc("Shotgun");
    return 0;
  });
  peers_.Settle();
  auto late = std::make_unique<Peer>("l", peers_.ClientTransport(host_->manager->GetTransport()), Vector3(8, 0, 0));
  peers_.Add(late->scene.World());
  ASSERT_TRUE(late->In([&] { return late->manager->StartClient(); }));
  // Tells the first client's avatar from those of the host and the newcomer, which are in the same
  // list.
  const platform::ClientId first = client_->manager->LocalClientId();
  NetworkPlayer* seen = nullptr;
  ASSERT_TRUE(peers_.PumpUntil([&] {
    seen = late->In([&]() -> NetworkPlayer* {
      for (const auto& avatar : NetworkPlayer::players.Get()) {
        if (avatar && avatar->IsSpawned() && avatar->OwnerClientId() == first) return avatar.Get();
      }
      return nullptr;
    });
    return seen != nullptr;
  }));
  ASSERT_NE(seen->SelectedWeapon(), nullptr);
  EXPECT_EQ(seen->SelectedWeapon()->WeaponName, "Shotgun");
  EXPECT_TRUE(seen->SelectedWeapon()->WeaponInHands->ActiveSelf());
  EXPECT_EQ(seen->Anim->GetInteger("HoldingType"), 3);
  // The harness outlives this local peer, so its world must be taken out before late is destroyed.
  peers_.Remove(late->scene.World());
}

// Each peer carries a pistol; the reserve of the weapon in hands, on that peer.
int ReserveWithPistol(Peer& peer) {
  // Besides reading, this changes the peer: it gives the pistol if it is lacking and leaves it
  // selected, so a reward that follows goes to the weapon being measured.
  return peer.In([] {
    PlayerInventory& inventory = *PlayerInventory::instance.Get();
    if (!inventory.HasItem("M1911")) inventory.GiveItem("M1911");
    for (std::size_t i = 0; i < inventory.items.size(); ++i) {
      if (inventory.items[i]->WeaponData->name == "M1911") inventory.selctedWeaponid = static_cast<std::int32_t>(i);
    }
    return inventory.items[static_cast<std::size_t>(inventory.selctedWeaponid)]->ReserveAmmo;
  });
}

void PlayOn(Peer& peer, GamemodeManager::Gamemode mode) {
  // The comma makes the lambda return 0, like the others handed to In, after the mode has been set
  // in that peer's world.
  peer.In([&] { return GamemodeManager::CurrentGamemode = mode, 0; });
}

TEST_P(AvatarRoadTest, InDeathmatchOnlyTheKillersDeviceGetsTheKillReward) {
  for (Peer* peer : {host_.get(), client_.get()}) PlayOn(*peer, GamemodeManager::Gamemode::Deathmatch);
  NetworkPlayer& clientAvatar = *ClientAvatarOnHost();
  NetworkPlayer* hostAvatar = host_->In([&] { return PlayerController::GetLocalNetPlayer(); });
  // The reward expected for a kill is one full MaxAmmo of the pistol, read from the weapon data so
  // that the test follows a change there.
  const int pistolMax = client_->In([] { return WeaponController::instance.Get()->GetWeaponData("M1911")->MaxAmmo; });
  ASSERT_GT(pistolMax, 0);
  // The host kills the client, then the client kills the host.
  struct Kill {
    NetworkPlayer* victim;
    NetworkPlayer* killer;
    int hostGain, clientGain;
  };
  // Each row measures both devices, so a reward given to the wrong one fails as clearly as a
  // missing one.
  for (const Kill& c : {Kill{&clientAvatar, hostAvatar, pistolMax, 0}, Kill{hostAvatar, &clientAvatar, 0, pistolMax}}) {
    // Called before the hit not just for the number: it also puts the pistol in both players'
    // hands.
    const int hostBefore = ReserveWithPistol(*host_), clientBefore = ReserveWithPistol(*client_);
    HitOnHost(*c.victim, 150, "", c.killer);
    EXPECT_EQ(ReserveWithPistol(*host_) - hostBefore, c.hostGain);
    EXPECT_EQ(ReserveWithPistol(*client_) - clientBefore, c.clientGain);
    Frames(110);
  }
  // Outside Deathmatch a kill gives nothing.
  for (Peer* peer : {host_.get(), client_.get()}) PlayOn(*peer, GamemodeManager::Gamemode::Demolition);
  const int hostBefore = ReserveWithPistol(*host_);
  HitOnHost(clientAvatar, 150, "", hostAvatar);
  EXPECT_EQ(ReserveWithPistol(*host_), hostBefore);
}

TEST_P(AvatarRoadTest, AnOrderToDieWhileDeadDoesNothing) {
  int deaths = 0;
  // The subscription is made in the client's world, so it counts the client's deaths and not the
  // host's.
  client_->In([&] { return PlayerController::onPlayerDied->Subscribe([&] { ++deaths; }); });
  NetworkPlayer& remote = *ClientAvatarOnHost();
  host_->In([&] {
    remote.Kill_ClientRpc();
    return 0;
  });
  peers_.Settle();
  // Given without waiting out the respawn delay, so it meets a player who is already dead.
  host_->In([&] {
    remote.Kill_ClientRpc();
    return 0;
  });
  peers_.Settle();
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(client_->player->Alive);
  // The order reaches the avatar's owner only: the host's own player lives.
  EXPECT_TRUE(host_->player->Alive);
}

TEST_P(AvatarRoadTest, RessurectionRevivesAtTheDevicesOwnSpawnPointAndTeleportMoves) {
  GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Siege;  // no automatic respawn
  NetworkPlayer& remote = *ClientAvatarOnHost();
  HitOnHost(remote, 150);
  // 150 frames are 3 s, past the usual two-second respawn, so the player still being dead shows
  // that Siege brings nobody back by itself.
  Frames(150);
  ASSERT_FALSE(client_->player->Alive);
  client_->In([&] {
    platform::GameObject& point = client_->scene.World().CreateGameObject("Spawn");
    point.SetTag("SiegeSpawnpoint");
    point.transform().SetPosition({3, 1, 3});
    return 0;
  });
  host_->In([&] {
    // The position sent is far from the spawn point on purpose: ending near (3, 1, 3) proves that
    // the client used its own point and not the argument.
    remote.RessurectPlayer_ClientRpc({50, 50, 50});
    return 0;
  });
  peers_.Settle();
  EXPECT_TRUE(client_->player->Alive);
  EXPECT_LT(glm::distance(client_->player->transform().Position(), Vector3(3, 1, 3)), 0.3f);
  platform::LogCapture log;
  host_->In([&] {
    // Here the position sent is the one that counts, in contrast to the revival above.
    remote.ForcePlayerTeleport_ClientRpc({4, 2, -4});
    return 0;
  });
  peers_.Settle(1);
  EXPECT_EQ(log.Count("teleporting"), 1);
  EXPECT_LT(glm::distance(client_->player->transform().Position(), Vector3(4, 2, -4)), 0.3f);
  // The fixture's SetUp chooses no mode, so the one changed here is put back by hand.
  GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Demolition;
}

TEST_P(AvatarRoadTest, TheHostRefusesNonFiniteReportsAndNegativeDamageRequests) {
  NetworkPlayer& own = *OwnAvatarOnClient();
  NetworkPlayer& remote = *ClientAvatarOnHost();
  const float nan = std::nanf("");
  client_->In([&] {
    client_->player->gameObject().SetActive(false);  // its own reports would overwrite the test's
    // Good values go first. They give the host something to keep, so that the refusal below shows
    // as unchanged values and not as defaults.
    own.WriteVelocity_ServerRpc({1, 0, 2});
    own.WriteSpineRotation_ServerRpc(10);
    own.MakeVisibleForAi_ServerRpc(2);
    return 0;
  });
  peers_.Settle();
  client_->In([&] {
    own.WriteVelocity_ServerRpc({nan, 0, 0});
    own.WriteSpineRotation_ServerRpc(std::numeric_limits<float>::infinity());
    own.MakeVisibleForAi_ServerRpc(nan);
    return 0;
  });
  peers_.Settle();
  EXPECT_EQ(remote.Velocity.Value(), Vector3(1, 0, 2));
  EXPECT_FLOAT_EQ(remote.SpineRotation.Value(), 10);
  // A NaN taken into the timer would spoil later arithmetic and comparisons with it; the avatar
  // must still count as visible from the good request.
  EXPECT_TRUE(std::isfinite(remote.VisibleForAiTimer));
  EXPECT_TRUE(remote.ClearlyVisibleForAi());
  // A client asking to hurt the host's avatar by a negative force heals nobody.
  host_->player->Health = 50;
  client_->In([&] {
    for (const auto& avatar : NetworkPlayer::players.Get()) {
      if (avatar && !avatar->IsOwner()) avatar->GetComponent<Damagable>()->NetDamage(0, -40, std::string(), 0);
    }
    return 0;
  });
  peers_.Settle();
  EXPECT_FLOAT_EQ(host_->player->Health, 50);
}

TEST_P(AvatarRoadTest, ACallForAnotherPlayersAvatarIsNotSent) {
  // The client calls through its copy of an avatar it does not own. The count is taken at its
  // transport, so an unchanged number means that the call was stopped before it left the client.
  const int before = sent_->Calls(NetworkPlayer::kPlayerDiedServerCall);
  client_->In([&] {
    for (const auto& avatar : NetworkPlayer::players.Get()) {
      if (avatar && !avatar->IsOwner()) avatar->PlayerDied_ServerRpc(false);
    }
    return 0;
  });
  peers_.Settle();
  EXPECT_EQ(sent_->Calls(NetworkPlayer::kPlayerDiedServerCall), before);
  EXPECT_TRUE(host_->player->Alive);
}

INSTANTIATE_TEST_SUITE_P(Transports, AvatarRoadTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? std::string("Enet") : std::string("Loopback"); });

// A host on its own, with its avatar, single-player or not.
struct HostAlone {
  explicit HostAlone(bool singleplayer) : peer("h", nullptr) {
    peer.In([&] {
      // Set inside the peer's world and before the host starts, so the avatar never exists under
      // the other setting.
      Networking::RunningSingleplayer = singleplayer;
      EXPECT_TRUE(peer.manager->StartHost());
      return 0;
    });
    // Gives the avatar time to spawn before it is looked up; tests still check the pointer for
    // null.
    peer.scene.Frames(2);
    avatar = peer.In([] { return PlayerController::GetLocalNetPlayer(); });
  }
  // Marks the avatar's reported movement, so that a report shows.
  void Mark() {
    peer.In([&] {
      // The tests' movement reports have no upward part and do not exceed 8 m/s, so (9, 9, 9)
      // cannot be mistaken for one.
      avatar->Velocity.SetValue({9, 9, 9});
      return 0;
    });
  }
  // Any overwriting of the mark counts as a report, even one of zero movement.
  bool Reported() const { return avatar->Velocity.Value() != Vector3(9, 9, 9); }

  Peer peer;
  NetworkPlayer* avatar = nullptr;
};

TEST(PlayerReportAloneTest, SinglePlayerSendsNoMovement) {
  for (bool singleplayer : {true, false}) {
    HostAlone host(singleplayer);
    ASSERT_NE(host.avatar, nullptr);
    host.Mark();
    host.peer.scene.stick->input = {0, 1};
    host.peer.scene.Frames(3);
    // The row with single-player off is the control: it shows that the same input and frames do
    // produce a report when reports are allowed.
    EXPECT_EQ(host.Reported(), !singleplayer) << "single-player " << singleplayer;
  }
}

TEST(PlayerReportAloneTest, NothingIsSentWhileInAVehicle) {
  HostAlone host(false);
  ASSERT_NE(host.avatar, nullptr);
  platform::World& world = host.peer.scene.World();
  // Makes this world the current one for the rest of the test, as the vehicle is created and
  // entered directly and not through In.
  World::Scope scope(world);
  Vehicle& car = world.CreateGameObject("Car").AddComponent<Vehicle>();
  host.peer.player->EnterVehicle(car);
  // Marked after entering, so a report made on the way in does not count; from here on the full
  // stick must leave the mark untouched.
  host.Mark();
  host.peer.scene.stick->input = {0, 1};
  host.peer.scene.Frames(5);
  EXPECT_FALSE(host.Reported());
}

}  // namespace
