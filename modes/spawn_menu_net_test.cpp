// The spawn menu with a host and two clients stepped side by side, over loopback and over ENet, each
// loading DestructionTest in Demolition: the host's controls, the switches, the host's refusals of
// clients' requests, each client's own undo and the clean-up of every list.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "apps/rubble/game_types.h"
#include "core/networking.h"
#include "frontend/main_menu.h"
#include "modes/gamemode_manager.h"
#include "modes/match_network_manager.h"
#include "modes/spawn_menu.h"
#include "platform/base/log.h"
#include "platform/net/network_manager.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"
#include "platform/object/world.h"

namespace {

using platform::GameObject;
using platform::Vector3;
using platform::World;
using Type = SpawnMenuItem::SpawnItemType;
using Objects = std::vector<platform::Ref<GameObject>>;

// Runs three peers in one process, each with its own World, and checks what the host does with
// taps, requests, switches and undo. Peer::In makes a peer's world current while a piece of code
// runs, so the per-peer instances resolve to that peer. The fixture connects a host, alice and
// bob, loads the scene and adds a vehicle row to each table. The tests then act on a peer, settle
// the network and read the outcome from the host's UndoLists and the peers' rules.
struct Peer {
  Peer(const std::string& name, std::unique_ptr<platform::Transport> transport)
      : world(std::make_unique<World>(name)) {
    World::Scope scope(*world);
    GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Demolition;
    Networking::RunningSingleplayer = false;
    manager = AddMatchNetworkManager(*world, name, std::move(transport));
  }
  template <class F>
  auto In(F&& f) {
    World::Scope scope(*world);
    return f();
  }
  // In has a plain auto return type and so returns by value; the lambda hands back a pointer to
  // keep the menu itself from being copied. The pointer is null until the peer has loaded the
  // scene, which SetUp waits for.
  SpawnMenu& Menu() { return *In([] { return SpawnMenu::instance.Get().Get(); }); }
  GamemodeManager& Rules() { return *In([] { return GamemodeManager::instance.Get().Get(); }); }
  std::uint64_t Id() const { return manager->LocalClientId(); }
  // The default position keeps the result independent of any camera.
  void Spawn(std::size_t index, std::optional<Vector3> pos = Vector3{0, 1, 4}) {
    In([&] { Menu().SpawnItem(Menu().itemsData.Items.at(index), pos, Id()); });
  }

  std::unique_ptr<World> world;
  platform::NetworkManager* manager = nullptr;
};

class SpawnMenuNetTest : public ::testing::TestWithParam<bool> {
 protected:
  static constexpr std::size_t kCrate = 5;
  static constexpr std::size_t kOperator = 2;
  // Stands for the car row each peer's table gains at its end.
  static constexpr std::size_t kCar = std::numeric_limits<std::size_t>::max();

  static void SetUpTestSuite() {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
  }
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
    ASSERT_TRUE(peers_.PumpUntil([&] {
      return host_->In([] { return Networking::instance->PlayersN.Count() == 3; });
    }));
    ASSERT_TRUE(host_->In([&] { return host_->manager->LoadScene("DestructionTest"); }));
    // Peers may finish loading at different times, so the wait is for a menu and rules on all
    // three before any table is touched.
    ASSERT_TRUE(peers_.PumpUntil([&] {
      for (Peer* p : All()) {
        if (!p->In([] { return SpawnMenu::instance.Get() && GamemodeManager::instance.Get(); })) return false;
      }
      return true;
    }));
    peers_.Settle(2);
    for (Peer* p : All()) {
      // The car goes last on every peer, so the index a client finds in its own table names the
      // same row on the host. It borrows the crate's template, since the refusal looks only at
      // ItemType.
      SpawnMenuItem car{"Car", "", {"Props/WoodenCrate"}, Type::Vehicle};
      p->Menu().itemsData.Items.push_back(car);
      ASSERT_EQ(p->Menu().itemsData.Items[kCrate].Name, "Crate");
      ASSERT_EQ(p->Menu().itemsData.Items[kOperator].Name, "Operator");
    }
  }
  void TearDown() override { platform::Log::SetEcho(true); }
  std::vector<Peer*> All() { return {host_.get(), Alice(), Bob()}; }
  Peer* Alice() { return clients_[0].get(); }
  Peer* Bob() { return clients_[1].get(); }
  std::size_t Vehicle() { return host_->Menu().itemsData.Items.size() - 1; }
  // For a peer that has placed nothing, operator[] makes an empty list, so a refused first spawn
  // reads as 0 objects.
  Objects& ListOf(Peer* p) { return host_->Menu().UndoLists[p->Id()]; }
  static std::size_t Present(const Objects& list) {
    std::size_t count = 0;
    for (const auto& object : list) count += object ? 1 : 0;
    return count;
  }

  platform::PeerTestHarness peers_{GetParam(), 0.02f};
  platform::LogCapture log_;
  std::unique_ptr<Peer> host_;
  std::vector<std::unique_ptr<Peer>> clients_;
};

TEST_P(SpawnMenuNetTest, OnlyTheHostSeesItsControlsAndPvpOffReachesEveryPeerWhileTheRestStayOnTheHost) {
  for (Peer* p : All()) {
    for (const auto& control : p->Menu().HostButtons)
      EXPECT_EQ(control->ActiveSelf(), p == host_.get()) << p->world->Name() << " " << control->Name();
  }
  host_->In([&] { host_->Menu().TogglePvp(false); });
  peers_.Settle();
  for (Peer* p : All()) EXPECT_FALSE(p->Rules().PvpEnabled) << p->world->Name();
  host_->In([&] {
    host_->Menu().ToggleAi(false);
    host_->Menu().ToggleAiShoot(false);
    host_->Menu().ToggleFire(false);
    host_->Menu().ToggleNpcSpawn(true);
  });
  peers_.Settle();
  const GamemodeManager& host = host_->Rules();
  EXPECT_FALSE(host.ForceAiEnabled || host.AiCanShoot || host.FireEnabled);
  EXPECT_TRUE(host.AllowNpcSpawn);
  // Alice holds the opposite of each value just set, so these four switches changed the host's
  // rules alone.
  const GamemodeManager& alice = Alice()->Rules();
  EXPECT_TRUE(alice.ForceAiEnabled && alice.AiCanShoot && alice.FireEnabled);
  EXPECT_FALSE(alice.AllowNpcSpawn);
}

TEST_P(SpawnMenuNetTest, TheHostRefusesWhatTheMatchForbidsByTapAndByRequest) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    bool host;  // placed by the host's own tap, else requested by alice
    std::size_t item;
    bool npcs, vehicles;
    std::optional<Vector3> pos;
    std::size_t placed;
  } rows[] = {
      {"a character by tap", true, kOperator, false, true, Vector3{0, 1, 4}, 0},
      {"a character by request", false, kOperator, false, true, Vector3{0, 1, 4}, 0},
      {"an allowed character", false, kOperator, true, false, Vector3{0, 1, 4}, 1},
      {"a vehicle by request", false, kCar, true, false, Vector3{0, 1, 4}, 0},
      {"an allowed vehicle", false, kCar, false, true, Vector3{0, 1, 4}, 1},
      {"a point not finite", false, kCrate, true, true, Vector3{nan, 1, 4}, 0},
  };
  // Each row starts with a clean-up, so its count is its own. The switches are set on the host
  // only, which makes alice's requests depend on the host's rules and not on hers.
  for (const auto& row : rows) {
    host_->In([&] { host_->Menu().Cleanup(); });
    host_->Rules().AllowNpcSpawn = row.npcs;
    host_->Rules().allowVehicleSpawn = row.vehicles;
    Peer* sender = row.host ? host_.get() : Alice();
    sender->Spawn(row.item == kCar ? Vehicle() : row.item, row.pos);
    peers_.Settle();
    EXPECT_EQ(Present(ListOf(sender)), row.placed) << row.what;
  }
  // Only the last row warns: refusals by type return before the log line, and that row allows both
  // types, so the NaN is its sole ground for refusal.
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "Refused a spawn request from client " + std::to_string(Alice()->Id())),
            1);
}

TEST_P(SpawnMenuNetTest, EachPeersUndoRemovesOnlyItsOwnNewestAndCleanupEmptiesEveryList) {
  Alice()->Spawn(kCrate, Vector3{0, 1, 4});
  Alice()->Spawn(kCrate, Vector3{2, 1, 4});
  Bob()->Spawn(kCrate, Vector3{4, 1, 4});
  host_->Spawn(kCrate, Vector3{6, 1, 4});
  peers_.Settle();
  // These are copies: the host's lists shrink on undo, while the copied references remain to show
  // which objects are gone.
  const Objects alice = ListOf(Alice());
  const Objects bob = ListOf(Bob());
  const Objects host = ListOf(host_.get());
  ASSERT_EQ(alice.size(), 2u);
  ASSERT_EQ(bob.size(), 1u);
  ASSERT_EQ(host.size(), 1u);
  Alice()->In([&] { Alice()->Menu().Undo(); });
  peers_.Settle();
  // Alice's second crate, at x 2, is the last entry of her list, so it goes and the one at x 0
  // stays.
  EXPECT_TRUE(alice[0] && !alice[1] && bob[0] && host[0]);
  // The host's own undo goes through the same call, for its own list only.
  host_->In([&] { host_->Menu().Undo(); });
  peers_.Settle();
  EXPECT_TRUE(alice[0] && bob[0] && !host[0]);
  // The host's list is now empty, so RemoveNewest returns early and no other client's list is
  // touched.
  host_->In([&] { host_->Menu().Undo(); });
  peers_.Settle();
  EXPECT_TRUE(alice[0] && bob[0]) << "nothing left to undo for the host";
  host_->In([&] { host_->Menu().Cleanup(); });
  peers_.Settle();
  EXPECT_FALSE(alice[0] || bob[0]);
  for (const auto& [client, list] : host_->Menu().UndoLists) EXPECT_TRUE(list.empty()) << client;
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, ""), 0);
}

// The flag reaches the harness through GetParam: each test runs once with false, named loopback,
// and once with true, named enet.
INSTANTIATE_TEST_SUITE_P(Transports, SpawnMenuNetTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "enet" : "loopback"; });

}  // namespace
