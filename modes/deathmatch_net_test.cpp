// Deathmatch with a host and two clients stepped side by side, over loopback and over ENet, each
// loading DeathmatchTest: every player starts at the weapon choice and respawns with his pair, the
// host's bots carry the same weapon everywhere and fight, a client's kill is credited and rewarded to
// that client alone, the body lies on every peer and the bot leaves every peer and comes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/rubble/game_types.h"
#include "combat/damagable.h"
#include "combat/player_inventory.h"
#include "core/human_ragdoll.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "frontend/main_menu.h"
#include "modes/ai_base.h"
#include "modes/ai_weapons.h"
#include "modes/deathmatch_manager.h"
#include "modes/deathmatch_weapon_selection.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "modes/match_network_manager.h"
#include "modes/pvp_bot_ai.h"
#include "platform/base/log.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"
#include "platform/object/world.h"

namespace {

using platform::World;

// One player in miniature: a world with its own match settings and network manager. Code that
// reads a peer's instances has to run through In, or it would look at whichever world is current.
struct Peer {
  Peer(const std::string& name, std::unique_ptr<platform::Transport> transport)
      : world(std::make_unique<World>(name)) {
    World::Scope scope(*world);
    // The first letters h, a and b give the three peers different but repeatable random sequences.
    world->GetRandom().Seed(name[0]);
    GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Deathmatch;
    Networking::RunningSingleplayer = false;
    auto options = std::make_shared<LobbySettings::SettingList>();
    // The choices are indices, to which DeathmatchManager adds one: two bots, and a spawn tick
    // every second.
    for (const auto& [option, choice] : {std::pair{"Bots", 0}, {"Number of bots", 1}, {"Bot respawn time", 0}, {"difficulty", 1}}) {
      LobbySetting setting;
      setting.SettingName = option;
      setting.Choice = choice;
      options->push_back(setting);
    }
    LobbySettings::settinsGlobal = options;
    manager = AddMatchNetworkManager(*world, name, std::move(transport));
  }
  template <class F>
  auto In(F&& f) {
    // The scope lasts until f has returned, so its result is computed while this peer's world is
    // still current.
    World::Scope scope(*world);
    return f();
  }
  // The living bots as this peer sees them; one already marked died is left out even while its
  // object remains.
  std::vector<PvPBotAi*> Bots() {
    return In([] {
      std::vector<PvPBotAi*> bots;
      for (const auto& ai : AiBase::AllAis.Get()) {
        PvPBotAi* bot = ai ? ai->GetComponent<PvPBotAi>() : nullptr;
        if (bot && !bot->died) bots.push_back(bot);
      }
      return bots;
    });
  }
  // Finds this peer's copy of a bot. The network id is shared between peers, whereas pointers
  // belong to one world. Null means that the bot is dead or gone here.
  PvPBotAi* Bot(platform::NetworkId id) {
    for (PvPBotAi* bot : Bots()) {
      if (bot->GetNetworkObject()->NetworkObjectId() == id) return bot;
    }
    return nullptr;
  }
  bool AtTheChoice() {
    return In([] {
      const PlayerController* player = PlayerController::instance.Get().Get();
      const UiButtons* hud = UiButtons::instance.Get().Get();
      return player && hud && !player->Alive && hud->DeathmatchWeaponSelectionOpened();
    });
  }
  // Dereferences without a check, so it may be called only once the match scene has given this
  // peer an inventory.
  PlayerInventory& Inventory() { return *In([] { return PlayerInventory::instance.Get().Get(); }); }
  // Without a player record the result is -1, which cannot pass for a score of 0.
  int Kills() {
    return In([] { return NetworkPlayer::ClientPlayer.Get() ? NetworkPlayer::ClientPlayer.Get()->GetData().kills : -1; });
  }

  std::unique_ptr<World> world;
  platform::NetworkManager* manager = nullptr;
};

class DeathmatchNetTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
  }
  // Brings up the session in the order it depends on: the host first, then clients whose
  // transports are made from the host's, then the scene. The test body starts when each peer is at
  // the weapon choice and sees both bots.
  void SetUp() override {
    platform::Log::SetEcho(false);
    host_ = std::make_unique<Peer>("host", peers_.HostTransport());
    peers_.Add(*host_->world);
    ASSERT_TRUE(host_->In([&] { return host_->manager->StartHost(); }));
    for (const char* name : {"alice", "bob"}) {
      clients_.push_back(std::make_unique<Peer>(name, peers_.ClientTransport(host_->manager->GetTransport())));
      peers_.Add(*clients_.back()->world);
      ASSERT_TRUE(clients_.back()->In([&] { return clients_.back()->manager->StartClient(); }));
    }
    // All three players must be known to the host before it loads the scene for them.
    ASSERT_TRUE(peers_.PumpUntil([&] {
      return host_->In([] { return Networking::instance->PlayersN.Count() == 3; });
    }));
    ASSERT_TRUE(host_->In([&] { return host_->manager->LoadScene("DeathmatchTest"); }));
    ASSERT_TRUE(peers_.PumpUntil([&] {
      for (Peer* p : All()) {
        if (!p->AtTheChoice() || p->Bots().size() != 2) return false;
      }
      return true;
    }));
  }
  void TearDown() override { platform::Log::SetEcho(true); }
  std::vector<Peer*> All() { return {host_.get(), clients_[0].get(), clients_[1].get()}; }

  // Declared first, so it is built before the peers that take their transports from it and
  // destroyed after them.
  platform::PeerTestHarness peers_{GetParam(), 0.02f};
  platform::LogCapture log_;
  std::unique_ptr<Peer> host_;
  std::vector<std::unique_ptr<Peer>> clients_;
};

TEST_P(DeathmatchNetTest, ThroughTheChoiceARespawnBotsFightingAClientsKillAndTheBotsReturn) {
  // Every player chose his pair (alice a carbine and grenades) and respawned holding them.
  for (Peer* p : All()) {
    p->In([&] {
      // Alice alone picks rows; the other two respawn with the rows selected by default.
      if (p == clients_[0].get()) {
        DeathmatchWeaponSelection::instance.Get()->PrimaryWeaponSelected(1);
        DeathmatchWeaponSelection::instance.Get()->SecondaryWeaponSelected(2);
      }
      UiButtons::instance.Get()->OnRespawnButtonClicked();
    });
  }
  peers_.Settle(2);
  std::vector<std::string> alice;
  for (const auto& item : clients_[0]->Inventory().items) alice.push_back(item->WeaponData->name);
  // The grenade comes first because the loadout follows the weapon table, yet the carbine is in
  // hand because it is the primary.
  EXPECT_EQ(alice, (std::vector<std::string>{"Grenade", "Carbine"}));
  EXPECT_EQ(clients_[0]->Inventory().GetWeaponInHands(), "Carbine");
  EXPECT_EQ(clients_[1]->Inventory().GetWeaponInHands(), "Rifle");

  // The bots carry the host's choice of weapon everywhere.
  for (PvPBotAi* bot : host_->Bots()) {
    const platform::NetworkId id = bot->GetNetworkObject()->NetworkObjectId();
    const AiWeapon* held = bot->weapons->Selected();
    ASSERT_NE(held, nullptr);
    // Copies are paired by network id, and the weapon is compared by name, which is also what the
    // host sends in SwitchWeapon_ClientRpc.
    for (Peer* client : {clients_[0].get(), clients_[1].get()}) {
      PvPBotAi* copy = client->Bot(id);
      ASSERT_NE(copy, nullptr);
      ASSERT_NE(copy->weapons->Selected(), nullptr);
      EXPECT_EQ(copy->weapons->Selected()->WeaponName, held->WeaponName);
    }
  }

  // They roam and fight: somebody gets hurt.
  EXPECT_TRUE(peers_.PumpUntil([&] {
    // Either a wounded bot or a dead avatar is proof enough; a player who is merely wounded does
    // not count.
    return host_->In([&] {
      for (PvPBotAi* bot : host_->Bots()) {
        if (bot->Health < 100) return true;
      }
      for (const auto& avatar : NetworkPlayer::players.Get()) {
        if (avatar && !avatar->Alive) return true;
      }
      return false;
    });
  }));

  // Alice's shot kills a bot: only she is credited and rewarded.
  const platform::NetworkId victim = host_->Bots().front()->GetNetworkObject()->NetworkObjectId();
  // Reserves are noted before the kill, in the order of All(), to be compared by index afterwards.
  // Empty hands count as 0.
  std::vector<int> reserves;
  for (Peer* p : All()) reserves.push_back(p->Inventory().WeaponInHands ? p->Inventory().WeaponInHands->ReserveAmmo : 0);
  // The damage is dealt in Alice's world to her copy of the bot, so the death and its credit have
  // to travel over the network. A force of 500 far exceeds the bot's 100 health.
  clients_[0]->In([&] { clients_[0]->Bot(victim)->damagable->NetDamage(0, 500, std::string(), 0); });
  ASSERT_TRUE(peers_.PumpUntil([&] {
    for (Peer* p : All()) {
      if (p->Bot(victim)) return false;
    }
    return true;
  }));
  // The bot may vanish before the score and the reward have arrived, so the peers run on a little.
  peers_.Settle(2);
  EXPECT_EQ(clients_[0]->Kills(), 1);
  EXPECT_EQ(clients_[1]->Kills(), 0);
  EXPECT_EQ(host_->Kills(), 0);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& held = All()[i]->Inventory().WeaponInHands;
    const int now = held ? held->ReserveAmmo : 0;
    // Index 1 in All() is Alice. Her reserve has to grow, by whatever amount, and the reserves of
    // the host and Bob must not.
    EXPECT_EQ(now > reserves[i], i == 1) << All()[i]->world->Name();
  }
  for (Peer* p : All()) {
    EXPECT_EQ(p->In([&] { return p->world->FindObjectsOfType<HumanRagdoll>().size(); }), 1u) << p->world->Name();
  }

  // The fallen bot's place comes back at the next tick, on every peer.
  EXPECT_TRUE(peers_.PumpUntil([&] {
    // The killed bot gave its place back through BotDied, so a one-second tick brings the count to
    // two again.
    for (Peer* p : All()) {
      if (p->Bots().size() != 2) return false;
    }
    return true;
  }));
  // The budget was 2, fell to 0 with the first two spawns, rose to 1 at the death and is spent
  // again by the replacement.
  EXPECT_EQ(host_->In([] { return DeathmatchManager::instance.Get()->BotBudget; }), 0);
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, ""), 0);
}

// The flag picks the transport in the harness, and the generated suffix makes a failure show which
// one it was.
INSTANTIATE_TEST_SUITE_P(Transports, DeathmatchNetTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "enet" : "loopback"; });

}  // namespace
