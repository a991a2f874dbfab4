// The Siege ready gate, title line and loss with a host and two clients stepped side by side, each in
// its own world with the session, the mode controller, the Siege stub and the HUD's Siege texts; and
// once more on the authored PlayerTest scene loaded on every peer.
#include <gtest/gtest.h>

#include <memory>

#include "apps/rubble/game_types.h"
#include "core/chat.h"
#include "core/language_manager.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "frontend/main_menu.h"
#include "modes/gamemode_manager.h"
#include "modes/match_network_manager.h"
#include "modes/siege_manager.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/net/net_components.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/ui/text.h"

namespace {

using platform::World;
using Gamemode = GamemodeManager::Gamemode;

// One peer of the session in a world of its own. The managers' instances and the current mode are
// looked up in whichever world is in scope, so code for a peer has to run inside In.
struct Peer {
  Peer(const std::string& name, std::unique_ptr<platform::Transport> transport, bool withScene)
      : world(std::make_unique<World>(name)) {
    // The scope must be open before the mode is set, or the value would land in another world.
    World::Scope scope(*world);
    GamemodeManager::CurrentGamemode = Gamemode::Siege;
    Networking::RunningSingleplayer = false;
    manager = AddMatchNetworkManager(*world, name, std::move(transport));
    if (withScene) BuildScene();
  }
  // What a game scene brings for the gate: the controller with the Siege stub, and the HUD's texts.
  void BuildScene() {
    world->BeginScene("Gate", 1);
    platform::Content::Instantiate(*world, "Modes/GameMode");
    UiButtons& hud = world->CreateGameObject("Hud").AddComponent<UiButtons>();
    hud.SiegeText = &world->CreateGameObject("SiegeText").AddComponent<platform::Text>();
    hud.SiegeLossScreen = &world->CreateGameObject("LossScreen");
    // The screen starts hidden, so LossShown turns true only through a loss.
    hud.SiegeLossScreen->SetActive(false);
    hud.SiegeLossReason = &world->CreateGameObject("Reason").AddComponent<platform::Text>();
    hud.SiegeLossWave = &world->CreateGameObject("Wave").AddComponent<platform::Text>();
    hud.SiegeRespawnMessage = &world->CreateGameObject("Respawn").AddComponent<platform::Text>();
  }
  // The scope lasts until f has returned. The plain auto return type drops references, so a text
  // read inside comes back as a copy that can be compared outside.
  template <class F>
  auto In(F&& f) {
    World::Scope scope(*world);
    return f();
  }
  // This and Hud open no scope and do not check for null: call them inside In, once the object
  // exists.
  GamemodeManager& Modes() const { return *GamemodeManager::instance.Get(); }
  UiButtons& Hud() const { return *UiButtons::instance.Get(); }
  std::string Title() { return In([&] { return Hud().SiegeText->text; }); }
  bool Started() { return In([] { return SiegeManager::instance.Get()->GameStarted; }); }
  // The controller may not exist yet while a peer is joining or loading, so that counts as not
  // spawned.
  bool Spawned() { return In([&] { return GamemodeManager::instance.Get() && Modes().IsSpawned(); }); }
  int Records() { return In([] { return Networking::instance.Get() ? Networking::instance->PlayersN.Count() : 0; }); }
  void Ready() {
    In([&] { Modes().PlayerReady(); });
  }
  // Each step is checked because tests poll this while a scene may still be loading and the HUD is
  // not there.
  bool LossShown() {
    return In([&] { return UiButtons::instance.Get() && Hud().SiegeLossScreen && Hud().SiegeLossScreen->ActiveSelf(); });
  }

  std::unique_ptr<World> world;
  platform::NetworkManager* manager = nullptr;
};

// Runs a host and the clients that join it through one harness, which steps their worlds together.
// The parameter chooses the transport, and WithScene whether a peer builds the small gate scene.
class SiegeGateTest : public ::testing::TestWithParam<bool> {
 protected:
  // The types and the scene loader have to be in place before the first Peer, whose constructor
  // already instantiates content.
  static void SetUpTestSuite() {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
  }
  void SetUp() override {
    platform::Log::SetEcho(false);
    // The host comes first, because a client's transport is made from the host's.
    host_ = std::make_unique<Peer>("host", peers_.HostTransport(), WithScene());
    peers_.Add(*host_->world);
    ASSERT_TRUE(host_->In([&] { return host_->manager->StartHost(); }));
  }
  void TearDown() override { platform::Log::SetEcho(true); }
  // Called from SetUp and Join rather than a constructor, so a derived fixture's override takes
  // effect.
  virtual bool WithScene() const { return true; }

  // The returned reference stays valid through later joins, since the vector holds pointers and
  // the Peer itself does not move.
  Peer& Join(const std::string& name) {
    clients_.push_back(std::make_unique<Peer>(name, peers_.ClientTransport(host_->manager->GetTransport()), WithScene()));
    Peer& peer = *clients_.back();
    peers_.Add(*peer.world);
    EXPECT_TRUE(peer.In([&] { return peer.manager->StartClient(); }));
    return peer;
  }
  // Two clients joined, their records and the controller's pairing everywhere.
  void JoinTwo() {
    Join("alice");
    Join("bob");
    ASSERT_TRUE(peers_.PumpUntil([&] {
      for (auto* p : All()) {
        // Three records are the host and the two clients. Each peer must also have its controller
        // spawned before reports and titles can pass between them.
        if (p->Records() != 3 || !p->Spawned()) return false;
      }
      return true;
    }));
  }
  // Needs two joined clients, as it indexes both; a third one is not included.
  std::vector<Peer*> All() { return {host_.get(), clients_[0].get(), clients_[1].get()}; }

  // Two of three players report ready, then the third leaves by himself or is kicked. The Siege
  // must start without a further report.
  void LastUnreadyGoes(bool kick) {
    JoinTwo();
    host_->Ready();
    clients_[0]->Ready();
    // Waits for the client's report to reach the host before bob goes, so that his leaving is what
    // opens the gate.
    ASSERT_TRUE(peers_.PumpUntil([&] { return log_.CountOnPeer("host", "a ready") == 1; }));
    // Read while bob is still connected, because the kick needs his id.
    const std::uint64_t bob = clients_[1]->manager->LocalClientId();
    if (kick) {
      host_->In([&] { Networking::KickPlayer(bob); });
    } else {
      clients_[1]->In([] { Networking::instance->StopNet(); });
    }
    // The controller hears of the leaving after the session dropped the record, so the check passes.
    ASSERT_TRUE(peers_.PumpUntil([&] { return host_->Started(); }));
    EXPECT_EQ(host_->Records(), 2);
  }

  // Declared first and so destroyed last: the harness outlives the peers whose worlds were added
  // to it.
  platform::PeerTestHarness peers_{GetParam()};
  std::unique_ptr<Peer> host_;
  std::vector<std::unique_ptr<Peer>> clients_;
  platform::LogCapture log_;
};

// Takes the gate through one, two and three reports out of three. The first brings up the waiting
// title everywhere, and only the third starts the Siege.
TEST_P(SiegeGateTest, TheLastReportStartsTheSiegeAndTheTitleReachesEveryPeer) {
  JoinTwo();
  host_->Ready();
  ASSERT_TRUE(peers_.PumpUntil([&] {
    return clients_[0]->Title() == "WAITING FOR PLAYERS" && clients_[1]->Title() == "WAITING FOR PLAYERS";
  }));
  EXPECT_EQ(host_->Title(), "WAITING FOR PLAYERS");
  clients_[0]->Ready();
  // Gives the second report time to arrive, so the check that nothing has started is not simply
  // too early.
  peers_.Settle();
  EXPECT_FALSE(host_->Started());
  clients_[1]->Ready();
  ASSERT_TRUE(peers_.PumpUntil([&] { return host_->Started(); }));
  EXPECT_EQ(log_.CountOnPeer("host", "ready"), 3);
  // A player that joins after the start does not stop it.
  Peer& late = Join("carol");
  ASSERT_TRUE(peers_.PumpUntil([&] { return late.Records() == 4 && late.Spawned(); }));
  late.Ready();
  peers_.Settle();
  EXPECT_TRUE(host_->Started());
}

// The order is reversed here: both clients report before the host does.
TEST_P(SiegeGateTest, EveryClientReadyBeforeTheHostLetsTheHostsReportStartIt) {
  JoinTwo();
  clients_[0]->Ready();
  clients_[1]->Ready();
  // Both reports must have arrived, or the host's own could not be the last.
  ASSERT_TRUE(peers_.PumpUntil([&] { return log_.CountOnPeer("host", " ready") == 2; }));
  EXPECT_FALSE(host_->Started());
  host_->Ready();
  // Checked without pumping, since the host's report is handled at once in its own world.
  EXPECT_TRUE(host_->Started());
}

TEST_P(SiegeGateTest, TheLastUnreadyPlayerLeavingStartsTheSiege) { LastUnreadyGoes(false); }

TEST_P(SiegeGateTest, TheLastUnreadyPlayerKickedStartsTheSiege) { LastUnreadyGoes(true); }

TEST_P(SiegeGateTest, AReportFromAnIdWithoutARecordChangesNothing) {
  JoinTwo();
  // Messages from the joining must not count in the check below.
  log_.Clear();
  // A connection the list does not hold, as after a refused approval: the all-zero record's id is the host's.
  host_->In([&] {
    platform::ServerRpcParams stranger;
    stranger.SenderClientId = 77;
    std::vector<std::uint8_t> none;
    // Hands the call straight to the host's controller as if sent by client 77, an id that no
    // record carries.
    host_->Modes().ReceiveCall(GamemodeManager::kPlayerReadyCall, none, 77, true);
  });
  peers_.Settle();
  EXPECT_EQ(log_.Count("ready"), 0);
  EXPECT_EQ(host_->Title(), "");
  // The report must not have been credited to another player either.
  host_->In([] {
    for (const PlayerData& record : Networking::instance->GetPlayers()) EXPECT_FALSE(record.Ready) << record.GetName();
  });
}

TEST_P(SiegeGateTest, OutsideSiegeNothingHappens) {
  JoinTwo();
  // The mode is kept per world, so it has to be changed on every peer.
  for (Peer* p : All()) p->In([] { GamemodeManager::CurrentGamemode = Gamemode::Deathmatch; });
  log_.Clear();
  for (Peer* p : All()) p->Ready();
  peers_.Settle();
  EXPECT_EQ(log_.Count("ready"), 0);
  EXPECT_FALSE(host_->Started());
  // The title is refused outside Siege as well, even when the host sets it directly.
  host_->In([] { GamemodeManager::SiegeSetTitle("Waiting for players"); });
  EXPECT_EQ(host_->Title(), "");
}

// The host sends the text untranslated and each peer translates it for itself, so one message can
// appear in two languages.
TEST_P(SiegeGateTest, ClientsTranslateTheHostsTitle) {
  JoinTwo();
  clients_[1]->In([] { LanguageManager::Language = 1; });
  host_->In([] { GamemodeManager::SiegeSetTitle("Protect the supplies"); });
  const std::string russian = clients_[1]->In([] {
    return platform::text::ToUpper(LanguageManager::GetLocalizedString("Protect the supplies"));
  });
  // Without a translation the lookup would give the English text, and the test could not tell a
  // translating client from one that does not.
  ASSERT_NE(russian, "PROTECT THE SUPPLIES");
  ASSERT_TRUE(peers_.PumpUntil([&] { return clients_[1]->Title() == russian; }));
  EXPECT_EQ(clients_[0]->Title(), "PROTECT THE SUPPLIES");
  EXPECT_EQ(host_->Title(), "PROTECT THE SUPPLIES");
}

// The first loss sets the latch, so the second must change neither the reason nor the screen.
TEST_P(SiegeGateTest, TwoLossesShowOneScreenWithTheFirstReasonOnEveryPeer) {
  JoinTwo();
  host_->In([] {
    // The wave counts from 0 while the screen counts from 1, so 2 is shown as "Wave: 3".
    SiegeManager::instance->wave = 2;
    GamemodeManager::SiegeLost("Supplies were destroyed!");
    GamemodeManager::SiegeLost("All players died!");
  });
  ASSERT_TRUE(peers_.PumpUntil([&] { return clients_[0]->LossShown() && clients_[1]->LossShown(); }));
  // Time for a second loss to arrive, had one been sent, before the texts are compared.
  peers_.Settle();
  for (Peer* p : All()) {
    p->In([&] {
      EXPECT_EQ(p->Hud().SiegeLossReason->text, "Supplies were destroyed!") << p->world->Name();
      EXPECT_EQ(p->Hud().SiegeLossWave->text, "Wave: 3");
      EXPECT_FALSE(p->Hud().SiegeRespawnMessage->gameObject().ActiveSelf());
    });
  }
  EXPECT_EQ(log_.Count("2802281396"), 0);  // no call was refused or dropped
}

// Only the host can announce a loss. On a client the call sets that client's GameEnded and reaches
// nobody else.
TEST_P(SiegeGateTest, ALossOnAClientOnlySetsTheLatch) {
  JoinTwo();
  clients_[0]->In([] { GamemodeManager::SiegeLost("Supplies were destroyed!"); });
  peers_.Settle();
  EXPECT_TRUE(clients_[0]->In([] { return GamemodeManager::instance->GameEnded; }));
  for (Peer* p : All()) EXPECT_FALSE(p->LossShown());
  EXPECT_FALSE(host_->In([] { return GamemodeManager::instance->GameEnded; }));
}

TEST_P(SiegeGateTest, TheLastDeathLosesTheSiegeAndAGoneControllerHearsNoMoreLeavings) {
  JoinTwo();
  host_->In([] {
    // Marks every avatar dead in the host's world only; the check that follows finds nobody alive
    // and declares the loss.
    for (const auto& avatar : NetworkPlayer::players.Get()) avatar->Alive = false;
    SiegeManager::instance->CheckAlivePlayers();
  });
  ASSERT_TRUE(peers_.PumpUntil([&] { return clients_[0]->LossShown() && clients_[1]->LossShown(); }));
  EXPECT_EQ(clients_[1]->In([&] { return clients_[1]->Hud().SiegeLossReason->text; }), "All players died!");
  // The controller is gone before a client leaves. If it still listened for leavings, the next one
  // would call into a destroyed object.
  host_->In([&] { host_->world->Destroy(host_->Modes().gameObject()); });
  peers_.Settle(2);
  clients_[0]->In([] { Networking::instance->StopNet(); });
  // The session itself still handles the leaving, and the host's records fall from 3 to 2.
  ASSERT_TRUE(peers_.PumpUntil([&] { return host_->Records() == 2; }));
}

// Each test runs once per transport, with the suffix naming it.
INSTANTIATE_TEST_SUITE_P(Transports, SiegeGateTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "enet" : "loopback"; });

// The authored scene on every peer: each local player reports ready as it comes up.
class SiegeOnPlayerTest : public SiegeGateTest {
 protected:
  // No gate scene is built, because the authored one is loaded through the host.
  bool WithScene() const override { return false; }
};

TEST_P(SiegeOnPlayerTest, ThreePeersPassTheGateAndAScriptedLossShowsOnEveryPeer) {
  Join("alice");
  Join("bob");
  // Waits for records alone, since the controller does not exist before the scene is loaded;
  // JoinTwo would wait for it in vain.
  ASSERT_TRUE(peers_.PumpUntil([&] { return clients_[0]->Records() == 3 && clients_[1]->Records() == 3; }));
  ASSERT_TRUE(host_->In([&] { return host_->manager->LoadScene("PlayerTest"); }));
  ASSERT_TRUE(peers_.PumpUntil([&] {
    // The Siege manager comes with the scene, so its existence is checked before its state.
    return host_->In([] { return SiegeManager::instance.Get() && SiegeManager::instance->GameStarted; });
  }));
  // The test calls Ready nowhere, so all three reports come from the loaded players themselves.
  EXPECT_EQ(log_.CountOnPeer("host", " ready"), 3);
  host_->In([] { GamemodeManager::SiegeLost("All players died!"); });
  ASSERT_TRUE(peers_.PumpUntil([&] {
    for (Peer* p : All()) {
      if (!p->LossShown()) return false;
    }
    return true;
  }));
  for (Peer* p : All()) EXPECT_EQ(p->In([&] { return p->Hud().SiegeLossReason->text; }), "All players died!");
  // Every living player was killed on his own device.
  ASSERT_TRUE(peers_.PumpUntil([&] {
    // Polled per peer, because each death happens in that player's own world and may come after
    // the loss screen.
    for (Peer* p : All()) {
      if (p->In([] { return PlayerController::instance->Alive; })) return false;
    }
    return true;
  }));
}

INSTANTIATE_TEST_SUITE_P(Transports, SiegeOnPlayerTest, ::testing::Values(false),
                         [](const auto&) { return "loopback"; });

}  // namespace
