// The scoreboard in the HUD between a host and two clients: who sees kick buttons and the host's
// mark, the order by kills, rebuilds, and a kick from a row.
#include "core/statistics_tab.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/rubble/game_types.h"
#include "core/hud_peer.h"
#include "core/player_statistic.h"
#include "platform/base/log.h"
#include "platform/net/peer_test_harness.h"

namespace {

// One scoreboard row as the player sees it: the texts as shown and the active state of the two
// markers. The defaulted comparison lets a test compare a whole board, order included, in one
// EXPECT_EQ.
struct Row {
  std::string name;
  std::string kills;
  bool kick;
  bool owner;
  bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument lookup and uses it to print a failed board in readable form.
void PrintTo(const Row& r, std::ostream* os) {
  *os << r.name << " " << r.kills << (r.kick ? " kick" : "") << (r.owner ? " owner" : "");
}

class StatisticsTabTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterAllTypesOnce(); }

  void SetUp() override {
    platform::Log::SetEcho(false);
    host_.manager->SetTransport(peers_.HostTransport());
    peers_.Add(*host_.world);
    // The host has to start first, because the clients' transports are made from the host's.
    ASSERT_TRUE(host_.In([&] { return host_.manager->StartHost(); }));
    for (HudPeer* client : {&alice_, &bob_}) {
      client->manager->SetTransport(peers_.ClientTransport(host_.manager->GetTransport()));
      peers_.Add(*client->world);
      ASSERT_TRUE(client->In([&] { return client->manager->StartClient(); }));
    }
    // Only the host's board is read here; Board dereferences the peer's tab, and the clients get
    // theirs from AddHud below.
    ASSERT_TRUE(peers_.PumpUntil([&] { return Board(host_).size() == 3; }));
    peers_.Settle();
    // The clients' game scenes come up once they have joined.
    for (HudPeer* client : {&alice_, &bob_}) client->AddHud();
    ASSERT_TRUE(peers_.PumpUntil([&] { return Board(bob_).size() == 3 && Board(alice_).size() == 3; }));
  }
  void TearDown() override { platform::Log::SetEcho(true); }

  // The instance is local to each peer, so it has to be read inside In to get this peer's tab.
  static StatisticsTab& Tab(HudPeer& peer) {
    return *peer.In([&] { return StatisticsTab::instance.Get().Get(); });
  }
  static std::vector<Row> Board(HudPeer& peer) {
    std::vector<Row> rows;
    for (platform::Transform* child : Tab(peer).playerList->Children()) {
      auto* row = child->gameObject().GetComponent<PlayerStatistic>();
      rows.push_back({row->Name->text, row->Kills->text, row->KickButton->ActiveSelf(), row->OnwerImg->ActiveSelf()});
    }
    return rows;
  }
  // Changes a copy of the record on the host and hands it back through UpdatePlayerData; the
  // boards then follow through the list's change event.
  void SetKills(std::uint64_t id, int kills) {
    host_.Run([&] {
      Networking& session = *Networking::instance.Get();
      PlayerData record = session.GetPlayer(id);
      record.kills = kills;
      session.UpdatePlayerData(record);
    });
  }

  // Declared before the peers, so it is destroyed after them.
  platform::PeerTestHarness peers_{false};
  HudPeer host_{"host", "Host"};
  HudPeer alice_{"alice", "Alice", false};
  HudPeer bob_{"bob", "Bob", false};
  platform::LogCapture log_;
};

TEST_F(StatisticsTabTest, TheHostMayKickEveryoneButItselfAndClientsSeeOnlyTheHostsMark) {
  EXPECT_EQ(Board(host_), (std::vector<Row>{{"Host", "0", false, true}, {"Alice", "0", true, false},
                                            {"Bob", "0", true, false}}));
  EXPECT_EQ(Board(alice_), (std::vector<Row>{{"Host", "0", false, true}, {"Alice", "0", false, false},
                                             {"Bob", "0", false, false}}));
  EXPECT_FALSE(Tab(host_).gameObject().transform().Children().empty());
  EXPECT_FALSE(platform::ChildObject(Tab(host_).transform(), 0)->ActiveSelf());  // hidden until asked for
}

TEST_F(StatisticsTabTest, RowsAreOrderedByKillsAndEqualKillsKeepTheListOrder) {
  // The list order is Host 3, Alice 5, Bob 3. Alice moves to the top, and Host stays above Bob
  // because their tie keeps that order.
  SetKills(0, 3);
  SetKills(1, 5);
  SetKills(2, 3);
  peers_.Settle();
  // Bob's board is checked too, so the new kills must have reached a client and been sorted there.
  for (HudPeer* p : {&host_, &bob_}) {
    std::vector<std::string> order;
    for (const Row& r : Board(*p)) order.push_back(r.name + ":" + r.kills);
    EXPECT_EQ(order, (std::vector<std::string>{"Alice:5", "Host:3", "Bob:3"})) << p->world->Name();
  }
}

TEST_F(StatisticsTabTest, TwoRebuildsInOneFrameLeaveOneRowPerPlayer) {
  // The second rebuild meets rows the first has just made, while the destroyed ones still wait for
  // the end of the frame. Only detaching them keeps the count at three.
  host_.Run([&] {
    Tab(host_).UpdateTab();
    Tab(host_).UpdateTab();
  });
  EXPECT_EQ(Board(host_).size(), 3u);
  // Lets the pending destruction run: it must take the old rows and leave the three new ones.
  host_.world->StepFrames(1);
  EXPECT_EQ(Board(host_).size(), 3u);
}

TEST_F(StatisticsTabTest, ARowsKickButtonKicksItsPlayerWithOneLine) {
  PlayerStatistic* aliceRow = nullptr;
  for (platform::Transform* child : Tab(host_).playerList->Children()) {
    auto* row = child->gameObject().GetComponent<PlayerStatistic>();
    if (row->data.GetName() == "Alice") aliceRow = row;
  }
  ASSERT_NE(aliceRow, nullptr);
  host_.Run([&] { aliceRow->Kick(); });
  peers_.Settle();
  EXPECT_EQ(log_.CountOnPeer("host", " was kicked"), 1);
  EXPECT_EQ(host_.Lines().back(), "Alice was kicked");
  EXPECT_EQ(Board(host_).size(), 2u);
  // A client's row does nothing.
  bob_.Run([&] {
    // Bob tries each row, the host's included, and the host must still count two players.
    for (platform::Transform* child : Tab(bob_).playerList->Children()) {
      child->gameObject().GetComponent<PlayerStatistic>()->Kick();
    }
  });
  peers_.Settle();
  EXPECT_EQ(Board(host_).size(), 2u);
}

}  // namespace
