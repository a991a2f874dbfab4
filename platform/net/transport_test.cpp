/*
 * Runs one connection scenario over both loopback and ENet, so the two transports have to behave
 * alike. The fixture owns one server and two clients, pumps them on the calling thread and files
 * what each one reports under its pointer. The test then waits on event counts and inspects the
 * recorded order. A separate loopback test covers a missing server and an address that is already
 * taken.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <map>
#include <string>
#include <thread>

#include "platform/net/enet_transport.h"
#include "platform/net/loopback_transport.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One network for the whole process, because the loopback server and client factories capture
// nothing and must still meet at the same "host" address.
LoopbackNetwork& SharedNetwork() {
  static LoopbackNetwork network;
  return network;
}

// Makes a server and, once it listens, clients for it, over one kind of transport.
struct TransportKind {
  std::string name;
  std::function<std::unique_ptr<Transport>()> server;
  std::function<std::unique_ptr<Transport>(Transport& server)> client;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages.
void PrintTo(const TransportKind& kind, std::ostream* out) { *out << kind.name; }

class TransportTest : public ::testing::TestWithParam<TransportKind> {
 protected:
  // Polls every transport until `done` holds, for at most about two seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    // 400 rounds of 5 ms give the two seconds. Loopback never sleeps, so there the limit is a
    // number of rounds, not a time.
    for (int i = 0; i < 400 && !done(); ++i) {
      for (auto* t : {server_.get(), client_.get(), second_.get()}) {
        if (!t) continue;
        // Flushing comes before polling, so packets queued by the test or in an earlier round go
        // out while the pump waits.
        t->Flush();
        TransportEvent e;
        while (t->Poll(e)) events_[t].push_back(std::move(e));
      }
      if (!done() && GetParam().name == "enet") std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  std::size_t Count(Transport* t, TransportEvent::Type type) {
    std::size_t n = 0;
    for (auto& e : events_[t]) n += e.type == type;
    return n;
  }

  std::unique_ptr<Transport> server_;
  std::unique_ptr<Transport> client_;
  std::unique_ptr<Transport> second_;
  std::map<Transport*, std::vector<TransportEvent>> events_;
};

TEST_P(TransportTest, ConnectSendInOrderAndDisconnect) {
  server_ = GetParam().server();
  ASSERT_TRUE(server_->StartServer());
  client_ = GetParam().client(*server_);
  second_ = GetParam().client(*server_);
  ASSERT_TRUE(client_->StartClient());
  ASSERT_TRUE(second_->StartClient());
  ASSERT_TRUE(PumpUntil([&] {
    return Count(server_.get(), TransportEvent::Type::Connected) == 2 &&
           Count(client_.get(), TransportEvent::Type::Connected) == 1 &&
           Count(second_.get(), TransportEvent::Type::Connected) == 1;
  }));
  // Connection ids are taken from each side's own events: this one for sending from the client,
  // fromClient below for sending from the server.
  const ConnectionId toServer = events_[client_.get()][0].connection;
  for (std::uint8_t i = 0; i < 50; ++i) client_->Send(toServer, NetChannel::Reliable, Bytes{i, 7});
  client_->Send(toServer, NetChannel::Unreliable, Bytes{99});
  // 50 reliable packets plus one unreliable. Only the reliable ones are checked for order, as the
  // channels are separate.
  ASSERT_TRUE(PumpUntil([&] { return Count(server_.get(), TransportEvent::Type::Data) == 51; }));
  std::uint8_t expected = 0;
  ConnectionId fromClient = 0;
  for (auto& e : events_[server_.get()]) {
    if (e.type != TransportEvent::Type::Data || e.channel != NetChannel::Reliable) continue;
    fromClient = e.connection;
    ASSERT_EQ(e.data, (Bytes{expected, 7}));
    ++expected;
  }
  EXPECT_EQ(expected, 50);

  // The server's last packet still arrives before the disconnect it was sent ahead of.
  server_->Send(fromClient, NetChannel::Reliable, Bytes{1, 2, 3});
  server_->Disconnect(fromClient);
  ASSERT_TRUE(PumpUntil([&] { return Count(client_.get(), TransportEvent::Type::Disconnected) == 1; }));
  const auto& seen = events_[client_.get()];
  // Connected, Data and Disconnected make three, so the data packet must sit second from the end.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[seen.size() - 2].data, (Bytes{1, 2, 3}));
  EXPECT_EQ(Count(server_.get(), TransportEvent::Type::Disconnected), 0u);
  EXPECT_EQ(Count(second_.get(), TransportEvent::Type::Disconnected), 0u);

  server_->Close();
  ASSERT_TRUE(PumpUntil([&] { return Count(second_.get(), TransportEvent::Type::Disconnected) == 1; }));
  // Pumping goes on after Close because the server may still have something to send or hand over.
  EXPECT_TRUE(PumpUntil([&] { return server_->Idle(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TransportTest,
    ::testing::Values(
        TransportKind{"loopback", [] { return std::make_unique<LoopbackTransport>(SharedNetwork(), "host"); },
                      [](Transport&) { return std::make_unique<LoopbackTransport>(SharedNetwork(), "host"); }},
        TransportKind{"enet", [] { return std::make_unique<EnetTransport>("127.0.0.1", 0); },
                      [](Transport& server) {
                        // Port 0 lets the system pick a free port, so the server must have started
                        // before this factory asks for it.
                        return std::make_unique<EnetTransport>("127.0.0.1",
                                                               static_cast<EnetTransport&>(server).Port());
                      }}),
    [](const auto& kind) { return kind.param.name; });

// A local network keeps "host" here apart from the one in SharedNetwork. The client's failure can
// be polled straight after StartClient, without a Flush.
TEST(LoopbackTransportTest, NoServerAtTheAddressReadsAsADisconnect) {
  LoopbackNetwork network;
  LoopbackTransport client(network, "nobody");
  ASSERT_TRUE(client.StartClient());
  TransportEvent e;
  ASSERT_TRUE(client.Poll(e));
  EXPECT_EQ(e.type, TransportEvent::Type::Disconnected);
  LoopbackTransport first(network, "host");
  LoopbackTransport second(network, "host");
  EXPECT_TRUE(first.StartServer());
  EXPECT_FALSE(second.StartServer());
}

}  // namespace
}  // namespace platform
