// The relay on loopback: binding with allocation and key, forwarding between a host and its
// clients with channel and reliability kept, notices to the host, and the host leaving.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/base/base64.h"
#include "platform/base/log.h"
#include "services/lobby/lobby_server.h"
#include "services/lobby/manual_clock.h"
#include "services/lobby/test_api.h"
#include "services/lobby/test_relay_peer.h"

namespace services::lobby {
namespace {

using nlohmann::json;
using platform::RelayBind;
using platform::RelayDisconnect;
using platform::RelayFrames;
using platform::RelayFrameType;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Undecodable text becomes empty bytes, so the failure shows up in the bind that uses them.
Bytes Decoded(const json& value) { return platform::Base64Decode(value.get<std::string>()).value_or(Bytes{}); }

// The reason of a BindRefused frame; none for any other frame.
std::optional<std::string> Refusal(const Bytes& frame) {
  auto read = RelayFrames::ReadForClient(frame);
  if (!read || read->type != RelayFrameType::BindRefused) return std::nullopt;
  return std::string(read->payload.begin(), read->payload.end());
}

// Gives each test its own running server, an API client and a host allocation with its join code.
// Tests get client credentials over HTTP and then talk to the relay over UDP, with the server
// handling both.
class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    server = std::make_unique<LobbyServer>(LoopbackTestConfig(), clock);
    // A fatal failure in SetUp keeps the test body from running.
    ASSERT_TRUE(server->Start());
    api = std::make_unique<TestApi>(server->HttpPort());
    CreateHostAllocation();
  }

  void TearDown() override {
    server->Stop();
    platform::Log::SetEcho(true);
  }

  void CreateHostAllocation() {
    SignedIn host = api->SignIn();
    auto allocation = api->Send("POST", "/v1/relay/allocations", host.token, json{{"maxConnections", 4}});
    ASSERT_EQ(allocation.status, 201);
    // A host binds with its id and key alone; the host connection data stays empty.
    hostBind = {Decoded(allocation.body["allocationIdBytes"]), Decoded(allocation.body["key"]), {}};
    std::string path = "/v1/relay/allocations/" + allocation.body["allocationId"].get<std::string>() + "/joincode";
    joinCode = api->Send("POST", path, host.token).body["joinCode"];
  }

  // Signs in anew on each call and returns the credentials of that join, so two clients do not
  // share a bind. It uses EXPECT because gtest's ASSERT macros need a function returning void.
  RelayBind JoinAllocation() {
    SignedIn client = api->SignIn();
    auto joined = api->Send("POST", "/v1/relay/join", client.token, json{{"joinCode", joinCode}});
    EXPECT_EQ(joined.status, 200);
    return {Decoded(joined.body["allocationIdBytes"]), Decoded(joined.body["key"]),
            Decoded(joined.body["hostConnectionData"])};
  }

  // Binds a client and takes the host's connect notice for it.
  std::uint32_t BindClient(TestRelayPeer& host, TestRelayPeer& client) {
    // The notice must be the host's next event, so call this when the host has nothing else
    // waiting. Taking it here lets a test read forwarded data straight afterwards. A failed bind
    // is reported and gives 0.
    auto id = client.Bind(server->RelayPort(), JoinAllocation());
    EXPECT_TRUE(id);
    auto notice = RelayFrames::ReadForHost(host.Next().data);
    EXPECT_TRUE(notice && notice->type == RelayFrameType::ClientConnected && notice->clientId == id.value_or(0));
    return id.value_or(0);
  }

  static void ExpectNotice(TestRelayPeer& host, RelayFrameType type, std::uint32_t clientId) {
    RelayEvent event = host.Next();
    auto notice = RelayFrames::ReadForHost(event.data);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->type, type);
    EXPECT_EQ(notice->clientId, clientId);
  }

  static void ExpectDisconnected(TestRelayPeer& peer, RelayDisconnect reason) {
    // Packets that arrived before the disconnect, such as an unread refusal, are skipped; running
    // out of events ends the loop too and fails the check below.
    RelayEvent event = peer.Next();
    while (event.kind == RelayEvent::Kind::Packet) event = peer.Next();
    EXPECT_EQ(event.kind, RelayEvent::Kind::Disconnected);
    EXPECT_EQ(event.disconnectData, static_cast<std::uint32_t>(reason));
  }

  // The bind deadline is measured on this clock, which tests move with Advance. It is declared
  // before the server so that it is destroyed after it.
  ManualClock clock;
  std::unique_ptr<LobbyServer> server;
  std::unique_ptr<TestApi> api;
  RelayBind hostBind;
  std::string joinCode;
};

TEST_F(RelayTest, HostAndTwoClientsExchangePacketsBothWays) {
  TestRelayPeer host, one, two;
  ASSERT_EQ(host.Bind(server->RelayPort(), hostBind), 0u);
  std::uint32_t idOne = BindClient(host, one);
  std::uint32_t idTwo = BindClient(host, two);
  EXPECT_NE(idOne, idTwo);

  struct Case {
    std::uint8_t channel;
    bool reliable;
  };
  // Mixes channels and delivery modes, so a relay that forwarded everything on one channel or
  // always reliably would fail.
  for (Case c : {Case{1, true}, Case{2, false}, Case{3, true}}) {
    one.Send(RelayFrames::ClientData(Text("from one")), c.channel, c.reliable);
    RelayEvent atHost = host.Next();
    auto frame = RelayFrames::ReadForHost(atHost.data);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, RelayFrameType::Data);
    EXPECT_EQ(frame->clientId, idOne);
    EXPECT_EQ(Bytes(frame->payload.begin(), frame->payload.end()), Text("from one"));
    EXPECT_EQ(atHost.channel, c.channel);
    EXPECT_EQ(atHost.reliable, c.reliable);

    // The host addresses client two by id, and the client receives the payload with the id
    // removed.
    host.Send(RelayFrames::HostData(idTwo, Text("to two")), c.channel, c.reliable);
    RelayEvent atTwo = two.Next();
    EXPECT_EQ(atTwo.data, RelayFrames::ClientData(Text("to two")));
    EXPECT_EQ(atTwo.channel, c.channel);
    EXPECT_EQ(atTwo.reliable, c.reliable);
  }
  // This client has only sent so far, so anything it receives was meant for the other one.
  EXPECT_EQ(one.Next(100).kind, RelayEvent::Kind::Nothing) << "a packet for one client reaches no other";

  one.Leave();
  ExpectNotice(host, RelayFrameType::ClientDisconnected, idOne);
  // One client leaves by itself and the other is kicked, to show that the host gets a different
  // notice for each. A second notice for the first client would fail the last check.
  host.Send(RelayFrames::Kick(idTwo), 0, true);
  ExpectDisconnected(two, RelayDisconnect::Kicked);
  ExpectNotice(host, RelayFrameType::ClientKicked, idTwo);
}

TEST_F(RelayTest, BindsWithoutTheRightCredentialsAreRefused) {
  TestRelayPeer host;
  // The host has to be connected for the repeated host bind to be refused and for the rightful
  // client to bind at the end.
  ASSERT_EQ(host.Bind(server->RelayPort(), hostBind), 0u);
  RelayBind client = JoinAllocation();

  RelayBind wrongKey = client;
  // Flipping all bits of one byte is sure to change the key while keeping its length, so the frame
  // still parses and the refusal comes from the credential check.
  wrongKey.key[0] ^= 0xff;
  RelayBind wrongHost = client;
  wrongHost.hostConnectionData[0] ^= 0xff;
  RelayBind unknown = client;
  unknown.allocationId[15] ^= 0xff;
  struct Case {
    std::string what;
    Bytes frame;
    std::string message;
  };
  std::vector<Case> cases = {
      {"wrong key", RelayFrames::Bind(wrongKey), "wrong key"},
      {"wrong host", RelayFrames::Bind(wrongHost), "host connection data does not match the joined allocation"},
      {"unknown allocation", RelayFrames::Bind(unknown), "unknown allocation"},
      {"host bound twice", RelayFrames::Bind(hostBind), "allocation is already bound"},
      {"no bind first", RelayFrames::ClientData(Text("hi")), "the first message must be a bind"},
  };
  // Each attempt has its own connection, because a refusal ends it. The peer must see both the
  // text and the disconnect reason, in that order.
  for (const auto& c : cases) {
    TestRelayPeer peer;
    ASSERT_TRUE(peer.Connect(server->RelayPort())) << c.what;
    peer.Send(c.frame, 0, true);
    RelayEvent answer = peer.Next();
    EXPECT_EQ(Refusal(answer.data), c.message) << c.what;
    ExpectDisconnected(peer, RelayDisconnect::Refused);
  }

  TestRelayPeer rightful;
  // Needs the host still attached, so it also shows that the refused second host bind did not
  // release the first one's allocation.
  EXPECT_TRUE(rightful.Bind(server->RelayPort(), client)) << "refused attempts do not use the allocation up";
}

TEST_F(RelayTest, AClientRefusedBeforeItsHostBindsBindsOnceTheHostHas) {
  RelayBind joined = JoinAllocation();
  TestRelayPeer early;
  ASSERT_TRUE(early.Connect(server->RelayPort()));
  // The credentials are valid, so the service accepts the bind and the relay then refuses it for
  // want of a host. That path has to release the allocation again.
  early.Send(RelayFrames::Bind(joined), 0, true);
  EXPECT_EQ(Refusal(early.Next().data), "the host is not connected to the relay");
  ExpectDisconnected(early, RelayDisconnect::Refused);

  TestRelayPeer host, again;
  ASSERT_EQ(host.Bind(server->RelayPort(), hostBind), 0u);
  // The same credentials are used again on a new connection, since the refused one was closed.
  EXPECT_TRUE(again.Bind(server->RelayPort(), joined)) << "the refusal left the allocation usable";
}

TEST_F(RelayTest, PeersThatDoNotBindAreCappedPerAddressAndDroppedSoon) {
  const LobbyLimits limits = LoopbackTestConfig().limits;
  std::vector<std::unique_ptr<TestRelayPeer>> waiting;
  // Fills the address exactly to its cap. The clock stands still meanwhile, so these peers share
  // one deadline.
  for (int i = 0; i < limits.maxUnboundRelayPeersPerAddress; ++i) {
    waiting.push_back(std::make_unique<TestRelayPeer>(kHostileAddress));
    ASSERT_TRUE(waiting.back()->Connect(server->RelayPort()));
  }
  TestRelayPeer over(kHostileAddress);
  // The result is not checked: ENet completes the handshake before the relay can turn the peer
  // away, so what counts is the disconnect reason.
  over.Connect(server->RelayPort());
  ExpectDisconnected(over, RelayDisconnect::Busy);
  TestRelayPeer host;
  // Relies on the cap for all addresses being higher than the one per address, since every waiting
  // peer counts towards both.
  EXPECT_EQ(host.Bind(server->RelayPort(), hostBind), 0u) << "another address still binds";

  // One millisecond short of the deadline nobody is dropped; the next millisecond reaches it
  // exactly, which is enough.
  clock.Advance(limits.relayBindTimeout - Millis(1));
  EXPECT_EQ(waiting.front()->Next(100).kind, RelayEvent::Kind::Nothing);
  clock.Advance(Millis(1));
  for (auto& peer : waiting) ExpectDisconnected(*peer, RelayDisconnect::BindTimeout);
  // Dropping the slow peers also removed them from the count, so the address may connect again.
  TestRelayPeer next(kHostileAddress);
  EXPECT_TRUE(next.Connect(server->RelayPort()));
  EXPECT_EQ(next.Next(100).kind, RelayEvent::Kind::Nothing) << "the address has room again";
}

TEST_F(RelayTest, AHostAndClientBindAndTalkWhileOneAddressMakesTwoThousandConnects) {
  std::atomic<bool> done{false};
  // Floods from its own thread, so that connects keep arriving while the main thread binds and
  // exchanges packets. The ENet host is created, serviced and destroyed here, since ENet hosts are
  // not made for use from several threads.
  std::thread flood([&] {
    ENetAddress local{};
    enet_address_set_host_ip(&local, kHostileAddress);
    ENetHost* hostile = enet_host_create(&local, 2000, 1, 0, 0);
    ENetAddress relay{};
    enet_address_set_host_ip(&relay, "127.0.0.1");
    relay.port = static_cast<enet_uint16>(server->RelayPort());
    // These connects only queue requests; they go out when the loop below services the host. There
    // are more of them than the relay has peer slots, and none ever binds.
    for (int i = 0; i < 2000; ++i) enet_host_connect(hostile, &relay, 1, 0);
    ENetEvent event;
    // The limit ends the thread even if the flag is not set in time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!done && std::chrono::steady_clock::now() < deadline) enet_host_service(hostile, &event, 1);
    enet_host_destroy(hostile);
  });
  // Gives the flood a head start, so that the host has to get in while the relay is already under
  // load.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  TestRelayPeer host, client;
  ASSERT_EQ(host.Bind(server->RelayPort(), hostBind), 0u);
  std::uint32_t id = BindClient(host, client);
  client.Send(RelayFrames::ClientData(Text("up")), 1, true);
  auto up = RelayFrames::ReadForHost(host.Next().data);
  EXPECT_TRUE(up && up->clientId == id);
  host.Send(RelayFrames::HostData(id, Text("down")), 1, true);
  EXPECT_EQ(client.Next().data, RelayFrames::ClientData(Text("down")));
  done = true;
  flood.join();
}

TEST_F(RelayTest, APacketOverTheCapIsDroppedAndItsSenderStaysConnected) {
  TestRelayPeer host, client;
  ASSERT_EQ(host.Bind(server->RelayPort(), hostBind), 0u);
  std::uint32_t id = BindClient(host, client);
  // The payload alone is as large as the cap, so the frame's type byte puts it one byte over.
  client.Send(RelayFrames::ClientData(Bytes(1 << 20, 0x42)), 1, true);
  // Goes on the same channel, also reliably, so ENet delivers it after the large packet. Its
  // arrival shows that the relay got past that one.
  client.Send(RelayFrames::ClientData(Text("after")), 1, true);

  // Both ends are serviced, so that the large packet's fragments keep flowing.
  RelayEvent atHost;
  for (int waited = 0; waited < 400 && atHost.kind == RelayEvent::Kind::Nothing; ++waited) {
    // A relay that answered the large packet by disconnecting would be caught here, while the test
    // waits.
    EXPECT_NE(client.Next(5).kind, RelayEvent::Kind::Disconnected);
    atHost = host.Next(5);
  }
  auto frame = RelayFrames::ReadForHost(atHost.data);
  ASSERT_TRUE(frame) << "the packet after the large one arrives";
  EXPECT_EQ(frame->clientId, id);
  EXPECT_EQ(Bytes(frame->payload.begin(), frame->payload.end()), Text("after"));
  // Exactly one: the small packet went through without being counted.
  EXPECT_EQ(server->Relay().OversizePacketsDropped(), 1u);
}

TEST_F(RelayTest, TheHostLeavingDisconnectsItsClients) {
  TestRelayPeer host, one, two;
  ASSERT_EQ(host.Bind(server->RelayPort(), hostBind), 0u);
  BindClient(host, one);
  BindClient(host, two);
  host.Leave();
  ExpectDisconnected(one, RelayDisconnect::HostLeft);
  ExpectDisconnected(two, RelayDisconnect::HostLeft);

  TestRelayPeer again;
  ASSERT_TRUE(again.Connect(server->RelayPort()));
  // Repeats the bind that worked before. A host's allocation is gone after release, unlike a
  // refused client's, which can be bound again.
  again.Send(RelayFrames::Bind(hostBind), 0, true);
  EXPECT_EQ(Refusal(again.Next().data), "unknown allocation")
      << "a host's allocation ends with its connection";
}

TEST_F(RelayTest, BoundAllocationsOutliveTheBindDeadlineAndSlowBindersAreDropped) {
  TestRelayPeer host, client, idle;
  ASSERT_EQ(host.Bind(server->RelayPort(), hostBind), 0u);
  std::uint32_t id = BindClient(host, client);
  // Connects but sends no bind, so it stays Unbound beside two bound peers.
  ASSERT_TRUE(idle.Connect(server->RelayPort()));
  // The relay counts the connection once our acknowledgement reaches it.
  EXPECT_EQ(idle.Next(100).kind, RelayEvent::Kind::Nothing);
  // The relay must have recorded the idle peer before this jump. Otherwise its time would be
  // counted from after it, and it would not be overdue. The host and client are just as old, but
  // they are no longer Unbound, so the deadline does not apply to them.
  clock.Advance(std::chrono::seconds(61));
  ExpectDisconnected(idle, RelayDisconnect::BindTimeout);

  // Traffic still flows from client to host, so both connections and the link between them
  // outlived the jump.
  client.Send(RelayFrames::ClientData(Text("still here")), 1, true);
  auto frame = RelayFrames::ReadForHost(host.Next().data);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->clientId, id);
}

}  // namespace
}  // namespace services::lobby
