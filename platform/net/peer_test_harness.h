// Test support for several peers in one process: their transports (in memory, or ENet on
// 127.0.0.1) and stepping every peer's world, host first, until something holds.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/net/enet_transport.h"
#include "platform/net/loopback_network.h"
#include "platform/net/loopback_transport.h"
#include "platform/object/world.h"

namespace platform {

class PeerTestHarness {
 public:
  static constexpr int kMaxFrames = 1500;

  explicit PeerTestHarness(bool overEnet, float frameSeconds = 1.0f / 60.0f)
      : overEnet_(overEnet), frameSeconds_(frameSeconds) {}

  bool OverEnet() const { return overEnet_; }
  std::unique_ptr<Transport> HostTransport() {
    if (!overEnet_) return std::make_unique<LoopbackTransport>(network_, "host");
    return std::make_unique<EnetTransport>("127.0.0.1", 0);
  }
  std::unique_ptr<Transport> ClientTransport(const Transport* host) {
    if (!overEnet_) return std::make_unique<LoopbackTransport>(network_, "host");
    return std::make_unique<EnetTransport>("127.0.0.1", static_cast<const EnetTransport*>(host)->Port());
  }

  // Worlds are stepped in the order they were added; the host's first.
  void Add(World& world) { worlds_.push_back(&world); }
  void Remove(World& world) { std::erase(worlds_, &world); }

  void StepAll() {
    for (World* w : worlds_) w->Step(frameSeconds_);
    if (overEnet_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < kMaxFrames && !done(); ++i) StepAll();
    return done();
  }
  // A few more frames, with time for real packets to land, before checking that nothing else happens.
  void Settle(int frames = 10) {
    for (int i = 0; i < frames; ++i) {
      StepAll();
      if (overEnet_) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  }

 private:
  bool overEnet_;
  float frameSeconds_;
  LoopbackNetwork network_;
  std::vector<World*> worlds_;
};

}  // namespace platform
