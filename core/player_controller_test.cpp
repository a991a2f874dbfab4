// The local player in a headless world: moving with the stick, the ground test and jumps, the dead
// player's free camera, vehicles, the start-up placement and holding boxes.
#include "core/player_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "combat/vehicle.h"
#include "core/object_grabbing.h"
#include "core/player_test_world.h"
#include "modes/gamemode_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/raycast_hit.h"

namespace {

using platform::Vector2;
using platform::Vector3;

// Leaves out the vertical speed, so gravity does not disturb checks on walking.
float Horizontal(Vector3 v) { return std::hypot(v.x, v.z); }

struct MoveCase {
  const char* name;
  Vector2 stick;
  float speed;  // along the stick's direction
  bool running;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MovementTest : public ::testing::TestWithParam<MoveCase> {};

// Runs the whole path from stick to body velocity and checks IsRunning against the same row, which
// ties its threshold to the one in FixedUpdate.
TEST_P(MovementTest, StickChoosesWalkingOrRunningSpeed) {
  const MoveCase& c = GetParam();
  PlayerTestWorld scene;
  PlayerController& player = scene.AddPlayer();
  scene.Frames(2);
  scene.stick->input = c.stick;
  scene.Frames(3);
  const Vector3 v = scene.Velocity();
  // The row's speed already includes the deflection, so the stick's direction is normalized here;
  // otherwise the deflection would count twice.
  const Vector3 expected = c.speed * glm::normalize(c.stick.x * player.transform().Right() +
                                                    c.stick.y * player.transform().Forward());
  EXPECT_NEAR(v.x, expected.x, 1e-3f);
  EXPECT_NEAR(v.z, expected.z, 1e-3f);
  EXPECT_EQ(PlayerController::IsRunning(), c.running);
}

INSTANTIATE_TEST_SUITE_P(Stick, MovementTest,
                         ::testing::Values(MoveCase{"JustBelowRunning", {0, 0.99f}, 3 * 0.99f, false},
                                           MoveCase{"JustAboveRunning", {0, 0.991f}, 8 * 0.991f, true},
                                           MoveCase{"FullDiagonal", {0.70710678f, 0.70710678f}, 8, true},
                                           MoveCase{"HalfStrafe", {-0.5f, 0}, 1.5f, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// Starts 20 m up so that the player is still falling when the stick is released, which shows the
// two parts of the velocity being handled apart.
TEST(PlayerMovementTest, ReleasingTheStickStopsAtOnceAndKeepsTheFall) {
  PlayerTestWorld scene(false);
  scene.AddPlayer({0, 20, 0});
  scene.stick->input = {1, 0};
  scene.Frames(5);
  ASSERT_NEAR(Horizontal(scene.Velocity()), 8, 1e-3f);
  const float falling = scene.Velocity().y;
  scene.stick->input = {0, 0};
  scene.Frames(1);
  EXPECT_NEAR(Horizontal(scene.Velocity()), 0, 1e-4f);
  // One frame of gravity is all that may be added to the fall; a reset or a second pull would miss
  // this value.
  EXPECT_NEAR(scene.Velocity().y, falling - 9.81f * PlayerTestWorld::kFrame, 0.02f);
}

// Each row takes away one of the two things walking needs, the HUD or the joystick.
struct NoWalkCase {
  const char* name;
  bool hud;
  bool stick;
};
void PrintTo(const NoWalkCase& c, std::ostream* os) { *os << c.name; }

class NoWalkTest : public ::testing::TestWithParam<NoWalkCase> {};

TEST_P(NoWalkTest, NoHorizontalMotion) {
  PlayerTestWorld scene(true, GetParam().hud, GetParam().stick);
  PlayerController& player = scene.AddPlayer();
  // Pushed fully forward, so in the row without a HUD it is the missing HUD alone that holds the
  // player still.
  if (scene.stick) scene.stick->input = {0, 1};
  const Vector3 start = player.transform().Position();
  // Twenty frames at running speed would carry him far beyond the tolerance below.
  scene.Frames(20);
  EXPECT_NEAR(Horizontal(player.transform().Position() - start), 0, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Missing, NoWalkTest,
                         ::testing::Values(NoWalkCase{"NoHud", false, true}, NoWalkCase{"NoStick", true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// While Alive is false, FixedUpdate sends the stick to the death camera instead of the body; this
// checks both the camera's path and the body's rest.
TEST(PlayerMovementTest, TheDeadFlyTheDeathCameraAlongItsOwnAxes) {
  PlayerTestWorld scene;
  PlayerController& player = scene.AddPlayer();
  scene.Frames(2);
  player.OnDeath(false);
  ASSERT_TRUE(player.DeathCam->ActiveSelf());
  scene.Look().rot = {0, 90, 0};
  scene.Frames(1);
  // Both positions are read after the turn has been applied, so the differences below hold only
  // the flight.
  const Vector3 body = player.transform().Position();
  const Vector3 cam = player.DeathCam->transform().Position();
  scene.stick->input = {0, 0.5f};  // 1.5 m/s forward, which the camera's yaw turns to +x
  scene.Frames(10);
  const Vector3 flown = player.DeathCam->transform().Position() - cam;
  EXPECT_NEAR(flown.x, 1.5f * 10 * PlayerTestWorld::kFrame, 1e-3f);
  EXPECT_NEAR(flown.z, 0, 1e-3f);
  // The body is kinematic since OnDeath, so it neither falls nor follows the stick.
  EXPECT_NEAR(glm::length(player.transform().Position() - body), 0, 1e-4f);
}

// One collider placed under the feet, with the layer, the trigger flag and the distance that
// decide whether it is ground.
struct GroundCase {
  const char* name;
  const char* layer;
  bool trigger;
  float gap;  // from the feet down to the top of the collider
  bool grounded;
};
void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.name; }

class GroundTest : public ::testing::TestWithParam<GroundCase> {};

// No frame is run, so the player stays exactly at height 10 and the queries see the arranged gap.
TEST_P(GroundTest, WhatCountsAsGround) {
  const GroundCase& c = GetParam();
  PlayerTestWorld scene(false);
  PlayerController& player = scene.AddPlayer({0, 10, 0});
  // The block is 1 m tall, so its centre lies half a metre below its top: a gap of 0.1 puts the
  // centre at 9.4 and the top at 9.9.
  platform::GameObject& under = scene.Block("Under", {0, 10 - c.gap - 0.5f, 0}, {4, 1, 4});
  under.SetLayer(platform::Layers::NameToLayer(c.layer));
  under.GetComponent<platform::BoxCollider>()->isTrigger = c.trigger;
  EXPECT_EQ(player.isGrounded(), c.grounded);
  player.Jump();
  // Jump sets the speed directly, so it can be read without a frame; a refused jump leaves it at
  // 0.
  EXPECT_NEAR(player.rb->Velocity().y, c.grounded ? player.JumpForce : 0, 1e-4f);
}

// The floor rows lie on either side of the 0.25 m radius. The player layers touch the feet and
// still do not count. A ladder at 0.8 m is out of reach of the first check and passes only through
// the wider ladder check, which ends before 1.2 m.
INSTANTIATE_TEST_SUITE_P(
    Layers, GroundTest,
    ::testing::Values(GroundCase{"Floor", "Default", false, 0.1f, true},
                      GroundCase{"FloorTooFarDown", "Default", false, 0.4f, false},
                      GroundCase{"OtherPlayer", "Player", false, 0, false},
                      GroundCase{"Avatar", "NetPlayer", false, 0, false},
                      GroundCase{"OwnAvatar", "LocalPlayer", false, 0, false},
                      GroundCase{"Trigger", "Default", true, 0, false},
                      GroundCase{"LadderWithinAMetre", "Ladder", false, 0.8f, true},
                      GroundCase{"LadderTrigger", "Ladder", true, 0.8f, false},
                      GroundCase{"LadderTooFar", "Ladder", false, 1.2f, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PlayerMovementTest, SpaceJumpsOnlyFromTheGround) {
  PlayerTestWorld scene;
  PlayerController& player = scene.AddPlayer();
  // Gives the player time to come to rest on the ground, since a jump in the air would be refused.
  scene.Frames(10);
  scene.Script().TapKey(platform::KeyCode::Space);
  scene.Frames(1);
  EXPECT_NEAR(scene.Velocity().y, player.JumpForce, 1e-3f);
  scene.Frames(10);  // in the air now
  const float rising = scene.Velocity().y;
  scene.Script().TapKey(platform::KeyCode::Space);
  scene.Frames(1);
  // An accepted second jump would set the speed back to the full JumpForce; a refused one leaves
  // gravity to slow the rise.
  EXPECT_LT(scene.Velocity().y, rising);
}

TEST(PlayerVehicleTest, EnteringTwiceKeepsTheFirstVehicleAndExitingLiftsTheRider) {
  PlayerTestWorld scene;
  PlayerController& player = scene.AddPlayer();
  scene.Frames(2);
  // Builds a vehicle with its own camera and exit point. The camera starts inactive, so finding it
  // active later proves that entering switched it on.
  auto makeVehicle = [&](const char* name, Vector3 exit) -> Vehicle& {
    platform::GameObject& car = scene.World().CreateGameObject(name);
    Vehicle& vehicle = car.AddComponent<Vehicle>();
    platform::GameObject& cam = scene.World().CreateGameObject("Camera", &car.transform());
    vehicle.Camera = &cam.AddComponent<platform::Camera>();
    cam.SetActive(false);
    platform::GameObject& exitPoint = scene.World().CreateGameObject("Exit", &car.transform());
    exitPoint.transform().SetPosition(exit);
    vehicle.ExitPos = &exitPoint.transform();
    return vehicle;
  };
  // This exit lies at 0.4, below the lowest height allowed for leaving, so the raise can be seen
  // at the end.
  Vehicle& first = makeVehicle("Car", {5, 0.4f, 2});
  Vehicle& second = makeVehicle("Tank", {9, 3, 9});
  player.EnterVehicle(first);
  // Must change nothing, because the player already sits in the first vehicle.
  player.EnterVehicle(second);
  EXPECT_EQ(player.vehicleIn.Get(), &first);
  EXPECT_FALSE(player.gameObject().ActiveSelf());
  EXPECT_TRUE(first.Camera->gameObject().ActiveSelf());
  EXPECT_FALSE(second.Camera->gameObject().ActiveSelf());
  // Entering copies the pose of the player's camera, so the two coincide.
  EXPECT_NEAR(glm::length(first.Camera->transform().Position() - player.Camera->transform().Position()), 0, 1e-4f);

  player.OnExitVehicle();
  EXPECT_TRUE(player.gameObject().ActiveSelf());
  EXPECT_FALSE(player.InVehicle);
  EXPECT_FALSE(player.vehicleIn);
  EXPECT_FALSE(first.Camera->gameObject().ActiveSelf());
  const Vector3 at = player.transform().Position();
  EXPECT_NEAR(at.x, 5, 1e-4f);
  // Only the height is corrected, from 0.4 to 1.6; x and z stay those of the exit point.
  EXPECT_NEAR(at.y, 1.6f, 1e-4f);
  EXPECT_NEAR(at.z, 2, 1e-4f);
}

// The early return must come before anything is moved or switched, so the position and the active
// state are compared as well as the warning.
TEST(PlayerVehicleTest, ExitingWithoutAVehicleOnlyWarns) {
  PlayerTestWorld scene;
  PlayerController& player = scene.AddPlayer({3, 0, 3});
  scene.Frames(2);
  platform::LogCapture log;
  const Vector3 before = player.transform().Position();
  player.OnExitVehicle();
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "Leaving a vehicle while in none"), 1);
  EXPECT_NEAR(glm::length(player.transform().Position() - before), 0, 1e-5f);
  EXPECT_TRUE(player.gameObject().ActiveSelf());
}

// Says whether spawn points exist in the scene and whether the start should move the player to
// one.
struct StartCase {
  const char* name;
  GamemodeManager::Gamemode mode;
  bool spawnPoint;
  bool moves;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartTest, StartPlacesThePlayerAtASpawnPoint) {
  const StartCase& c = GetParam();
  PlayerTestWorld scene;
  GamemodeManager::CurrentGamemode = c.mode;
  Networking::RunningSingleplayer = false;  // no session: this device is not the host
  const Vector3 spawn(4, 1, -6);
  // Both tags mark the same place, so a player who stays put does so because of the mode and not
  // for want of a matching point.
  if (c.spawnPoint) {
    scene.World().CreateGameObject("Spawn").SetTag("Spawnpoint");
    scene.World().Find("Spawn")->transform().SetPosition(spawn);
    scene.World().CreateGameObject("SiegeSpawn").SetTag("SiegeSpawnpoint");
    scene.World().Find("SiegeSpawn")->transform().SetPosition(spawn);
  }
  PlayerController& player = scene.AddPlayer({-2, 0, 2});
  // Read before the first frame, because the placement happens during it.
  const Vector3 placed = player.transform().Position();
  scene.Frames(1);
  const Vector3 expected = c.moves ? spawn : placed;
  // The tolerance leaves room for the little a body can move in that one frame.
  EXPECT_NEAR(glm::length(player.transform().Position() - expected), 0, 0.05f);
}

// The siege client stays where he was although a spawn point exists, since he waits for the host's
// choice. Without any point, the zero vector must not be taken for a position.
INSTANTIATE_TEST_SUITE_P(
    Modes, StartTest,
    ::testing::Values(StartCase{"Demolition", GamemodeManager::Gamemode::Demolition, true, true},
                      StartCase{"NoSpawnPoint", GamemodeManager::Gamemode::Demolition, false, false},
                      StartCase{"SiegeClient", GamemodeManager::Gamemode::Siege, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PlayerStartTest, SpawnPointsFollowTheMode) {
  PlayerTestWorld scene;
  // With no tagged object the answer is the zero vector, which Start reads as no spawn point.
  EXPECT_EQ(GamemodeManager::GetSpawnPoint(), Vector3(0));
  scene.World().CreateGameObject("Spawn").SetTag("Spawnpoint");
  scene.World().Find("Spawn")->transform().SetPosition({1, 2, 3});
  scene.World().CreateGameObject("SiegeSpawn").SetTag("SiegeSpawnpoint");
  scene.World().Find("SiegeSpawn")->transform().SetPosition({4, 5, 6});
  EXPECT_EQ(GamemodeManager::GetSpawnPoint(), Vector3(1, 2, 3));
  GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Siege;
  // The ordinary point still exists, so it is the mode that makes the choice.
  EXPECT_EQ(GamemodeManager::GetSpawnPoint(), Vector3(4, 5, 6));
}

TEST(PlayerStartTest, GetInstanceFindsThePlayerOrSaysThereIsNone) {
  PlayerTestWorld scene;
  platform::LogCapture log;
  EXPECT_EQ(PlayerController::GetInstance(), nullptr);
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "PlayerController is null"), 1);
  PlayerController& player = scene.AddPlayer();
  // Awake has already filled the slot; emptying it forces the search through the scene, whose
  // result must then be stored again.
  PlayerController::instance = nullptr;
  EXPECT_EQ(PlayerController::GetInstance(), &player);
  EXPECT_EQ(PlayerController::instance.Get().Get(), &player);
}

// Two obstacles stand between the eye and the wall, one on the player's own layer and one a
// trigger, and the ray has to pass both.
TEST(GrabTest, TheLookRayPassesTheOwnLayerAndTriggers) {
  PlayerTestWorld scene;
  scene.AddPlayer();
  scene.Frames(2);
  platform::GameObject& own = scene.Block("OwnAvatar", {0, 1.7f, 1}, {1, 1, 0.2f});
  own.SetLayer(platform::Layers::NameToLayer("LocalPlayer"));
  scene.Block("Trigger", {0, 1.7f, 2}, {1, 1, 0.2f}).GetComponent<platform::BoxCollider>()->isTrigger = true;
  WeaponController& weapons = *WeaponController::instance.Get();
  const Vector3 eye = scene.Camera().transform().Position();
  platform::RaycastHit miss = weapons.GetCameraHit(5);
  EXPECT_FALSE(miss.collider);
  // A miss still gives a usable point, the end of the ray at its full range of 5 m.
  EXPECT_NEAR(glm::length(miss.point - (eye + Vector3(0, 0, 5))), 0, 1e-4f);
  // Stands behind both obstacles, so hitting it shows that they were passed and that the ray does
  // find solid colliders.
  platform::GameObject& wall = scene.Block("Wall", {0, 1.7f, 3}, {1, 1, 0.2f});
  platform::RaycastHit hit = weapons.GetCameraHit(5);
  EXPECT_EQ(hit.collider.Get(), wall.GetComponent<platform::BoxCollider>());
}

TEST(GrabTest, TheMiddleButtonHoldsABoxAtTheJoint) {
  PlayerTestWorld scene;
  PlayerController& player = scene.AddPlayer();
  platform::GameObject& box = scene.Block("Box", {0, 1.7f, 2.5f}, {0.5f, 0.5f, 0.5f});
  // Without gravity the box hangs in front of the eye until it is grabbed.
  box.AddComponent<platform::Rigidbody>().useGravity = false;
  scene.Frames(2);
  ObjectGrabbing& grab = *player.GetComponent<ObjectGrabbing>();
  scene.Script().PressMouse(2);
  scene.Frames(1);
  ASSERT_EQ(grab.GrabbedObject.Get(), &box);
  const Vector3 offset = grab.grabOffset;
  // The sideways step moves the joint away from the box, so the box has to follow to pass.
  player.transform().SetPosition(player.transform().Position() + Vector3(1.5f, 0, 0));
  scene.Frames(40);
  // The offset is added because the held point, not the centre of the box, is what meets the
  // joint.
  EXPECT_NEAR(glm::length(box.transform().Position() + offset - grab.grabJoint->Position()), 0, 0.05f);
  scene.Script().ReleaseMouse(2);
  scene.Frames(1);
  EXPECT_FALSE(grab.GrabbedObject);
}

TEST(GrabTest, AColliderWithoutARigidBodyIsNotHeld) {
  PlayerTestWorld scene;
  PlayerController& player = scene.AddPlayer();
  // Block adds no rigid body, unlike the box in the test above, so the look ray meets a collider
  // that cannot be carried.
  scene.Block("Wall", {0, 1.7f, 2.5f}, {3, 3, 0.5f});
  scene.Frames(2);
  scene.Script().PressMouse(2);
  scene.Frames(2);
  EXPECT_FALSE(player.GetComponent<ObjectGrabbing>()->GrabbedObject);
}

}  // namespace
