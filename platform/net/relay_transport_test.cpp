// The relay transport against the real relay on 127.0.0.1: a host and two clients, both channels,
// kicks, a client leaving, a wrong key, the host leaving, and a scripted relay's late and stale client ids.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include <enet/enet.h>

#include "platform/base/base64.h"
#include "platform/base/log.h"
#include "platform/net/relay_transport.h"
#include "services/lobby/lobby_server.h"
#include "services/lobby/manual_clock.h"
#include "services/lobby/test_api.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
using nlohmann::json;

// A value that is not a string, or does not decode, becomes empty bytes, so a bad reply shows up
// when a transport refuses to start on it.
Bytes Decoded(const json& value) {
  return Base64Decode(value.is_string() ? value.get<std::string>() : "").value_or(Bytes{});
}

// Reads the replies to both allocating and joining; the host data is optional because a host's own
// allocation has none. The three other byte fields must be present, as indexing a const json does
// not check for them.
RelayServerData FromAllocation(const json& body) {
  return {body.value("relayAddress", ""), static_cast<std::uint16_t>(body.value("relayPort", 0)),
          Decoded(body["allocationIdBytes"]), Decoded(body["key"]), Decoded(body["connectionData"]),
          body.contains("hostConnectionData") ? Decoded(body["hostConnectionData"]) : Bytes{}};
}

// Runs a real lobby server with one host allocation and its join code ready. Tests create
// transports through Make, and PumpUntil then polls them on the test's own thread and files their
// events in events_, where Of and Count look them up.
class RelayTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    server_ = std::make_unique<services::lobby::LobbyServer>(services::lobby::LoopbackTestConfig(), clock_);
    ASSERT_TRUE(server_->Start());
    api_ = std::make_unique<services::lobby::TestApi>(server_->HttpPort());
    const std::string token = api_->SignIn().token;
    auto allocation = api_->Send("POST", "/v1/relay/allocations", token, json{{"maxConnections", 4}});
    ASSERT_EQ(allocation.status, 201);
    hostData_ = FromAllocation(allocation.body);
    const std::string path = "/v1/relay/allocations/" + allocation.body.value("allocationId", "") + "/joincode";
    joinCode_ = api_->Send("POST", path, token).body.value("joinCode", "");
  }
  void TearDown() override {
    // The transports go before the server stops, so no ENet host of this test outlives the relay
    // it talks to.
    transports_.clear();
    server_->Stop();
    Log::SetEcho(true);
  }

  // Signs in anew on each call, so every client joins as its own player with its own allocation.
  RelayServerData JoinData() {
    auto joined = api_->Send("POST", "/v1/relay/join", api_->SignIn().token, json{{"joinCode", joinCode_}});
    EXPECT_EQ(joined.status, 200);
    return FromAllocation(joined.body);
  }
  RelayTransport& Make(RelayServerData data) {
    // Held by pointer so that the references tests keep stay valid when the vector grows.
    transports_.push_back(std::make_unique<RelayTransport>(std::move(data)));
    return *transports_.back();
  }
  RelayTransport& StartHost() {
    RelayTransport& host = Make(hostData_);
    EXPECT_TRUE(host.StartServer());
    // A client can bind only once its host has, so the host is pumped to that point before a test
    // starts any client.
    EXPECT_TRUE(PumpUntil([&] { return host.Bound(); }));
    return host;
  }
  RelayTransport& StartClient(RelayServerData data) {
    // Returns without waiting for the bind, which lets a test watch a client that is going to be
    // refused.
    RelayTransport& client = Make(std::move(data));
    EXPECT_TRUE(client.StartClient());
    return client;
  }

  // Polls every transport until `done` holds, for at most about three seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    // 1500 rounds with a pause of 2 ms make the three seconds; the condition is tested again
    // before each pause so that success does not wait.
    for (int i = 0; i < 1500 && !done(); ++i) {
      for (auto& t : transports_) {
        // Sends what the test queued since the last round before looking for replies.
        t->Flush();
        TransportEvent e;
        while (t->Poll(e)) events_[t.get()].push_back(std::move(e));
      }
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // Returns copies in order of arrival, so the result stays valid while later pumping adds to
  // events_.
  std::vector<TransportEvent> Of(RelayTransport& t, TransportEvent::Type type) {
    std::vector<TransportEvent> found;
    for (auto& e : events_[&t]) {
      if (e.type == type) found.push_back(e);
    }
    return found;
  }
  std::size_t Count(RelayTransport& t, TransportEvent::Type type) { return Of(t, type).size(); }

  services::lobby::ManualClock clock_;
  std::unique_ptr<services::lobby::LobbyServer> server_;
  std::unique_ptr<services::lobby::TestApi> api_;
  RelayServerData hostData_;
  std::string joinCode_;
  std::vector<std::unique_ptr<RelayTransport>> transports_;
  // Keyed by address, which stays unique because transports live until TearDown. Events pile up
  // over a whole test, so counts are totals and not what the last pump brought.
  std::map<Transport*, std::vector<TransportEvent>> events_;
  LogCapture log_;
};

TEST_F(RelayTransportTest, HostAndTwoClientsExchangeOnBothChannels) {
  RelayTransport& host = StartHost();
  RelayTransport& one = StartClient(JoinData());
  RelayTransport& two = StartClient(JoinData());
  ASSERT_TRUE(PumpUntil([&] {
    return Count(host, TransportEvent::Type::Connected) == 2 && Count(one, TransportEvent::Type::Connected) == 1 &&
           Count(two, TransportEvent::Type::Connected) == 1;
  }));
  EXPECT_EQ(Of(one, TransportEvent::Type::Connected)[0].connection, RelayTransport::kHostConnection);

  for (std::uint8_t i = 0; i < 20; ++i) one.Send(RelayTransport::kHostConnection, NetChannel::Reliable, {i, 1});
  two.Send(RelayTransport::kHostConnection, NetChannel::Unreliable, {42});
  // Twenty reliable packets and one unreliable make 21.
  ASSERT_TRUE(PumpUntil([&] { return Count(host, TransportEvent::Type::Data) == 21; }));
  std::map<ConnectionId, std::vector<TransportEvent>> byConnection;
  for (auto& e : Of(host, TransportEvent::Type::Data)) byConnection[e.connection].push_back(e);
  ASSERT_EQ(byConnection.size(), 2u) << "each relay client is a connection of its own";
  const ConnectionId toOne = Of(host, TransportEvent::Type::Data)[0].connection;
  ConnectionId toTwo = 0;
  for (auto& [connection, events] : byConnection) {
    if (connection != toOne) toTwo = connection;
  }
  for (std::uint8_t i = 0; i < 20; ++i) {
    EXPECT_EQ(byConnection[toOne][i].data, (Bytes{i, 1}));
    EXPECT_EQ(byConnection[toOne][i].channel, NetChannel::Reliable);
  }
  EXPECT_EQ(byConnection[toTwo][0].data, Bytes{42});
  EXPECT_EQ(byConnection[toTwo][0].channel, NetChannel::Unreliable);

  host.Send(toTwo, NetChannel::Reliable, {7, 7});
  host.Send(toTwo, NetChannel::Unreliable, {8});
  ASSERT_TRUE(PumpUntil([&] { return Count(two, TransportEvent::Type::Data) == 2; }));
  EXPECT_EQ(Count(one, TransportEvent::Type::Data), 0u) << "a packet for one client reaches no other";
  auto atTwo = Of(two, TransportEvent::Type::Data);
  // ENet keeps order within a channel but not between channels, so the two packets may arrive
  // either way round and are compared by channel.
  std::map<NetChannel, Bytes> byChannel{{atTwo[0].channel, atTwo[0].data}, {atTwo[1].channel, atTwo[1].data}};
  EXPECT_EQ(byChannel[NetChannel::Reliable], (Bytes{7, 7}));
  EXPECT_EQ(byChannel[NetChannel::Unreliable], Bytes{8});
}

TEST_F(RelayTransportTest, KicksLeavingAndTheHostClosingEndConnections) {
  RelayTransport& host = StartHost();
  RelayTransport& one = StartClient(JoinData());
  RelayTransport& two = StartClient(JoinData());
  RelayTransport& three = StartClient(JoinData());
  ASSERT_TRUE(PumpUntil([&] { return Count(host, TransportEvent::Type::Connected) == 3; }));
  auto connected = Of(host, TransportEvent::Type::Connected);
  // Every client says which one it is, so the host can tell the connections apart.
  one.Send(RelayTransport::kHostConnection, NetChannel::Reliable, {1});
  two.Send(RelayTransport::kHostConnection, NetChannel::Reliable, {2});
  three.Send(RelayTransport::kHostConnection, NetChannel::Reliable, {3});
  ASSERT_TRUE(PumpUntil([&] { return Count(host, TransportEvent::Type::Data) == 3; }));
  // The clients may bind in any order, so the first byte of each payload, not the order of
  // Connected events, tells which connection belongs to whom.
  std::map<std::uint8_t, ConnectionId> who;
  for (auto& e : Of(host, TransportEvent::Type::Data)) who[e.data[0]] = e.connection;

  // The last packet before a kick still arrives ahead of it; the host hears nothing more of it.
  host.Send(who[1], NetChannel::Reliable, {9, 9});
  host.Disconnect(who[1]);
  ASSERT_TRUE(PumpUntil([&] { return Count(one, TransportEvent::Type::Disconnected) == 1; }));
  ASSERT_EQ(Count(one, TransportEvent::Type::Data), 1u);
  EXPECT_EQ(Of(one, TransportEvent::Type::Data)[0].data, (Bytes{9, 9}));

  two.Close();
  // The one Disconnected event must be for the client that left by itself: the kicked one was
  // already taken out of the host's maps, so the relay's notice about it queues nothing.
  ASSERT_TRUE(PumpUntil([&] { return Count(host, TransportEvent::Type::Disconnected) == 1; }));
  EXPECT_EQ(Of(host, TransportEvent::Type::Disconnected)[0].connection, who[2]);
  EXPECT_EQ(Count(two, TransportEvent::Type::Disconnected), 0u) << "its own close is not reported";

  host.Close();
  ASSERT_TRUE(PumpUntil([&] { return Count(three, TransportEvent::Type::Disconnected) == 1; }));
  EXPECT_TRUE(log_.Has("Left the relay: the host left"));
  // Close only starts the end of a connection; polling has to go on for both sides to finish it.
  EXPECT_TRUE(PumpUntil([&] { return host.Idle() && three.Idle(); }));
  EXPECT_EQ(Count(host, TransportEvent::Type::Disconnected), 1u);
}

TEST_F(RelayTransportTest, AWrongKeyIsRefused) {
  RelayTransport& host = StartHost();
  RelayServerData wrong = JoinData();
  // Changes one byte of an otherwise valid key, so nothing but the key can cause the refusal.
  wrong.key[0] ^= 0xff;
  RelayTransport& intruder = StartClient(wrong);
  ASSERT_TRUE(PumpUntil([&] { return Count(intruder, TransportEvent::Type::Disconnected) == 1; }));
  EXPECT_EQ(Count(intruder, TransportEvent::Type::Connected), 0u);
  EXPECT_FALSE(intruder.Bound());
  EXPECT_EQ(log_.Count(LogLevel::Error, "The relay refused this peer: wrong key"), 1);
  EXPECT_EQ(Count(host, TransportEvent::Type::Connected), 0u);

  RelayServerData wrongHost = hostData_;
  wrongHost.key.back() ^= 0x01;
  RelayTransport& impostor = Make(wrongHost);
  ASSERT_TRUE(impostor.StartServer());
  // A host with no clients queues no event when it loses the relay, so going idle is the sign to
  // wait for here.
  ASSERT_TRUE(PumpUntil([&] { return impostor.Idle(); }));
  EXPECT_FALSE(impostor.Bound());
  EXPECT_EQ(log_.Count(LogLevel::Error, "Lost the relay connection: the relay refused the allocation"), 1);
}

TEST_F(RelayTransportTest, UnusableRelayDataIsRefusedAtStart) {
  struct Case {
    std::string what;
    std::function<void(RelayServerData&)> spoil;
    bool host;
  };
  // Each case spoils one field of otherwise good data: an id one byte short of 16, a key one byte
  // over 255, a name where ENet wants a numeric address, and a client that names no host.
  const std::vector<Case> cases = {
      {"short allocation id", [](RelayServerData& d) { d.allocationIdBytes.pop_back(); }, true},
      {"key too long", [](RelayServerData& d) { d.key.assign(256, 1); }, true},
      {"not an address", [](RelayServerData& d) { d.address = "relay.invalid"; }, true},
      {"client without host data", [](RelayServerData& d) { d.hostConnectionData.clear(); }, false},
  };
  for (const Case& c : cases) {
    RelayServerData data = c.host ? hostData_ : JoinData();
    c.spoil(data);
    RelayTransport transport(data);
    EXPECT_FALSE(c.host ? transport.StartServer() : transport.StartClient()) << c.what;
    // A refused start leaves no ENet host behind, and Idle must cope with that.
    EXPECT_TRUE(transport.Idle()) << c.what;
  }
}

// A stand-in relay that sends a host exactly the frames a test scripts, as after packet loss.
class ScriptedRelay {
 public:
  ScriptedRelay() {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    // With port 0 the system picks a free port, which is read back from the socket for the
    // transport to connect to.
    host_ = enet_host_create(&address, 1, 2, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    port_ = bound.port;
  }
  ~ScriptedRelay() { enet_host_destroy(host_); }
  ScriptedRelay(const ScriptedRelay&) = delete;
  ScriptedRelay& operator=(const ScriptedRelay&) = delete;

  std::uint16_t Port() const { return port_; }
  // Serves the connection; true once a bind frame has arrived.
  bool Service() {
    ENetEvent event{};
    while (enet_host_service(host_, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) peer_ = event.peer;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        // The result is remembered, so later calls still return true when no new bind has come in.
        bound_ = bound_ || (event.packet->dataLength > 0 && event.packet->data[0] == 0x01);
        enet_packet_destroy(event.packet);
      }
    }
    return bound_;
  }
  // Needs the peer that Service stores on connecting. The reliable flag is set on both channels,
  // so no scripted frame is lost; the channel number alone tells the transport which channel a
  // frame belongs to.
  void Send(const Bytes& frame, std::uint8_t channel) {
    enet_peer_send(peer_, channel, enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host_);
  }

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  std::uint16_t port_ = 0;
  bool bound_ = false;
};

TEST(RelayTransportHostTest, AClientLivesFromTheFirstFrameNamingItUntilItsEnd) {
  LogCapture log;
  Log::SetEcho(false);
  ScriptedRelay relay;
  // The byte values are filler, since the scripted relay checks none of them, but the lengths must
  // pass the checks in Connect.
  RelayTransport host({"127.0.0.1", relay.Port(), Bytes(16, 1), Bytes(32, 2), Bytes(16, 3), {}});
  ASSERT_TRUE(host.StartServer());
  std::vector<TransportEvent> events;
  // Serves both ends in turn on one thread, so neither can wait for the other in a blocking call.
  auto pump = [&](const std::function<bool()>& done, int rounds = 1000) {
    for (int i = 0; i < rounds && !done(); ++i) {
      relay.Service();
      host.Flush();
      TransportEvent e;
      while (host.Poll(e)) events.push_back(std::move(e));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  };
  ASSERT_TRUE(pump([&] { return relay.Service(); }));
  relay.Send({0x02, 0, 0, 0, 0}, 0);
  ASSERT_TRUE(pump([&] { return host.Bound(); }));

  // Client 5's data overtakes its connect notice on the other channel; client 6 ends and is stale after.
  relay.Send({0x10, 5, 0, 0, 0, 'a'}, 1);
  // Client 5 is already known from its data, so this notice must bring no second Connected event.
  relay.Send({0x20, 5, 0, 0, 0}, 0);
  relay.Send({0x20, 6, 0, 0, 0}, 0);
  relay.Send({0x21, 6, 0, 0, 0}, 0);
  // Client 6 has ended, so both this data and the connect notice after it must vanish without an
  // event or a warning.
  relay.Send({0x10, 6, 0, 0, 0, 'b'}, 0);
  relay.Send({0x20, 6, 0, 0, 0}, 0);
  // A type byte with no client id behind it: the one malformed frame, and the one warning expected
  // below.
  relay.Send({0x10}, 0);
  relay.Send({0x10, 5, 0, 0, 0, 'c'}, 0);
  // The script yields five events: 5 connects, its 'a', 6 connects, 6 disconnects, and 5's 'c'.
  ASSERT_TRUE(pump([&] { return events.size() >= 5; }));
  // The condition cannot hold, so this runs all 50 rounds, at least 100 ms, in which a stray event
  // would show.
  pump([] { return false; }, 50);  // nothing more should come
  ASSERT_EQ(events.size(), 5u);
  using Type = TransportEvent::Type;
  EXPECT_EQ(events[0].type, Type::Connected);
  EXPECT_EQ(events[1].type, Type::Data);
  EXPECT_EQ(events[1].data, Bytes{'a'});
  EXPECT_EQ(events[1].channel, NetChannel::Unreliable);
  EXPECT_EQ(events[2].type, Type::Connected);
  EXPECT_EQ(events[3].type, Type::Disconnected);
  EXPECT_EQ(events[3].connection, events[2].connection);
  EXPECT_EQ(events[4].type, Type::Data);
  EXPECT_EQ(events[4].data, Bytes{'c'});
  EXPECT_EQ(events[4].connection, events[0].connection);
  EXPECT_NE(events[0].connection, events[2].connection);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Dropped a malformed frame from the relay"), 1);
  Log::SetEcho(true);
}

}  // namespace
}  // namespace platform
