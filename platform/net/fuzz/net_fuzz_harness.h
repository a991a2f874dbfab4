// A host and a client, each fed raw packets as if from the other side, for fuzzing the decoders
// and everything behind them. The host's sender is an approved client that owns an object; the
// client's sender is its approved host.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/net/loopback_network.h"
#include "platform/net/transport.h"

namespace platform {

class LoopbackTransport;
class NetworkManager;
class World;

class NetFuzzHarness {
 public:
  NetFuzzHarness();
  ~NetFuzzHarness();

  // First byte: bit 0 picks the receiver (0 the host, 1 the client), bit 1 the unreliable
  // channel, bit 2 a receiver whose peer has connected but not yet joined (no ConnectRequest
  // sent, no Approved received). The rest is one packet.
  void Feed(std::span<const std::uint8_t> input);
  // Well-formed inputs to mutate from.
  static std::vector<std::vector<std::uint8_t>> Seeds();
  bool StillRunning() const;

 private:
  // Joining: both connections open, nothing sent on them; Running: both peers joined, an object
  // spawned; Used: a joining state that an input has changed.
  enum class Stage { Joining, Running, Used };

  void Build(Stage stage);
  void Join();
  void TearDown();
  void Drain();

  LoopbackNetwork network_;
  std::unique_ptr<World> hostWorld_;
  std::unique_ptr<World> clientWorld_;
  NetworkManager* host_ = nullptr;
  NetworkManager* client_ = nullptr;
  std::unique_ptr<LoopbackTransport> fakeClient_;
  std::unique_ptr<LoopbackTransport> fakeHost_;
  ConnectionId toHost_ = 0;
  ConnectionId toClient_ = 0;
  Stage stage_ = Stage::Running;
};

}  // namespace platform
