// Siege on the SiegeTest scene with a host and clients stepped side by side: the choice of crate,
// the crate's health on every peer, and two whole waves with titles, pay and the loss screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "apps/rubble/game_types.h"
#include "combat/damagable.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "frontend/main_menu.h"
#include "core/network_player.h"
#include "modes/ai_base.h"
#include "modes/ai_target.h"
#include "modes/ai_weapons.h"
#include "modes/gamemode_manager.h"
#include "modes/match_network_manager.h"
#include "modes/siege_manager.h"
#include "modes/siege_operator_ai.h"
#include "modes/siege_supply.h"
#include "platform/base/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"
#include "world/destruction_manager.h"

namespace {

using platform::Vector3;
using platform::World;
using Gamemode = GamemodeManager::Gamemode;

// One participant with a World of its own, so a host and several clients can live in one process.
// The accessors go through In, which makes that world current so that peer-local singletons such
// as SiegeManager::instance resolve to this peer's objects.
struct Peer {
  Peer(const std::string& name, std::unique_ptr<platform::Transport> transport)
      : world(std::make_unique<World>(name)) {
    // The scope covers the rest of the constructor, so the game mode is set and the manager added
    // with this peer's world current.
    World::Scope scope(*world);
    GamemodeManager::CurrentGamemode = Gamemode::Siege;
    Networking::RunningSingleplayer = false;
    manager = AddMatchNetworkManager(*world, name, std::move(transport));
  }
  template <class F>
  auto In(F&& f) {
    // The scope lasts until f has returned. The plain auto return type drops references, so a
    // callback's result comes back as a value.
    World::Scope scope(*world);
    return f();
  }
  SiegeManager* Siege() {
    return In([] { return SiegeManager::instance.Get().Get(); });
  }
  std::vector<SiegeSupply*> Crates() {
    return In([&] { return world->FindObjectsOfType<SiegeSupply>(); });
  }
  SiegeSupply* Main() {
    return In([] { return SiegeSupply::MainSupplies.Get().Get(); });
  }
  float CrateHealth() {
    SiegeSupply* crate = Main();
    // -1 marks a missing crate, which a destroyed one at zero health could otherwise be mistaken
    // for.
    return crate ? crate->Health : -1;
  }
  std::int32_t Money() {
    // -1 means there is no manager yet, as distinct from an empty purse.
    return In([] { return SiegeManager::instance.Get() ? SiegeManager::instance->currency : -1; });
  }
  std::string Title() {
    return In([] { return UiButtons::instance.Get() ? UiButtons::instance->SiegeText->text : std::string(); });
  }
  bool LossShown() {
    return In([] { return UiButtons::instance.Get() && UiButtons::instance->SiegeLossScreen->ActiveSelf(); });
  }
  std::size_t Soldiers() {
    // Counts the AI objects in this peer's own world; asked of a client, it tells how many
    // operators have reached it over the network.
    return In([] { return AiBase::AllAis->size(); });
  }

  std::unique_ptr<World> world;
  platform::NetworkManager* manager = nullptr;
};

// The fixture owns the harness, the host and the clients. SetUp starts the host, and a test then
// calls Start with the number of clients it wants. The bool parameter selects the transport.
class SiegeNetTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
  }
  void SetUp() override {
    platform::Log::SetEcho(false);
    host_ = std::make_unique<Peer>("host", peers_.HostTransport());
    peers_.Add(*host_->world);
    ASSERT_TRUE(host_->In([&] { return host_->manager->StartHost(); }));
  }
  void TearDown() override { platform::Log::SetEcho(true); }

  // The clients join, then the host loads the level for everybody and the siege begins.
  void Start(int clients) {
    for (int i = 0; i < clients; ++i) {
      clients_.push_back(std::make_unique<Peer>(i == 0 ? "alice" : "bob", peers_.ClientTransport(host_->manager->GetTransport())));
      peers_.Add(*clients_.back()->world);
      ASSERT_TRUE(clients_.back()->In([&] { return clients_.back()->manager->StartClient(); }));
    }
    ASSERT_TRUE(peers_.PumpUntil([&] {
      return std::all_of(clients_.begin(), clients_.end(), [&](const auto& c) {
        // The host counts as a player too: with two clients, each must see three entries before
        // the level is loaded.
        return c->In([&] { return Networking::instance.Get() && Networking::instance->PlayersN.Count() == clients + 1; });
      });
    }));
    ASSERT_TRUE(host_->In([&] { return host_->manager->LoadScene("SiegeTest"); }));
    ASSERT_TRUE(peers_.PumpUntil([&] {
      // The manager belongs to the level, so it is null until the scene is in place on the host.
      if (!host_->Siege() || !host_->Siege()->GameStarted) return false;
      // Waiting for the clients' main crate lets the tests dereference Main() straight after
      // Start.
      return std::all_of(clients_.begin(), clients_.end(), [](const auto& c) { return c->Main() != nullptr; });
    }));
  }
  std::vector<Peer*> All() {
    std::vector<Peer*> all{host_.get()};
    for (const auto& c : clients_) all.push_back(c.get());
    return all;
  }
  void HitCrate(float force) {
    host_->In([&] {
      // Goes through the crate's Damagable on the host with no attacker named; the clients learn
      // of it by replication. A force of 100 takes 100 off the health.
      SiegeSupply::MainSupplies->GetComponent<Damagable>()->Damage(
          DamageData({}, 0, force, {}, {}, std::string(), DamageData::DamageType::Default));
    });
  }
  void RemoveOperators() {
    host_->In([&] {
      for (const auto& op : host_->Siege()->Operators) {
        // Destroys the objects but leaves the list as it is. The references turn empty, and the
        // manager's next Update prunes them and ends the wave.
        if (op) host_->world->Destroy(*op);
      }
    });
  }

  // Declared first and therefore destroyed last, after the clients and the host whose worlds were
  // added to it.
  platform::PeerTestHarness peers_{GetParam(), 0.05f};
  std::unique_ptr<Peer> host_;
  std::vector<std::unique_ptr<Peer>> clients_;
  platform::LogCapture log_;
};

TEST_P(SiegeNetTest, EveryPeerKeepsTheSameCrateAndClientsStandBesideIt) {
  Start(2);
  const std::int32_t chosen = host_->Main()->id;
  EXPECT_NE(chosen, 0);
  for (Peer* p : All()) {
    const auto crates = p->Crates();
    ASSERT_EQ(crates.size(), 1u) << p->world->Name();
    EXPECT_EQ(crates.front()->id, chosen) << p->world->Name();
    // 600 is the crate's full health, the figure the other tests subtract from.
    EXPECT_EQ(crates.front()->Health, 600) << p->world->Name();
  }
  for (const auto& c : clients_) {
    c->In([&] {
      const Vector3 feet = PlayerController::instance->transform().Position();
      float nearest = 1e9f;
      for (platform::GameObject* point : c->world->FindGameObjectsWithTag("SiegeSpawnpoint")) {
        // Other spawn points may exist in the scene, so those not parented to the defended crate
        // are passed over.
        if (point->transform().Parent() != &SiegeSupply::MainSupplies->transform()) continue;
        // Both heights are set to zero, which leaves the distance on the ground.
        nearest = std::min(nearest, glm::distance(Vector3(feet.x, 0, feet.z),
                                                  Vector3(point->transform().Position().x, 0, point->transform().Position().z)));
      }
      EXPECT_LT(nearest, 0.3f) << c->world->Name();
    });
  }
  // A crate spawned later with another id stays on the host alone.
  host_->In([] {
    platform::GameObject* late = platform::Content::Instantiate("World/SupplyCrate", Vector3(20, 0.4f, 20), platform::Identity());
    late->GetComponent<platform::NetworkObject>()->Spawn();
  });
  // The next checks expect that nothing arrives. There is no condition to pump for, so the peers
  // are simply given time.
  peers_.Settle(20);
  EXPECT_EQ(host_->Crates().size(), 2u);
  for (const auto& c : clients_) EXPECT_EQ(c->Crates().size(), 1u) << c->world->Name();
  EXPECT_EQ(clients_[0]->Main()->id, chosen);
  // The unmatched crate must not have caused this log message on any peer.
  EXPECT_EQ(log_.Count("has no counterpart"), 0);
}

TEST_P(SiegeNetTest, TwoWavesWithTitlesPayAndTheLossScreen) {
  Start(1);
  Peer& client = *clients_[0];
  std::vector<std::string> titles;
  // Runs at each pump step and stores a title only when it differs from the last one, so the list
  // holds the sequence of changes.
  const auto watch = [&] {
    const std::string title = client.Title();
    if (titles.empty() || titles.back() != title) titles.push_back(title);
  };
  ASSERT_TRUE(peers_.PumpUntil([&] {
    watch();
    // Waiting for the client's own count also proves that the first operator was replicated, which
    // the weapon check below relies on.
    return host_->Siege()->WaveStarted && client.Soldiers() == 1;
  }));
  // Keeps the size() - 3 index below from wrapping round.
  ASSERT_GE(titles.size(), 3u);
  EXPECT_EQ(titles[titles.size() - 3], "GET READY! GAME STARTING IN 1S");
  // The final half second rounds to 0, so "0S" is shown before StartWave clears the title. The
  // label holds capitals although CountdownTitle builds mixed case.
  EXPECT_EQ(titles[titles.size() - 2], "GET READY! GAME STARTING IN 0S");
  EXPECT_EQ(titles.back(), "");
  EXPECT_NE(std::find(titles.begin(), titles.end(), "GET READY! GAME STARTING IN 15S"), titles.end());
  EXPECT_EQ(client.Money(), 0);
  client.In([] {
    const AiWeapons& weapons = *AiBase::AllAis->front()->GetComponent<AiWeapons>();
    ASSERT_NE(weapons.Selected(), nullptr);
    // The weapon was picked on the host, so finding it on the client shows that the SwitchWeapon
    // RPC arrived.
    EXPECT_EQ(weapons.Selected()->WeaponName, "Pistol");
  });

  // The crate follows the host on the client, and a wave's end restores it everywhere.
  HitCrate(100);
  ASSERT_TRUE(peers_.PumpUntil([&] { return client.CrateHealth() == 500; }));
  // Waits for the whole wave, so that no operator is still to come after the removal.
  ASSERT_TRUE(peers_.PumpUntil([&] { return host_->Siege()->Operators.size() == 3; }));
  RemoveOperators();
  // One completed wave pays 10 * 1.
  ASSERT_TRUE(peers_.PumpUntil([&] { return client.Money() == 10; }));
  ASSERT_TRUE(peers_.PumpUntil([&] { return client.CrateHealth() == 600; }));
  EXPECT_EQ(host_->CrateHealth(), 600);
  EXPECT_EQ(host_->Money(), 10) << "the host's player is paid once, the client's pay is the client's alone";
  // The wave index is 1 by now and the title adds one; the 30 is WaveStartTimer's default.
  ASSERT_TRUE(peers_.PumpUntil([&] { return client.Title() == "GET READY! WAVE 2 STARTING IN 30S"; }));

  // The second wave: four operators, then 20 each.
  ASSERT_TRUE(peers_.PumpUntil([&] { return host_->Siege()->WaveStarted; }));
  ASSERT_TRUE(peers_.PumpUntil([&] { return host_->Siege()->Operators.size() == 4; }));
  RemoveOperators();
  // The 10 already held plus 10 * 2 for the second wave.
  ASSERT_TRUE(peers_.PumpUntil([&] { return client.Money() == 30; }));
  // Lets any late message arrive, so a payment made twice would show in the checks that follow.
  peers_.Settle();
  EXPECT_EQ(client.Money(), 30);
  EXPECT_EQ(host_->Money(), 30);

  // The wave's end restored the crate to 600, so this hit takes exactly what it has.
  HitCrate(600);
  ASSERT_TRUE(peers_.PumpUntil([&] { return client.LossShown(); }));
  client.In([] {
    EXPECT_EQ(UiButtons::instance->SiegeLossReason->text, "Supplies were destroyed!");
    // Two waves are complete, so the index is 2 and the screen shows it plus one.
    EXPECT_EQ(UiButtons::instance->SiegeLossWave->text, "Wave: 3");
  });
  EXPECT_LE(client.CrateHealth(), 0);
}

// The north wall's gate closed on every peer by a brick wall of eight 2 m plates with its own AI wall
// marker, so the inside can only be reached through a breach.
void CloseTheGate(Peer& peer) {
  peer.In([&] {
    platform::GameObject& gate = peer.world->CreateGameObject("Gate");
    gate.SetTag("QuadTreeParent");
    gate.transform().SetPosition({0, 0, 10});
    gate.AddComponent<platform::MeshRenderer>().SetSharedMaterial(platform::MaterialLibrary::Find("Brick"));
    // Four columns 2 wide cover x from -4 to 4, and two rows 1.5 high cover y from 0 to 3.
    // Together they make the 8 by 3 face that the marker below is scaled to.
    for (float x : {-3.f, -1.f, 1.f, 3.f}) {
      for (float y : {0.75f, 2.25f}) {
        platform::GameObject& plate = peer.world->CreateGameObject("Plate", &gate.transform());
        plate.SetTag("QuadTreePlate");
        plate.transform().SetLocalPosition({x, y, 0});
        plate.transform().SetLocalScale({2, 1.5f, 0.4f});
      }
    }
    // Called after the plates have been parented and tagged, so the structure is complete when it
    // is initialised.
    DestructionManager::instance->InitStructure(&gate);
    platform::GameObject* marker = platform::Content::Instantiate("Ai/AiWall", Vector3(0, 1.5f, 10), platform::Identity());
    marker->transform().SetLocalScale({8, 3, 0.4f});
  });
}

// Height is ignored. The gate is 0.4 thick around z = 10 and so begins at 9.8; with a limit of
// 9.7, someone standing in the opening does not count as inside yet.
bool Inside(Vector3 p) { return std::abs(p.x) < 9.7f && std::abs(p.z) < 9.7f; }

TEST_P(SiegeNetTest, AnOperatorBreachesTheWallWalksInThroughTheLinkShootsTheCrateAndPaysOnlyHisKiller) {
  Start(1);
  Peer& client = *clients_[0];
  // The wall is built locally rather than spawned over the network, so both worlds need their own
  // identical copy.
  CloseTheGate(*host_);
  CloseTheGate(client);
  // The players keep out of the operators' minds, so the operators go for the crate.
  host_->In([&] {
    for (NetworkPlayer* player : host_->world->FindObjectsOfType<NetworkPlayer>()) player->GetComponent<AiTarget>()->IsPlayer = false;
  });

  platform::Ref<SiegeOperatorAi> breacher;
  ASSERT_TRUE(peers_.PumpUntil([&] {
    host_->In([&] {
      for (const auto& op : SiegeOperatorAi::Operators.Get()) {
        // If several operators have placed a charge in the same step, the last one in the list is
        // followed.
        if (op && op->BreachPlaced) breacher = op;
      }
    });
    return static_cast<bool>(breacher);
  }));
  EXPECT_FALSE(Inside(breacher->transform().Position())) << "he plants the charge from outside";
  // The flag drops again when the charge is spent, which makes it the signal to wait for.
  ASSERT_TRUE(peers_.PumpUntil([&] { return !breacher->BreachPlaced; })) << "the charge goes off";
  EXPECT_FLOAT_EQ(host_->CrateHealth(), 600) << "the blast spares the crate";

  bool crossedALink = false;
  ASSERT_TRUE(peers_.PumpUntil([&] {
    // Latched at each step, because the operator is on the link for a short while and has left it
    // by the time he is well inside.
    crossedALink = crossedALink || breacher->ai->nma->IsOnOffMeshLink();
    return Inside(breacher->transform().Position());
  }));
  EXPECT_TRUE(crossedALink) << "he walks in through the hole's link";
  // Requires the attack state on the host and the lost health on the client, so the damage has
  // crossed the network too.
  ASSERT_TRUE(peers_.PumpUntil([&] { return breacher->DebugText == "Attacking Supplies" && client.CrateHealth() < 600; }));
  const platform::NetworkId breacherId = breacher->GetNetworkObject()->NetworkObjectId();
  client.In([&] {
    for (const auto& ai : AiBase::AllAis.Get()) {
      // The client's operator is a separate object in another world; the network id is what ties
      // the two together.
      if (ai && ai->GetNetworkObject()->NetworkObjectId() == breacherId) {
        EXPECT_TRUE(Inside(ai->transform().Position())) << "the client's copy is inside too";
      }
    }
  });

  // The client's player shoots him dead.
  const std::int32_t hostMoney = host_->Money();
  const std::int32_t clientMoney = client.Money();
  host_->In([&] {
    NetworkPlayer* killer = nullptr;
    for (NetworkPlayer* player : host_->world->FindObjectsOfType<NetworkPlayer>()) {
      // With a single client, the avatar not owned by the host is the client's.
      if (player->OwnerClientId() != host_->manager->LocalClientId()) killer = player;
    }
    ASSERT_NE(killer, nullptr);
    // Applied on the host with the client's avatar as the attacker, which is how the reward and
    // the kill find their owner.
    breacher->GetComponent<Damagable>()->Damage(DamageData({}, 0, 1000, {}, killer, std::string(), DamageData::DamageType::Default));
  });
  ASSERT_TRUE(peers_.PumpUntil([&] { return client.Money() > clientMoney; }));
  // The host's purse should stay unchanged, so stray payments get time to arrive before it is
  // compared.
  peers_.Settle();
  EXPECT_EQ(host_->Money(), hostMoney) << "only the killer is paid";
  const platform::ClientId killerId = client.In([&] { return client.manager->LocalClientId(); });
  const platform::ClientId hostId = host_->In([&] { return host_->manager->LocalClientId(); });
  client.In([&] {
    // Read from the client's player table, so the kill count must have been replicated and
    // credited to the right id.
    EXPECT_EQ(Networking::instance->GetPlayer(killerId).kills, 1);
    EXPECT_EQ(Networking::instance->GetPlayer(hostId).kills, 0);
  });
}

// Runs each test twice and names the runs after the transport: false is loopback, true is enet.
INSTANTIATE_TEST_SUITE_P(Transports, SiegeNetTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "enet" : "loopback"; });

}  // namespace
