// The car's seat between a host and two clients stepped side by side, over the loopback transport
// and over ENet on 127.0.0.1: two requests give the seat to one, a request from afar is dropped,
// the driver's device alone simulates the body, and a driver who is kicked or leaves frees the seat.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/vehicle.h"
#include "combat/weapon_test_world.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/peer_test_harness.h"

namespace {

using platform::Vector3;
using platform::World;

const Vector3 kCar{0, 0.8f, 6};

// One peer: the player's rig, the car placed in the scene, and a network manager with the avatar template.
struct Peer {
  Peer(const std::string& name, std::unique_ptr<platform::Transport> transport) {
    World::Scope scope(scene.World());
    Networking::RunningSingleplayer = false;
    platform::GameObject& ground = scene.World().CreateGameObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<platform::BoxCollider>().size = {100, 1, 100};
    platform::GameObject* placed = platform::Content::Instantiate(scene.World(), "Vehicles/Car");
    placed->transform().SetPosition(kCar);
    car = placed->GetComponent<Vehicle>();
    platform::GameObject& net = scene.World().CreateGameObject("NetworkManager");
    manager = &net.AddComponent<platform::NetworkManager>();
    manager->PlayerTemplate = "Network/Player";
    manager->ConnectionData = {static_cast<std::uint8_t>(name[0]), 0};
    manager->SetTransport(std::move(transport));
    platform::Content::Instantiate(scene.World(), "Network/Networking");
  }
  template <class F>
  auto In(F&& f) {
    World::Scope scope(scene.World());
    return f();
  }
  bool Drives() {
    return In([&] { return PlayerController::instance.Get() && PlayerController::instance->vehicleIn.Get() == car; });
  }

  WeaponTestWorld scene;
  Vehicle* car = nullptr;
  platform::NetworkManager* manager = nullptr;
};

class VehicleNetTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    host_ = std::make_unique<Peer>("h", peers_.HostTransport());
    peers_.Add(host_->scene.World());
    ASSERT_TRUE(host_->In([&] { return host_->manager->StartHost(); }));
    for (auto& client : clients_) {
      client = std::make_unique<Peer>("c", peers_.ClientTransport(host_->manager->GetTransport()));
      peers_.Add(client->scene.World());
      ASSERT_TRUE(client->In([&] { return client->manager->StartClient(); }));
    }
    ASSERT_TRUE(peers_.PumpUntil([&] { return AvatarOnHost(0) && AvatarOnHost(1) && CarSpawned(*clients_[1]); }));
    peers_.Settle();
  }
  void TearDown() override {
    for (auto& client : clients_) client.reset();
    host_.reset();
    platform::Log::SetEcho(true);
  }
  static bool CarSpawned(Peer& peer) { return peer.In([&] { return peer.car->IsSpawned(); }); }
  platform::ClientId Id(int i) const { return clients_[i]->manager->LocalClientId(); }
  NetworkPlayer* AvatarOnHost(int i) {
    const platform::ClientId id = clients_[i]->manager->LocalClientId();
    return host_->In([&] { return id == 0 ? nullptr : Networking::GetNetworkPlayer(id); });
  }
  void Request(int i) {
    clients_[i]->In([&] {
      clients_[i]->car->EnterVehicle_ServerRpc();
      return 0;
    });
  }
  bool Occupied(Peer& peer) { return peer.In([&] { return peer.car->DriverSeatOccupied.Value(); }); }
  platform::ClientId Owner() { return host_->In([&] { return host_->car->OwnerClientId(); }); }

  platform::PeerTestHarness peers_{GetParam(), PlayerTestWorld::kFrame};
  std::unique_ptr<Peer> host_;
  std::unique_ptr<Peer> clients_[2];
};

TEST_P(VehicleNetTest, TwoRequestsGiveTheSeatToOneAndOnlyItsDeviceSimulatesTheCar) {
  Request(0);
  Request(1);
  ASSERT_TRUE(peers_.PumpUntil([&] { return clients_[0]->Drives() || clients_[1]->Drives(); }));
  peers_.Settle(20);
  const int driver = clients_[0]->Drives() ? 0 : 1;
  EXPECT_FALSE(clients_[1 - driver]->Drives());
  EXPECT_EQ(Owner(), Id(driver));
  for (Peer* peer : {host_.get(), clients_[0].get(), clients_[1].get()}) EXPECT_TRUE(Occupied(*peer));
  EXPECT_FALSE(clients_[driver]->In([&] { return static_cast<bool>(clients_[driver]->car->rb->isKinematic); }));
  EXPECT_TRUE(clients_[1 - driver]->In([&] { return static_cast<bool>(clients_[1 - driver]->car->rb->isKinematic); }));
  EXPECT_TRUE(host_->In([&] { return static_cast<bool>(host_->car->rb->isKinematic); }));

  clients_[driver]->In([&] {
    PlayerController::instance->OnExitVehicle();
    return 0;
  });
  ASSERT_TRUE(peers_.PumpUntil([&] { return !Occupied(*host_) && Owner() == 0; }));
  peers_.Settle(20);
  EXPECT_FALSE(Occupied(*clients_[1 - driver]));
  EXPECT_FALSE(host_->In([&] { return static_cast<bool>(host_->car->rb->isKinematic); }));
}

TEST_P(VehicleNetTest, ARequestFromAfarIsDropped) {
  clients_[0]->In([&] {
    PlayerController::instance->transform().SetPosition(kCar + Vector3(11, 0.2f, 0));
    return 0;
  });
  ASSERT_TRUE(peers_.PumpUntil([&] {
    return host_->In([&] { return platform::Distance(AvatarOnHost(0)->transform().Position(), kCar) > 10.5f; });
  })) << "the avatar follows its player";
  Request(0);
  peers_.Settle(30);
  EXPECT_FALSE(Occupied(*host_));
  EXPECT_FALSE(clients_[0]->Drives());
  EXPECT_EQ(Owner(), 0u);
}

TEST_P(VehicleNetTest, ADriverWhoIsKickedOrLeavesFreesTheSeat) {
  for (bool kick : {true, false}) {
    const int driver = kick ? 0 : 1;
    Request(driver);
    ASSERT_TRUE(peers_.PumpUntil([&] { return Occupied(*host_) && clients_[driver]->Drives(); }));
    peers_.Settle(10);
    const platform::ClientId id = Id(driver);
    if (kick) {
      host_->In([&] {
        Networking::KickPlayer(id);
        return 0;
      });
    } else {
      clients_[driver]->In([&] {
        clients_[driver]->manager->Shutdown();
        return 0;
      });
    }
    ASSERT_TRUE(peers_.PumpUntil([&] { return !Occupied(*host_); })) << (kick ? "kicked" : "left");
    EXPECT_EQ(Owner(), 0u);
    EXPECT_TRUE(host_->In([&] { return host_->car->IsSpawned(); })) << "the car stays";
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, VehicleNetTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Enet" : "Loopback"; });

}  // namespace
