// Building between a host and two clients stepped side by side over the loopback transport (the main
// road also over ENet on 127.0.0.1): a client's block reaches every peer, destroy, paint and undo
// from either side, the barricade and shared network objects outside Building mode, the replay to a
// peer that joins, and the refusal of requests that name no catalogue row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "core/network_player.h"
#include "modes/lobby_settings.h"
#include "platform/base/log.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_world.h"
#include "platform/net/network_object.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/layers.h"
#include "platform/render/mesh_renderer.h"
#include "world/building_test_peers.h"
#include "world/destruction_manager.h"
#include "world/dynamic_structure.h"
#include "world/map_creator.h"
#include "world/structure_test_scene.h"

namespace {

using Mode = GamemodeManager::Gamemode;
using platform::Vector3;

// Index of the wooden crate in the block catalogue. The tests use it as the block that keeps its
// own material and carries a network object.
constexpr int kCrateRow = 4;

// Runs a host and its clients in one process, each with its own world. Code that acts as one peer
// goes through that peer's `In`, and messages travel only while the harness pumps.
class BuildingNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StructureTestScene registration;  // registers the component types once
    platform::Log::SetEcho(false);
  }
  void TearDown() override {
    // The peers are torn down before the echo comes back, so what they log while closing stays off
    // the console.
    Reset();
    platform::Log::SetEcho(true);
  }
  // The harness made the transports the peers use, so it goes last, after the clients and then the
  // host. Tests that loop over cases also call this to start each one fresh.
  void Reset() {
    clients_.clear();
    host_.reset();
    peers_.reset();
  }

  virtual bool OverEnet() const { return false; }

  void StartHost(Mode mode) {
    // Kept so that Join can give later clients the host's mode.
    mode_ = mode;
    peers_ = std::make_unique<platform::PeerTestHarness>(OverEnet());
    host_ = std::make_unique<BuildingPeer>("host", peers_->HostTransport(), mode);
    peers_->Add(*host_->world);
    ASSERT_TRUE(host_->In([&] { return host_->network->StartHost(); }));
  }
  // Needs a started host, whose transport the client connects to. Peers are held by unique_ptr, so
  // the returned reference stays valid when later joins make the vector grow.
  BuildingPeer& Join() {
    const std::string name = "client" + std::to_string(clients_.size() + 1);
    auto& client = clients_.emplace_back(
        std::make_unique<BuildingPeer>(name, peers_->ClientTransport(host_->received->Inner()), mode_));
    peers_->Add(*client->world);
    EXPECT_TRUE(client->In([&] { return client->network->StartClient(); }));
    // Being connected is not enough: the client's building must be spawned before it can send or
    // take calls. Settling afterwards delivers the replay that the spawn asks for.
    EXPECT_TRUE(peers_->PumpUntil([&] { return client->network->IsConnectedClient() && client->building->IsSpawned(); }));
    peers_->Settle();
    return *client;
  }
  void StartWithTwoClients(Mode mode) {
    StartHost(mode);
    Join();
    Join();
  }
  // The index starts at 0 while client ids start at 1, as the host is 0. Client(0) is therefore
  // \"client 1\" in the log.
  BuildingPeer& Client(int i) { return *clients_[static_cast<std::size_t>(i)]; }
  // Every peer holds `count` built blocks.
  bool EveryPeerHolds(std::size_t count) {
    // Returns at once if the count already fits, so a test that expects no change has to settle
    // the peers before it asks.
    return peers_->PumpUntil([&] {
      bool all = host_->Blocks() == count;
      for (auto& c : clients_) all = all && c->Blocks() == count;
      return all;
    });
  }
  // Blocks are kept in the order they were built, so an index picks the same block on every peer
  // as long as they have received the same calls.
  platform::GameObject* BlockOn(BuildingPeer& peer, std::size_t i) {
    return peer.In([&] { return peer.building->mapBlocks.at(i).first.Get(); });
  }
  // Gives the shared material, so a painted block can be compared directly with the catalogue's
  // entry.
  platform::MaterialPtr LookOf(BuildingPeer& peer, std::size_t i) {
    return BlockOn(peer, i)->GetComponent<platform::MeshRenderer>()->SharedMaterial();
  }

  std::unique_ptr<platform::PeerTestHarness> peers_;
  std::unique_ptr<BuildingPeer> host_;
  std::vector<std::unique_ptr<BuildingPeer>> clients_;
  Mode mode_ = Mode::Building;
  // The peers share one process and one log, so a count covers them all: a line logged by both
  // clients counts as 2.
  platform::LogCapture log_;
};

// Runs the same tests over both transports; the parameter is true for ENet.
class BuildingRoadTest : public BuildingNetTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool OverEnet() const override { return GetParam(); }
};

TEST_P(BuildingRoadTest, AClientsBlockIsBuiltEverywhereAsSentAndJoinsOnlyItsOwnUndoList) {
  StartWithTwoClients(Mode::Building);
  // The host's ghost is turned to 90 so that a fallback to it would show up as 90 in place of the
  // client's 0. `In` hands back the lambda's result, and the 0 is just a filler.
  host_->In([&] {
    host_->building->BuildGhost->transform().SetEulerAngles({0, 90, 0});
    return 0;
  });
  // A zero rotation from a client is its own ghost's, not a stand-in for the host's.
  Client(0).BuildAtGhost({2, 0.5f, 3}, {0, 0, 0});
  // Fatal, because the lines below index the first block on each peer.
  ASSERT_TRUE(EveryPeerHolds(1));
  for (BuildingPeer* peer : {host_.get(), &Client(0), &Client(1)}) {
    peer->In([&] {
      const MapBlockSave& save = peer->building->mapBlocks[0].second;
      EXPECT_EQ(save.id, 0);
      EXPECT_NEAR(save.position.z, 3, 1e-5f) << peer->world->Name();
      EXPECT_NEAR(save.rotation.y, 0, 1e-3f) << peer->world->Name();
      EXPECT_NE(DestructionManager::FindStructure(*peer->building->mapBlocks[0].first), nullptr) << "registered";
      return 0;
    });
  }
  // The builder's id reaches both clients with the block, but only the client it names takes the
  // block into its undo list.
  EXPECT_EQ(Client(0).building->UndoList.size(), 1u);
  EXPECT_TRUE(Client(1).building->UndoList.empty());
  EXPECT_TRUE(host_->building->UndoList.empty());

  host_->BuildAtGhost({5, 0.5f, 3}, {0, 45, 0});
  ASSERT_TRUE(EveryPeerHolds(2));
  // The host's own block goes into the host's list, which was still empty after the client's
  // build.
  EXPECT_EQ(host_->building->UndoList.size(), 1u);
  EXPECT_NEAR(Client(1).building->mapBlocks[1].second.rotation.y, 45, 1e-3f);
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, ""), 0);
}

TEST_P(BuildingRoadTest, ASavedMapsBlocksBuiltByTheHostReachBothClientsAndABadRowIsSkippedEverywhere) {
  StartWithTwoClients(Mode::Building);
  // The entries hold row, material, position, rotation and scale. Row 99 does not exist, so three
  // of the four can be built, and the valid entries after it show that loading goes on.
  const std::vector<MapBlockSave> saves = {{0, 1, {1, 0.5f, 2}, {0, 90, 0}, Vector3(0)},
                                           {99, 0, {3, 0.5f, 2}, {0, 0, 0}, Vector3(0)},
                                           {2, 3, {5, 1, 2}, {0, 0, 0}, Vector3(0)},
                                           {kCrateRow, 0, {7, 0.4f, 2}, {0, 45, 0}, Vector3(0)}};
  host_->In([&] {
    host_->menu->LoadMapSave(saves);
    return 0;
  });
  ASSERT_TRUE(EveryPeerHolds(3));
  for (BuildingPeer* peer : {&Client(0), &Client(1)}) {
    peer->In([&] {
      const std::vector<std::pair<int, int>> rows = {{0, 1}, {2, 3}, {kCrateRow, 0}};
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const MapBlockSave& save = peer->building->mapBlocks[i].second;
        EXPECT_EQ(save.id, rows[i].first) << peer->world->Name() << " " << i;
        EXPECT_EQ(save.materialId, rows[i].second) << peer->world->Name() << " " << i;
        // The skipped entry leaves a gap at x = 3, so indices 0, 1 and 2 must stand at 1, 5 and 7.
        // For i = 1 the formula gives 1 + 2 * (1 + 1) = 5.
        EXPECT_NEAR(save.position.x, 1 + 2 * (i + (i > 0)), 1e-5f) << peer->world->Name() << " " << i;
      }
      EXPECT_NEAR(peer->building->mapBlocks[2].first->transform().EulerAngles().y, 45, 1e-3f);
      EXPECT_TRUE(peer->building->UndoList.empty()) << "a loaded block is nobody's to undo";
      return 0;
    });
  }
  // One warning over the three peers shows that the bad row was dropped on the host and never sent
  // on.
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "No block with id 99"), 1) << "only the host reads the map";
}

INSTANTIATE_TEST_SUITE_P(Transports, BuildingRoadTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Enet" : "Loopback"; });

// Three blocks are built in a known order: index 0 is the host's at x = 1, index 1 the client's at
// x = 3 and index 2 the client's crate at x = 5. The later steps take them away one after another.
TEST_F(BuildingNetTest, DestroyPaintAndUndoFromEitherSideReachEveryPeer) {
  StartWithTwoClients(Mode::Building);
  host_->BuildAtGhost({1, 0.5f, 1});
  Client(0).BuildAtGhost({3, 0.5f, 1});
  Client(0).In([&] {
    // Selecting a row is local to this client. The next build sends the row's index, so the other
    // peers build a crate too.
    Client(0).menu->Select(&Client(0).menu->blocks.Items[kCrateRow]);
    return 0;
  });
  Client(0).BuildAtGhost({5, 0.4f, 1});
  ASSERT_TRUE(EveryPeerHolds(3));

  // A client paints the host's block; the crate keeps its own look everywhere.
  std::vector<platform::MaterialPtr> crateLooks;
  // Taken before the painting, so the crate can later be compared with its own earlier look on the
  // same peer.
  for (BuildingPeer* peer : {host_.get(), &Client(0), &Client(1)}) crateLooks.push_back(LookOf(*peer, 2));
  Client(1).In([&] {
    BuildMenu& menu = *Client(1).menu;
    menu.SelectMaterial(&menu.materials.Items[5]);
    // The target is set by hand and used within the same call, so no frame runs in between that
    // could aim anew and overwrite it.
    Client(1).building->LookingAt = Client(1).building->mapBlocks[0].first;
    menu.PaintLookingAt();
    Client(1).building->LookingAt = Client(1).building->mapBlocks[2].first;
    menu.PaintLookingAt();
    return 0;
  });
  const platform::MaterialPtr paint = host_->menu->materials.Items[5].material;
  // Waits on the client that did not paint, which shows that the change went by way of the host.
  ASSERT_TRUE(peers_->PumpUntil([&] { return LookOf(Client(0), 0) == paint; }));
  // The crate must stay as it is, and that proves nothing while messages are still on their way,
  // so they are delivered first.
  peers_->Settle();
  int i = 0;
  for (BuildingPeer* peer : {host_.get(), &Client(0), &Client(1)}) {
    EXPECT_EQ(LookOf(*peer, 0), paint) << peer->world->Name();
    EXPECT_EQ(peer->building->mapBlocks[0].second.materialId, 5) << peer->world->Name();
    EXPECT_EQ(LookOf(*peer, 2), crateLooks[static_cast<std::size_t>(i++)]) << peer->world->Name();
  }

  // The host destroys the client's block under its aim.
  host_->In([&] {
    // Removes index 1, the block at x = 3. The host's block and the crate are left, and the crate
    // moves down to index 1.
    host_->building->LookingAt = host_->building->mapBlocks[1].first;
    host_->menu->DestroylookingAt();
    return 0;
  });
  ASSERT_TRUE(EveryPeerHolds(2));

  // The client undoes twice in one frame: its newest block, the crate, goes, and nothing else.
  Client(0).In([&] {
    // The client's other block is already gone, so after the crate it has nothing left to undo.
    // The second call must not reach the host's block, though no answer to the first has come back
    // yet.
    Client(0).menu->Undo();
    Client(0).menu->Undo();
    return 0;
  });
  ASSERT_TRUE(EveryPeerHolds(1));
  // The count of 1 could be a passing state, so late destroy calls get time to arrive before it is
  // checked again.
  peers_->Settle();
  EXPECT_EQ(host_->Blocks(), 1u);
  EXPECT_EQ(Client(1).In([&] { return Client(1).building->mapBlocks[0].second.position.x; }), 1);

  // The host undoes its own block; a client destroys nothing it cannot name.
  host_->In([&] {
    host_->menu->Undo();
    return 0;
  });
  // Undoing its own block leaves the host, and so the clients, with none.
  EXPECT_TRUE(EveryPeerHolds(0));
}

TEST_F(BuildingNetTest, OutsideBuildingModeTheBarricadeAndABlocksNetworkObjectComeFromTheHost) {
  StartWithTwoClients(Mode::Demolition);
  Client(0).BuildAtGhost({2, 0, 2}, {0, 30, 0});
  // Counts only barricades that are registered with the destruction manager, so one that exists
  // but was not registered on a peer fails the test.
  auto barricades = [](BuildingPeer& peer) {
    return peer.In([&] {
      int registered = 0;
      for (DynamicStructure* barricade : peer.world->FindObjectsOfType<DynamicStructure>()) {
        registered += DestructionManager::FindStructure(barricade->gameObject()) != nullptr;
      }
      return registered;
    });
  };
  ASSERT_TRUE(peers_->PumpUntil([&] { return barricades(Client(1)) == 1 && barricades(Client(0)) == 1; }));
  // The host builds the barricade itself, and 1 shows that its own broadcast did not add a second.
  EXPECT_EQ(barricades(*host_), 1);

  // A map's crate: each client drops its own copy and gets the host's spawned one.
  host_->In([&] {
    // Only the host builds here. The clients' copies have to come about through the network.
    BuildMenu& menu = *host_->menu;
    return menu.BuildBlock(menu.blocks.Items[kCrateRow], menu.materials.At(0), {6, 0.4f, 2}, platform::Euler({0, 0, 0}),
                           Vector3(0));
  });
  auto crates = [](BuildingPeer& peer) {
    return peer.In([&] {
      int standing = 0;
      for (platform::NetworkObject* object : peer.world->FindObjectsOfType<platform::NetworkObject>()) {
        // A client's own copy may exist for a while, unspawned or on its way out. The conditions
        // leave it out and count only the crates that came from the host.
        standing += object->gameObject().Name() == "WoodenCrate" && !object->IsBeingDestroyed() && object->IsSpawned();
      }
      return standing;
    });
  };
  ASSERT_TRUE(peers_->PumpUntil([&] { return crates(Client(0)) == 1 && crates(Client(1)) == 1; }));
  // The wait ends the moment the counts fit, so a duplicate that arrives later is only caught by
  // settling and counting again.
  peers_->Settle();
  EXPECT_EQ(crates(Client(0)), 1);
  EXPECT_EQ(crates(*host_), 1);
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, ""), 0);
}

// The game's content with one more template: a block that carries a crate as an entry of its own.
class ContentWithNestedCrate {
 public:
  static constexpr const char* kBlock = "Test/CrateOnPlinth";

  ContentWithNestedCrate() : real_(platform::Content::Root()) {
    namespace fs = std::filesystem;
    // What an interrupted run left behind would make the creation of the links fail.
    fs::remove_all(root_);
    fs::create_directories(root_ / "templates/Test");
    for (const fs::directory_entry& entry : fs::directory_iterator(real_)) {
      if (entry.path().filename() != "templates") fs::create_directory_symlink(entry.path(), root_ / entry.path().filename());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(real_ / "templates")) {
      fs::create_symlink(entry.path(), root_ / "templates" / entry.path().filename());
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the content root is switched.
    std::ofstream(root_ / "templates" / (std::string(kBlock) + ".json"))
        << R"({"name": "CrateOnPlinth", "children": [{"template": "Props/WoodenCrate", "position": [0, 1, 0]}]})";
    platform::Content::SetRoot(root_);
  }
  ~ContentWithNestedCrate() {
    // The real root is put back before the folder is deleted, so the content never points at a
    // tree that is gone.
    platform::Content::SetRoot(real_);
    std::filesystem::remove_all(root_);
  }

 private:
  // Read before the root is switched, as it is both the source of the links and the value to
  // restore.
  std::filesystem::path real_;
  std::filesystem::path root_ = std::filesystem::temp_directory_path() / "rubble_building_nested_content";
};

TEST_F(BuildingNetTest, ACrateNestedInABlockIsSpawnedByTheHostAndBuiltFromItsOwnTemplate) {
  // Made before the peers, so that they are created with the new content root in place.
  ContentWithNestedCrate content;
  StartWithTwoClients(Mode::Demolition);
  for (BuildingPeer* peer : {host_.get(), &Client(0), &Client(1)}) {
    // A copy of the crate's row with only the template changed. It is a copy and not a reference
    // because push_back may move the rows. It is added on all three peers, since only the row's
    // index is sent and it must mean the same block everywhere.
    BuildItem row = peer->menu->blocks.Items[kCrateRow];
    row.prefab.path = ContentWithNestedCrate::kBlock;
    peer->menu->blocks.Items.push_back(row);
  }
  host_->In([&] {
    BuildMenu& menu = *host_->menu;
    return menu.BuildBlock(menu.blocks.Items.back(), menu.materials.At(0), {6, 0, 2}, platform::Euler({0, 0, 0}),
                           Vector3(0));
  });
  // The same count as for a crate that is a block by itself, but here the network object sits on a
  // child of the built block.
  auto crates = [](BuildingPeer& peer) {
    return peer.In([&] {
      int spawned = 0;
      for (platform::NetworkObject* object : peer.world->FindObjectsOfType<platform::NetworkObject>()) {
        spawned += object->gameObject().Name() == "WoodenCrate" && !object->IsBeingDestroyed() && object->IsSpawned();
      }
      return spawned;
    });
  };
  ASSERT_TRUE(peers_->PumpUntil([&] { return crates(Client(0)) == 1 && crates(Client(1)) == 1; }));
  peers_->Settle();
  EXPECT_EQ(crates(Client(1)), 1) << "the host's, in place of the client's own copy";
  platform::GameObject* crate = Client(1).In([&] { return Client(1).world->Find("WoodenCrate"); });
  ASSERT_NE(crate, nullptr);
  // The block stands at y = 0 and its template puts the crate 1 m higher, so the spawned crate has
  // to keep the place it had inside the block.
  EXPECT_NEAR(crate->transform().Position().y, 1, 1e-4f);
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, ""), 0);
}

// A peer that joins gets every standing block, addressed to it alone, and then its teleport.
TEST_F(BuildingNetTest, AJoinerGetsEveryStandingBlockAloneThenItsTeleport) {
  struct Case {
    int built;
    int lost;  // broken by damage before the joiner came
  };
  // The cases are a long replay, an empty one that leaves only the teleport, and one where a block
  // was lost, so two of three are sent.
  for (const Case c : {Case{50, 0}, Case{0, 0}, Case{3, 1}}) {
    SCOPED_TRACE(c.built);
    Reset();
    StartHost(Mode::Building);
    BuildingPeer& first = Join();
    // Spreads the blocks over rows of ten, so that no two share a position: block 37 stands at x =
    // 7, z = 3.
    for (int i = 0; i < c.built; ++i) host_->BuildAtGhost({static_cast<float>(i % 10), 0.5f, static_cast<float>(i / 10)});
    for (int i = 0; i < c.lost; ++i) {
      host_->In([&] {
        // Destroyed through the world and not through the building, as damage would do it, so the
        // host's list is not told and has to drop the entry itself.
        host_->world->Destroy(*host_->building->mapBlocks[static_cast<std::size_t>(i)].first);
        return 0;
      });
    }
    peers_->Settle();
    const std::size_t standing = static_cast<std::size_t>(c.built - c.lost);
    // The first client has had its own build calls by now. Only a rise above this number would
    // mean that it also received the joiner's replay.
    const int firstBefore = first.received->Count(Building::kBuildOnClientCall);
    // The first client's join logged its own teleport line, which must not count for the joiner.
    log_.Clear();

    BuildingPeer& joiner = Join();
    // The teleport is the last call of the replay, so once it is in, the block calls should be
    // too.
    ASSERT_TRUE(peers_->PumpUntil([&] { return joiner.received->Count(NetworkPlayer::kForceTeleportCall) == 1; }));
    peers_->Settle();
    EXPECT_EQ(joiner.Blocks(), standing);
    // For three built and one lost this is two build calls and then the teleport. Comparing whole
    // sequences checks number and order at once.
    std::vector<std::uint32_t> expected(standing, Building::kBuildOnClientCall);
    expected.push_back(NetworkPlayer::kForceTeleportCall);
    std::vector<std::uint32_t> building;
    for (std::uint32_t id : joiner.received->calls) {
      // Other calls may come in between and are left out, so the test does not depend on them.
      if (id == Building::kBuildOnClientCall || id == NetworkPlayer::kForceTeleportCall) building.push_back(id);
    }
    EXPECT_EQ(building, expected);
    EXPECT_EQ(first.received->Count(Building::kBuildOnClientCall), firstBefore) << "the others get nothing";
    EXPECT_EQ(log_.CountOnPeer("host", "teleporting"), 1);
  }
}

TEST_F(BuildingNetTest, RequestsNamingNoRowOrNoFiniteVectorAreRefusedNamingTheSender) {
  StartWithTwoClients(Mode::Building);
  host_->BuildAtGhost({1, 0.5f, 1});
  ASSERT_TRUE(EveryPeerHolds(1));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Bad {
    int item;
    int material;
    Vector3 pos;
  };
  log_.Clear();
  Client(0).In([&] {
    // The first two name no block row, the third no material row, and the fourth has valid rows
    // but a NaN in its position. All four go out in one frame, to show that they leave a single
    // line in the log.
    for (const Bad& bad : {Bad{-1, 0, {0, 0.5f, 4}}, Bad{99, 0, {0, 0.5f, 4}}, Bad{0, 6, {0, 0.5f, 4}},
                           Bad{0, 0, {nan, 0.5f, 4}}}) {
      Client(0).building->BuildOnServerBuildingMode_ServerRpc(bad.item, bad.material, bad.pos, Vector3(0), Vector3(0));
    }
    return 0;
  });
  peers_->Settle();
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, "Refused BuildOnServerBuildingMode from client 1"), 1)
      << "one line for the flood";
  Client(1).In([&] {
    // The block is real and its id and position fit, so the refusal can only come from the
    // material index.
    Client(1).building->PaintOnServer_ServerRpc(0, {1, 0.5f, 1}, 99);
    return 0;
  });
  host_->In([&] {
    // Calls from the host are checked as well. Both clients refuse and log one line each, which
    // makes 2, while the host leaves its handler before the check and logs nothing.
    host_->building->BuildOnClient_ClientRpc(platform::RpcTargets::All(), 0, 1 << 30, Vector3(1), Vector3(0),
                                             Vector3(0), -1);
    host_->menu->PaintOnClients_ClientRpc(0, {1, 0.5f, 1}, -3);
    return 0;
  });
  peers_->Settle();
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, "Refused PaintOnServer from client 2"), 1);
  // The handler gets no sender, so the line names the server's own id, 0.
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, "Refused BuildOnClient from client 0"), 2);
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, "Refused PaintOnClients from client 0"), 2);
  // Everything was settled above, so a block built in spite of the refusal would show in the
  // count.
  EXPECT_TRUE(EveryPeerHolds(1)) << "nothing was built";
  EXPECT_EQ(host_->building->mapBlocks[0].second.materialId, 0) << "nor painted";
}

// The host builds the current map when its build menu starts on the network, then bakes the
// navigation mesh only in Siege or when the match option asks for it.
TEST_F(BuildingNetTest, TheHostBuildsTheCurrentMapOnStartAndBakesOnlyInSiegeOrWithTheOptionOn) {
  struct Case {
    Mode mode;
    int option;  // -1: no match options at all
    bool bakes;
  };
  // The option decides in Building and Demolition, while Siege bakes even with it at 0. The case
  // without options comes first, before this loop has set any.
  for (const Case& c : {Case{Mode::Building, -1, false}, Case{Mode::Building, 0, false}, Case{Mode::Building, 1, true},
                        Case{Mode::Demolition, 0, false}, Case{Mode::Demolition, 1, true}, Case{Mode::Siege, 0, true}}) {
    // The host is put together by hand here because the surface, the option and the map must be in
    // place before the network starts; StartHost would start it too early.
    peers_ = std::make_unique<platform::PeerTestHarness>(false);
    host_ = std::make_unique<BuildingPeer>("host", peers_->HostTransport(), c.mode);
    peers_->Add(*host_->world);
    const std::uint32_t everyLayer = platform::Layers::kAll;
    platform::NavSurface* surface = host_->In([&] {
      auto& navmesh = host_->world->CreateGameObject("Navmesh").AddComponent<platform::NavSurface>();
      // Serves as a marker: a bake narrows the mask to the Default layer, so a mask that still
      // holds every layer shows that none was started.
      navmesh.LayerMask = everyLayer;
      if (c.option >= 0) {
        LobbySetting option;
        // The setting is found by this text, so it has to match the name used for the match
        // option.
        option.SettingName = "AI navmesh generation";
        option.Choice = c.option;
        LobbySettings::settinsGlobal = std::make_shared<LobbySettings::SettingList>(LobbySettings::SettingList{option});
      }
      auto map = std::make_shared<MapSaveFile>("Yard");
      map->blockSaves = {{0, 1, {1, 0.5f, 2}, {0, 0, 0}, Vector3(0)}, {1, 2, {4, 0.5f, 2}, {0, 0, 0}, Vector3(0)}};
      // Has to be set before the network starts, because that is when the menu reads the current
      // map.
      MapCreator::CurrentSaveFile = map;
      EXPECT_TRUE(host_->network->StartHost());
      // Finishes the pending navigation work, so the baked tiles can be read right away without
      // stepping the world.
      host_->world->GetSystem<platform::NavWorld>().Flush();
      return &navmesh;
    });
    const auto name = [&] { return std::string(GamemodeManager::GamemodeName(c.mode)) + " " + std::to_string(c.option); };
    // Both blocks of the map must stand in every case, whether or not a bake follows.
    EXPECT_EQ(host_->Blocks(), 2u) << name();
    EXPECT_EQ(surface->LayerMask != everyLayer, c.bakes) << name();
    if (c.bakes) {
      EXPECT_EQ(surface->LayerMask, platform::Layers::GetMask({"Default"})) << name();
      // A changed mask only shows that the bake was set up. The tiles show that it produced
      // something.
      EXPECT_FALSE(host_->world->GetSystem<platform::NavWorld>().LastBakedTiles().empty()) << name();
    }
    Reset();
  }
}

}  // namespace
