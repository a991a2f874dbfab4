// Vehicles between a host and two clients stepped side by side, over the loopback transport and over
// ENet on 127.0.0.1: two requests give the car's seat to one, whose body hides on every peer, a
// request from afar is dropped, the driver's device alone simulates the body and the others follow
// its pose, a driver who is kicked or leaves frees the seat; the tank's turret follows its driver's
// published pose and brakes wherever nobody presses a pedal, a client's rocket is credited to it;
// the helicopter is kinematic everywhere but on its owner's device, through every hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "combat/helicopter.h"
#include "combat/rocket.h"
#include "combat/tank.h"
#include "combat/vehicle.h"
#include "combat/weapon_test_world.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/net/peer_test_harness.h"

namespace {

using platform::Vector3;
using platform::World;

const Vector3 kCar{0, 0.8f, 6};
const Vector3 kTank{-7, 1.0f, 4};
const Vector3 kHelicopter{7, 0.6f, 4};

template <class T>
T* Place(platform::World& world, const char* path, Vector3 at) {
  platform::GameObject* placed = platform::Content::Instantiate(world, path);
  placed->transform().SetPosition(at);
  return placed->GetComponent<T>();
}

// One peer: the player's rig, the three vehicles placed in the scene, and a network manager with the
// avatar template.
struct Peer {
  // The scope makes this peer's world the current one while the scene is built, so three peers can
  // live in one process without their singletons mixing.
  Peer(const std::string& name, std::unique_ptr<platform::Transport> transport) {
    World::Scope scope(scene.World());
    Networking::RunningSingleplayer = false;
    // A slab 1 thick centred at -0.5 has its top at height 0, which the vehicles' start heights
    // count from.
    platform::GameObject& ground = scene.World().CreateGameObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<platform::BoxCollider>().size = {100, 1, 100};
    car = Place<Vehicle>(scene.World(), "Vehicles/Car", kCar);
    tank = Place<Vehicle>(scene.World(), "Vehicles/Tank", kTank);
    helicopter = Place<Vehicle>(scene.World(), "Vehicles/Helicopter", kHelicopter);
    platform::GameObject& net = scene.World().CreateGameObject("NetworkManager");
    manager = &net.AddComponent<platform::NetworkManager>();
    manager->PlayerTemplate = "Network/Player";
    manager->ConnectionData = {static_cast<std::uint8_t>(name[0]), 0};
    manager->SetTransport(std::move(transport));
    platform::Content::Instantiate(scene.World(), "Network/Networking");
  }
  // Code that reads an instance such as PlayerController has to go through here; outside it the
  // lookup would use whatever world happens to be current.
  template <class F>
  auto In(F&& f) {
    World::Scope scope(scene.World());
    return f();
  }
  bool Drives(Vehicle* vehicle = nullptr) {
    Vehicle* which = vehicle ? vehicle : car;
    return In([&] { return PlayerController::instance.Get() && PlayerController::instance->vehicleIn.Get() == which; });
  }
  Tank& Turret() { return *tank->GetComponent<Tank>(); }
  bool Kinematic(Vehicle* vehicle) { return In([&] { return static_cast<bool>(vehicle->rb->isKinematic); }); }
  void Leave() {
    In([&] {
      PlayerController::instance->OnExitVehicle();
      return 0;
    });
  }

  WeaponTestWorld scene;
  Vehicle* car = nullptr;
  Vehicle* tank = nullptr;
  Vehicle* helicopter = nullptr;
  platform::NetworkManager* manager = nullptr;
};

class VehicleNetTest : public ::testing::TestWithParam<bool> {
 protected:
  // The host starts first because each client's transport is made from the host's. The log echo is
  // off since refused requests write warnings.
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
    // A connection alone is not enough: the seat request looks up the sender's avatar on the host,
    // so both avatars have to be there before a test begins.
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
    // Id 0 belongs to the host; without this test a client not yet given an id could be matched
    // with the host's avatar.
    return host_->In([&] { return id == 0 ? nullptr : Networking::GetNetworkPlayer(id); });
  }
  // The member pointer picks the same vehicle in whichever peer it is applied to, since each peer
  // holds its own copy of the three.
  void Request(int i, Vehicle* Peer::*vehicle = &Peer::car) {
    Peer& peer = *clients_[i];
    peer.In([&] {
      (peer.*vehicle)->EnterVehicle_ServerRpc();
      return 0;
    });
  }
  // The avatar of client `i`'s player as `peer` sees it shows its body.
  bool BodyShown(Peer& peer, int i) {
    const platform::ClientId id = Id(i);
    return peer.In([&] {
      for (NetworkPlayer* avatar : peer.scene.World().FindObjectsOfType<NetworkPlayer>()) {
        if (avatar->OwnerClientId() == id) return avatar->transform().GetChild(0)->gameObject().ActiveSelf();
      }
      // A bare false would read as a hidden body and let the hiding checks pass with no avatar at
      // all.
      ADD_FAILURE() << "no avatar of client " << id;
      return false;
    });
  }
  std::vector<Peer*> All() { return {host_.get(), clients_[0].get(), clients_[1].get()}; }
  bool Occupied(Peer& peer, Vehicle* Peer::*vehicle = &Peer::car) {
    return peer.In([&] { return (peer.*vehicle)->DriverSeatOccupied.Value(); });
  }
  platform::ClientId Owner(Vehicle* Peer::*vehicle = &Peer::car) {
    return host_->In([&] { return (host_.get()->*vehicle)->OwnerClientId(); });
  }

  platform::PeerTestHarness peers_{GetParam(), PlayerTestWorld::kFrame};
  std::unique_ptr<Peer> host_;
  std::unique_ptr<Peer> clients_[2];
};

TEST_P(VehicleNetTest, TwoRequestsGiveTheSeatToOneAndOnlyItsDeviceSimulatesTheCar) {
  Request(0);
  Request(1);
  ASSERT_TRUE(peers_.PumpUntil([&] { return clients_[0]->Drives() || clients_[1]->Drives(); }));
  // Gives the losing request time to arrive and the hand-over time to reach the other peers; a
  // wrongly seated second driver would show up by now.
  peers_.Settle(20);
  const int driver = clients_[0]->Drives() ? 0 : 1;
  EXPECT_FALSE(clients_[1 - driver]->Drives());
  EXPECT_EQ(Owner(), Id(driver));
  for (Peer* peer : All()) EXPECT_TRUE(Occupied(*peer));
  EXPECT_FALSE(clients_[driver]->Kinematic(clients_[driver]->car));
  EXPECT_TRUE(clients_[1 - driver]->Kinematic(clients_[1 - driver]->car));
  // The host gives the body up as well: it owned the car before the request and is kinematic now.
  EXPECT_TRUE(host_->Kinematic(host_->car));
  EXPECT_FALSE(BodyShown(*host_, driver)) << "the driver's body hides on the host";
  EXPECT_FALSE(BodyShown(*clients_[1 - driver], driver)) << "and on the other client";

  // The driver's device moves the car; the others follow its pose.
  const Vector3 moved = clients_[driver]->In([&] {
    platform::Transform& car = clients_[driver]->car->transform();
    // The move of 2 is ten times the tolerance of 0.2 below, so a peer that did not follow cannot
    // pass.
    car.SetPosition(car.Position() + Vector3(2, 0, 0));
    return car.Position();
  });
  const auto follows = [&](Peer& peer) {
    return peer.In([&] { return platform::Distance(peer.car->transform().Position(), moved) < 0.2f; });
  };
  EXPECT_TRUE(peers_.PumpUntil([&] { return follows(*host_) && follows(*clients_[1 - driver]); }));

  clients_[driver]->Leave();
  ASSERT_TRUE(peers_.PumpUntil([&] { return !Occupied(*host_) && Owner() == 0; }));
  peers_.Settle(20);
  EXPECT_FALSE(Occupied(*clients_[1 - driver]));
  // The car has come back to the host, which simulates a vehicle without a driver.
  EXPECT_FALSE(host_->Kinematic(host_->car));
  EXPECT_TRUE(BodyShown(*host_, driver));
  EXPECT_TRUE(BodyShown(*clients_[1 - driver], driver));
}

TEST_P(VehicleNetTest, ARequestFromAfarIsDropped) {
  clients_[0]->In([&] {
    // The player stands about 11 from the car. Waiting until the host's copy of the avatar is past
    // 10.5 matters, as the host measures from that copy and would otherwise still see the start
    // position.
    PlayerController::instance->transform().SetPosition(kCar + Vector3(11, 0.2f, 0));
    return 0;
  });
  ASSERT_TRUE(peers_.PumpUntil([&] {
    return host_->In([&] { return platform::Distance(AvatarOnHost(0)->transform().Position(), kCar) > 10.5f; });
  })) << "the avatar follows its player";
  Request(0);
  // Nothing signals a dropped request to the client, so the test lets the peers run on and then
  // looks for the absence of any effect.
  peers_.Settle(30);
  EXPECT_FALSE(Occupied(*host_));
  EXPECT_FALSE(clients_[0]->Drives());
  EXPECT_EQ(Owner(), 0u);
}

TEST_P(VehicleNetTest, ADriverWhoIsKickedOrLeavesFreesTheSeat) {
  // The kick takes client 0 and the departure client 1, so the second round also shows that a
  // freed seat can be taken again.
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
        // The client shuts down without calling Leave, so the seat has to be freed by the host's
        // handling of its departure.
        clients_[driver]->manager->Shutdown();
        return 0;
      });
    }
    ASSERT_TRUE(peers_.PumpUntil([&] { return !Occupied(*host_); })) << (kick ? "kicked" : "left");
    EXPECT_EQ(Owner(), 0u);
    // The car belonged to the client that went, and must not disappear along with it.
    EXPECT_TRUE(host_->In([&] { return host_->car->IsSpawned(); })) << "the car stays";
  }
}

TEST_P(VehicleNetTest, TheTankTurretFollowsItsDriverElsewhereAndAClientsRocketIsCreditedToIt) {
  Request(0, &Peer::tank);
  ASSERT_TRUE(peers_.PumpUntil([&] { return clients_[0]->Drives(clients_[0]->tank); }));
  // Nobody presses a pedal: every wheel brakes fully, on the driver's device and elsewhere.
  for (Peer* peer : All()) {
    // DriveWheels applies the full brake to a tank whenever the acceleration is 0, driven or not,
    // which is why the undriven copies show it too.
    peer->In([&] {
      for (const VehicleWheel& wheel : peer->tank->wheels) EXPECT_FLOAT_EQ(wheel.collider->brakeTorque, peer->tank->BrakeTorque);
      return 0;
    });
  }
  clients_[0]->In([&] {
    clients_[0]->tank->y = 90;  // the driver looks to the right and 10 degrees up
    clients_[0]->tank->x = -10;
    return 0;
  });
  const auto follows = [&](Peer& peer) {
    return peer.In([&] {
      const Vector3 tower = peer.Turret().TankTower->LocalEulerAngles();
      const Vector3 gun = peer.Turret().TankMuzzle->LocalEulerAngles();
      // Compared through DeltaAngle because Euler angles may come back wrapped: a pitch of -10 can
      // read as 350, and the difference is then 0 and not 360.
      return std::abs(platform::DeltaAngle(tower.y, 90)) < 1 && std::abs(platform::DeltaAngle(gun.x, -10)) < 0.5f;
    });
  };
  EXPECT_TRUE(peers_.PumpUntil([&] { return follows(*host_) && follows(*clients_[1]); }))
      << "the tower turns to the published yaw, the gun takes the published pitch";

  clients_[0]->In([&] {
    // The button is pressed on the client while the rocket is looked for on the host, so the shot
    // has to cross the network.
    UiButtons::instance->VehicleShootButtonDown = true;
    return 0;
  });
  const auto launched = [&] { return host_->In([&] { return host_->scene.World().FindObjectOfType<Rocket>(); }); };
  ASSERT_TRUE(peers_.PumpUntil([&] { return launched() != nullptr; }));
  // FireVehicleRocket stores the sender's id in the rocket, which has to be the client's and not
  // the host's.
  EXPECT_EQ(host_->In([&] { return launched()->owner; }), Id(0)) << "the hits are the driver's";
}

TEST_P(VehicleNetTest, TheHelicopterIsKinematicEverywhereButOnItsOwnersDeviceThroughEveryHandOver) {
  // Checks all three peers together: kinematic must be false on the owner and true on the other
  // two, so zero or two simulating devices both fail.
  const auto onlyOwnerSimulates = [&](Peer* owner) {
    for (Peer* peer : All()) EXPECT_EQ(peer->Kinematic(peer->helicopter), peer != owner) << (peer == owner);
  };
  peers_.Settle(5);
  onlyOwnerSimulates(host_.get());
  // Ownership goes host, client 0, host, client 1, host, with a check after each step, so both
  // gaining and losing it are covered.
  for (int driver : {0, 1}) {
    Request(driver, &Peer::helicopter);
    ASSERT_TRUE(peers_.PumpUntil([&] { return clients_[driver]->Drives(clients_[driver]->helicopter); }));
    peers_.Settle(5);
    onlyOwnerSimulates(clients_[driver].get());
    clients_[driver]->Leave();
    ASSERT_TRUE(peers_.PumpUntil(
        [&] { return !Occupied(*host_, &Peer::helicopter) && Owner(&Peer::helicopter) == 0; }));
    peers_.Settle(5);
    onlyOwnerSimulates(host_.get());
  }
}

// The parameter picks the transport: false runs the tests over loopback, true over ENet.
INSTANTIATE_TEST_SUITE_P(Transports, VehicleNetTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Enet" : "Loopback"; });

}  // namespace
