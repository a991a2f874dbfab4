// The text chat in the HUD's box: a host and two clients side by side (in memory and over ENet),
// system lines, the lines' timers on a stepped clock, the lobby code and the upward box.
#include "core/chat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apps/rubble/game_types.h"
#include "combat/destroy_timer.h"
#include "core/networking.h"
#include "core/hud_peer.h"
#include "frontend/relay_manager.h"
#include "platform/base/log.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/ui/scroll_rect.h"

namespace {

using platform::World;

using Lines = std::vector<std::string>;

// Each test runs twice: the parameter is false for the in-memory transport and true for ENet.
class ChatNetTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { RegisterAllTypesOnce(); }

  void SetUp() override {
    // Silences the console while `log_` still records lines for the tests to count; TearDown turns
    // the echo back on.
    platform::Log::SetEcho(false);
    host_ = std::make_unique<HudPeer>(GetParam() ? "host-enet" : "host-loopback", "Host");
    ASSERT_NE(host_->chat, nullptr);
    // The transport has to be in place before StartHost, and the clients' transports are later
    // made from this one.
    host_->manager->SetTransport(peers_.HostTransport());
    peers_.Add(*host_->world);
    // Calls that touch peer-local statics, such as `Chat::instance`, go through In so that they
    // act on this peer and not on another in the same process.
    ASSERT_TRUE(host_->In([&] { return host_->manager->StartHost(); }));
    alice_ = Join("alice", "Alice");
    bob_ = Join("bob", "Bob");
    peers_.Settle();
    // The joins above have already written lines to the boxes, so they are emptied and each test
    // counts from zero.
    Clear();
  }
  void TearDown() override { platform::Log::SetEcho(true); }

  // Starts one more client and returns once its chat has spawned, so the caller can send at once.
  // `clients_` owns the peer; the returned pointer stays valid when the vector grows, because the
  // peer itself does not move.
  HudPeer* Join(const std::string& peer, const std::string& name) {
    auto made = std::make_unique<HudPeer>(peer, name);
    made->manager->SetTransport(peers_.ClientTransport(host_->manager->GetTransport()));
    peers_.Add(*made->world);
    EXPECT_TRUE(made->In([&] { return made->manager->StartClient(); }));
    EXPECT_TRUE(peers_.PumpUntil([&] { return made->chat->IsSpawned(); }));
    clients_.push_back(std::move(made));
    return clients_.back().get();
  }
  void Clear() {
    for (HudPeer* p : All()) p->ClearBox();
  }
  // Lists the three peers made in SetUp. A client that a test joins later is not in it.
  std::vector<HudPeer*> All() { return {host_.get(), alice_, bob_}; }

  // Declared before the peers and so destroyed after them: their worlds were handed to the harness
  // by reference.
  platform::PeerTestHarness peers_{GetParam()};
  std::unique_ptr<HudPeer> host_;
  std::vector<std::unique_ptr<HudPeer>> clients_;
  HudPeer* alice_ = nullptr;
  HudPeer* bob_ = nullptr;
  platform::LogCapture log_;
};

TEST_P(ChatNetTest, JoinsAreAnnouncedOnEveryPeer) {
  Join("carol", "Carol");
  peers_.Settle();
  for (HudPeer* p : All()) EXPECT_EQ(p->Lines(), Lines{"Carol Joined"}) << p->world->Name();
}

TEST_P(ChatNetTest, TheHostsLineShowsAtOnceOnTheHostAndOnceOnEveryPeer) {
  host_->Say("hello");
  // Checked before any message is pumped, so the line can only have come from the direct write.
  // The same single line after Settle shows that the host skips its own broadcast.
  EXPECT_EQ(host_->Lines(), Lines{"(Host): hello"});
  EXPECT_EQ(host_->chat->text->GetText(), "");
  peers_.Settle();
  for (HudPeer* p : All()) EXPECT_EQ(p->Lines(), Lines{"(Host): hello"}) << p->world->Name();
}

TEST_P(ChatNetTest, AClientsLineReachesItsOwnBoxOnlyWithTheHostsEcho) {
  alice_->Say("hi there");
  // Nothing has been pumped yet, so the sender's box must still be empty.
  EXPECT_EQ(alice_->Lines(), Lines{});
  EXPECT_EQ(log_.Count("notHost hi there"), 1);
  peers_.Settle();
  EXPECT_EQ(log_.Count("msg hi there"), 1);
  for (HudPeer* p : All()) EXPECT_EQ(p->Lines(), Lines{"(Alice): hi there"}) << p->world->Name();
}

TEST_P(ChatNetTest, AnEmptyTextSendsNothingAndLeavesTheFieldAndTheBoxAlone) {
  for (HudPeer* p : {host_.get(), alice_}) {
    p->In([&] {
      // The HUD's box starts closed and a sent line toggles it, so it is opened first: if the
      // empty text were sent, the chat would close and the check below would fail.
      p->chat->ToggleChat();
      return 0;
    });
    p->Say("");
    EXPECT_TRUE(p->chat->ChatOpened) << p->world->Name();
  }
  peers_.Settle();
  EXPECT_EQ(log_.Count("notHost"), 0);
  for (HudPeer* p : All()) EXPECT_EQ(p->Lines(), Lines{}) << p->world->Name();
}

TEST_P(ChatNetTest, ALineFromAClientWithoutARecordHasAnEmptyName) {
  host_->In([&] {
    // Removes the host's record of a client that is still connected, so the line arrives but the
    // name lookup finds nothing.
    Networking::instance.Get()->RemovePlayer(alice_->manager->LocalClientId());
    return 0;
  });
  alice_->Say("who am I");
  peers_.Settle();
  for (HudPeer* p : All()) EXPECT_EQ(p->Lines(), Lines{"(): who am I"}) << p->world->Name();
}

TEST_P(ChatNetTest, TheHostRefusesALineLongerThanTheField) {
  // A modified client sends what the field would not take.
  alice_->chat->text->characterLimit = 0;
  // One character more than the 100 the host relays, with the field's own limit switched off so
  // that the host's check is the one that decides.
  alice_->Say(std::string(101, 'x'));
  peers_.Settle();
  for (HudPeer* p : All()) EXPECT_EQ(p->Lines(), Lines{}) << p->world->Name();
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "101 characters from Alice"), 1);
  // The longest line the field takes counts characters, not bytes.
  std::string cyrillic;
  // Each of these letters takes two bytes in UTF-8, so the line is 200 bytes but exactly 100
  // characters and has to pass.
  for (int i = 0; i < 100; ++i) cyrillic += "ж";
  alice_->Say(cyrillic);
  peers_.Settle();
  EXPECT_EQ(host_->Lines(), Lines{"(Alice): " + cyrillic});
}

TEST_P(ChatNetTest, SystemLinesGoOutOnlyFromTheHost) {
  struct Case {
    const char* name;
    HudPeer* from;
    const char* text;
    bool singlePlayer;
    std::size_t lines;
  };
  // The boxes are not cleared between cases, so the one case that produces a line has to come
  // last.
  for (const Case& c : {Case{"single-player", host_.get(), "A died", true, 0}, Case{"empty", host_.get(), "", false, 0},
                        Case{"client", alice_, "A died", false, 0}, Case{"host", host_.get(), "A died", false, 1}}) {
    c.from->In([&] {
      Networking::RunningSingleplayer = c.singlePlayer;
      Chat::SendServerChatMessage(c.text);
      // Put back before the peers are pumped, so the flag affects nothing but the call under test.
      Networking::RunningSingleplayer = false;
      return 0;
    });
    peers_.Settle();
    for (HudPeer* p : All()) EXPECT_EQ(p->Lines().size(), c.lines) << c.name << " on " << p->world->Name();
  }
  for (HudPeer* p : All()) EXPECT_EQ(p->Lines(), Lines{"A died"});
}

INSTANTIATE_TEST_SUITE_P(Transports, ChatNetTest, ::testing::Values(false, true),
                         [](const auto& kind) { return kind.param ? "enet" : "loopback"; });

// One host without clients, its HUD's box on a stepped clock.
class ChatBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterAllTypesOnce(); }
  ChatBoxTest() : peer_("box", "Host") {
    peer_.In([&] { return peer_.manager->StartHost(); });
    // Starting the host may already have written lines; clearing them makes index 0 the first line
    // a test writes.
    peer_.ClearBox();
    chat_ = peer_.chat;
  }
  // Children follow the display order: the oldest line is at 0, or the newest when MessagesGoUp is
  // set.
  platform::GameObject& Line(std::size_t i) { return chat_->Content->Children()[i]->gameObject(); }
  bool Shown(std::size_t i) { return Line(i).ActiveSelf(); }
  platform::Color Colour(std::size_t i) { return Line(i).GetComponent<platform::Text>()->color; }
  void Seconds(float s) { peer_.world->StepSeconds(s); }
  void Toggle() {
    peer_.In([&] {
      chat_->ToggleChat();
      return 0;
    });
  }
  void Write(const char* text) {
    peer_.In([&] {
      chat_->WriteToBox(text);
      return 0;
    });
  }

  HudPeer peer_;
  Chat* chat_ = nullptr;
};

TEST_F(ChatBoxTest, TheHudsBoxStartsClosedAndHidesALineAfterFiveSeconds) {
  ASSERT_TRUE(chat_->MessagesDisappear);
  EXPECT_FALSE(chat_->ChatOpened);
  EXPECT_FALSE(chat_->ChatField->gameObject().ActiveSelf());
  EXPECT_FALSE(chat_->SendButton->ActiveSelf());
  EXPECT_FALSE(chat_->Background->ActiveSelf());
  Write("first");
  EXPECT_EQ(Colour(0), chat_->HiddenColor);
  Seconds(4.9f);
  EXPECT_TRUE(Shown(0));
  // The two steps bracket the five seconds: the line still shows at 4.9 s and is gone at 5.1 s.
  Seconds(0.2f);
  EXPECT_FALSE(Shown(0));
}

TEST_F(ChatBoxTest, OpeningShowsEveryLineBrightAndKeepsThemUntilItCloses) {
  Write("old");
  Seconds(5.5f);
  ASSERT_FALSE(Shown(0));
  Write("new");
  // "old" was written at 0 s and "new" at 5.5 s, so the chat opens at 10.3 s, when "new" has 0.2 s
  // left.
  Seconds(4.8f);
  Toggle();
  EXPECT_TRUE(chat_->ChatOpened);
  EXPECT_TRUE(chat_->ChatField->IsFocused());
  EXPECT_TRUE(chat_->SendButton->ActiveSelf());
  EXPECT_TRUE(chat_->Background->ActiveSelf());
  EXPECT_TRUE(chat_->content->raycastTarget);
  for (std::size_t i : {0u, 1u}) {
    EXPECT_TRUE(Shown(i));
    EXPECT_EQ(Colour(i), chat_->ActiveColor);
  }
  Seconds(0.4f);  // "new" is past its time, but the chat is open
  EXPECT_TRUE(Shown(1));
  Toggle();
  EXPECT_FALSE(chat_->content->raycastTarget);
  EXPECT_EQ(Colour(0), chat_->HiddenColor);
  Seconds(0.02f);
  // It is now 10.72 s. The time of "new" ran out at 10.5 s while the chat was open, so closing
  // hides it almost at once.
  EXPECT_FALSE(Shown(1));
  // The one that hid before the opening counts again from when it hid; the time open counts too.
  Seconds(4.4f);
  // "old" still shows at about 15.1 s and is gone at about 15.4 s, which brackets 15.3 s, five
  // seconds after the opening brought it back.
  EXPECT_TRUE(Shown(0));
  Seconds(0.3f);
  EXPECT_FALSE(Shown(0));
}

TEST_F(ChatBoxTest, SendingALineClosesTheChat) {
  // The box starts closed, so this opens it; sending then toggles it shut.
  Toggle();
  peer_.Say("bye");
  EXPECT_FALSE(chat_->ChatOpened);
  EXPECT_EQ(peer_.Lines(), Lines{"(Host): bye"});
}

TEST_F(ChatBoxTest, AnUpwardBoxPutsTheNewestLineFirstAndScrollsToTheTop) {
  chat_->MessagesGoUp = true;
  // Without disappearing lines no timer is attached, which the null check below confirms.
  chat_->MessagesDisappear = false;
  for (int i = 0; i < 20; ++i) Write(("line " + std::to_string(i)).c_str());
  // Each new line goes in front of the others, so the last of the twenty, number 19, is at index
  // 0.
  EXPECT_EQ(peer_.Lines().front(), "line 19");
  EXPECT_NEAR(Line(0).transform().LocalEulerAngles().z, 180, 0.01f);
  EXPECT_EQ(Line(0).GetComponent<DestroyTimer>(), nullptr);
  auto* view = chat_->Content->gameObject().GetComponentInParent<platform::ScrollRect>();
  EXPECT_FLOAT_EQ(view->NormalizedPosition().y, 1);
}

TEST(ChatLobbyCode, OnlyThePrivateLobbysOwnerSeesTheCode) {
  RegisterAllTypesOnce();
  // Tries the four combinations of owner and private; the code may appear just when both are true.
  for (const bool owner : {false, true}) {
    for (const bool isPrivate : {false, true}) {
      HudPeer peer("lobby", "Host");
      const std::size_t lines = peer.In([&] {
        auto& relay = peer.world->CreateGameObject("RelayManager").AddComponent<RelayManager>();
        RelayManager::InLobby = true;
        RelayManager::IsLobbyOwner = owner;
        relay.LobbyIn.isPrivate = isPrivate;
        relay.LobbyIn.lobbyCode = "QX7KP2";
        // Starting the host spawns the chat, which reads the lobby's state at that moment, so the
        // relay fields have to be filled in before this call.
        peer.manager->StartHost();
        // These flags are reached through the class, so they are reset before the next
        // combination.
        RelayManager::InLobby = false;
        RelayManager::IsLobbyOwner = false;
        const Lines box = peer.Lines();
        return std::count(box.begin(), box.end(), "Lobby code: QX7KP2");
      });
      EXPECT_EQ(lines, owner && isPrivate ? 1 : 0) << owner << isPrivate;
    }
  }
}

}  // namespace
