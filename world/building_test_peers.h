// Peers for the tests and benchmarks of networked building: each its own world with the same little
// scene (ground, the destruction manager, the building and its menu) and a network manager whose
// transport records the remote calls that reach the peer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/networking.h"
#include "modes/gamemode_manager.h"
#include "platform/net/net_message.h"
#include "platform/net/network_manager.h"
#include "platform/net/transport.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "world/build_menu.h"
#include "world/building.h"

// Passes everything through and keeps the message ids of the remote calls that arrive, in order.
class CallRecordingTransport : public platform::Transport {
 public:
  explicit CallRecordingTransport(std::unique_ptr<platform::Transport> inner) : inner_(std::move(inner)) {}

  std::vector<std::uint32_t> calls;
  std::size_t callBytes = 0;  // the calls' messages, headers included

  const platform::Transport* Inner() const { return inner_.get(); }
  int Count(std::uint32_t messageId) const {
    int n = 0;
    for (std::uint32_t id : calls) n += id == messageId;
    return n;
  }

  bool StartServer() override { return inner_->StartServer(); }
  bool StartClient() override { return inner_->StartClient(); }
  void Send(platform::ConnectionId connection, platform::NetChannel channel,
            std::vector<std::uint8_t>&& packet) override {
    inner_->Send(connection, channel, std::move(packet));
  }
  void Disconnect(platform::ConnectionId connection) override { inner_->Disconnect(connection); }
  bool Poll(platform::TransportEvent& event) override {
    if (!inner_->Poll(event)) return false;
    if (event.type == platform::TransportEvent::Type::Data) Record(event.data);
    return true;
  }
  void Flush() override { inner_->Flush(); }
  void Close() override { inner_->Close(); }
  bool Idle() const override { return inner_->Idle(); }

 private:
  // A call's body starts with the object's 64-bit id and the behaviour's 16-bit index.
  static constexpr std::size_t kMessageIdAt = 10;

  void Record(const std::vector<std::uint8_t>& packet) {
    std::size_t at = 0;
    while (at + platform::kMessageHeaderBytes <= packet.size()) {
      const auto kind = static_cast<platform::MessageKind>(packet[at]);
      const std::size_t length = packet[at + 1] | (packet[at + 2] << 8);
      const std::size_t body = at + platform::kMessageHeaderBytes;
      if (kind == platform::MessageKind::Call && body + kMessageIdAt + 4 <= packet.size()) {
        std::uint32_t id = 0;
        for (int i = 3; i >= 0; --i) id = (id << 8) | packet[body + kMessageIdAt + static_cast<std::size_t>(i)];
        calls.push_back(id);
        callBytes += platform::kMessageHeaderBytes + length;
      }
      at = body + length;
    }
  }

  std::unique_ptr<platform::Transport> inner_;
};

struct BuildingPeer {
  BuildingPeer(const std::string& name, std::unique_ptr<platform::Transport> transport,
               GamemodeManager::Gamemode mode)
      : world(std::make_unique<platform::World>(name)) {
    platform::World::Scope scope(*world);
    Networking::RunningSingleplayer = false;
    GamemodeManager::CurrentGamemode = mode;
    world->BeginScene("BuildingNet", 1);
    platform::GameObject& ground = world->CreateGameObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<platform::BoxCollider>().size = {200, 1, 200};
    platform::Content::Instantiate(*world, "World/DestructionManager");
    building = platform::Content::Instantiate(*world, "World/Building")->GetComponent<Building>();
    menu = platform::Content::Instantiate(*world, "Ui/BuildMenu")->GetComponent<BuildMenu>();
    platform::GameObject& net = world->CreateGameObject("NetworkManager");
    network = &net.AddComponent<platform::NetworkManager>();
    network->PlayerTemplate = "Network/Player";
    network->ConnectionApproval = true;
    for (char c : name) network->ConnectionData.insert(network->ConnectionData.end(), {static_cast<std::uint8_t>(c), 0});
    auto recording = std::make_unique<CallRecordingTransport>(std::move(transport));
    received = recording.get();
    network->SetTransport(std::move(recording));
    world->DontDestroyOnLoad(net);
    platform::Content::Instantiate(*world, "Network/Networking");
  }

  template <class F>
  auto In(F&& f) {
    platform::World::Scope scope(*world);
    return f();
  }
  // The live records of built blocks.
  std::size_t Blocks() {
    return In([&] {
      building->DropLostBlocks();
      return building->mapBlocks.size();
    });
  }
  // Puts the ghost at a pose and builds there, as the hammer does.
  void BuildAtGhost(platform::Vector3 at, platform::Vector3 angles = {0, 0, 0}) {
    In([&] {
      building->BuildGhost->transform().SetPosition(at);
      building->BuildGhost->transform().SetEulerAngles(angles);
      building->Build(platform::Vector3(0), platform::Vector3(0));
      return 0;
    });
  }

  std::unique_ptr<platform::World> world;
  Building* building = nullptr;
  BuildMenu* menu = nullptr;
  platform::NetworkManager* network = nullptr;
  CallRecordingTransport* received = nullptr;
};
