// The car on the VehicleTest level, headless, in a single-player session: taking the seat, driving
// with the HUD's pedals and the stick, the camera orbit, damage and its effects, destruction with the
// driver inside, and a crash into the wall that breaks plates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "combat/damagable.h"
#include "combat/helicopter.h"
#include "combat/rocket.h"
#include "combat/tank.h"
#include "combat/vehicle.h"
#include "core/fixed_touch_field.h"
#include "core/joystick.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "world/structure_test_scene.h"

namespace {

using platform::Vector3;

class VehicleSceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.02f;

  void SetUp() override {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
    platform::Log::SetEcho(false);
    ASSERT_TRUE(StartSinglePlayerSession(world));
    world.LoadScene("VehicleTest");
    Frames(5);
    ASSERT_NE(PlayerController::instance.Get().Get(), nullptr);
    car = world.Find("Car")->GetComponent<Vehicle>();
    ASSERT_NE(car, nullptr);
    // The look drag comes from the test, not from the look pad.
    world.FindObjectOfType<FixedTouchField>()->SetEnabled(false);
    Seconds(1);
  }
  void TearDown() override {
    if (Joystick* stick = Joystick::instance.Get().Get()) stick->input = {0, 0};
    FixedTouchField::TouchDist = platform::Vector2(0, 0);
    platform::Log::SetEcho(true);
  }

  void Frames(int n) { world.StepFrames(n, kFrame); }
  void Seconds(float s) { world.StepSeconds(s, kFrame); }
  PlayerController& Player() { return *PlayerController::instance.Get(); }
  UiButtons& Hud() { return *UiButtons::instance.Get(); }
  // Walks up to the vehicle and takes the seat.
  void Enter() {
    Player().transform().SetPosition(car->ExitPos->Position() + Vector3(0, 0.5f, 0));
    Frames(3);
    car->EnterVehicle_ServerRpc();
    Frames(2);
    ASSERT_EQ(Player().vehicleIn.Get(), car);
  }
  void Hit(float force, DamageData::DamageType type) {
    car->GetComponent<Damagable>()->Damage(DamageData({}, 0, force, {}, {}, "", type));
  }

  platform::World world{"level"};
  Vehicle* car = nullptr;
};

TEST_F(VehicleSceneTest, TakingTheSeatSwitchesThePlayerAndLeavingHandsItBack) {
  EXPECT_FALSE(car->DriverVisual->ActiveSelf());
  Player().transform().SetPosition(car->transform().Position() + Vector3(11, 0.5f, 0));
  Frames(3);
  car->EnterVehicle_ServerRpc();
  Frames(2);
  EXPECT_FALSE(car->DriverSeatOccupied.Value()) << "a request from 11 m is dropped";
  EXPECT_FALSE(Player().vehicleIn);
  Enter();
  EXPECT_TRUE(car->DriverSeatOccupied.Value());
  EXPECT_TRUE(car->DriverVisual->ActiveSelf());
  EXPECT_TRUE(car->Engine->Enabled());
  EXPECT_TRUE(car->Camera->gameObject().ActiveSelf());
  EXPECT_FALSE(Player().gameObject().ActiveSelf());
  car->EnterVehicle_ServerRpc();  // a second request for the taken seat is dropped
  Frames(1);
  Hud().ExitVehicleButton();
  Frames(2);
  EXPECT_FALSE(car->DriverSeatOccupied.Value());
  EXPECT_FALSE(car->DriverVisual->ActiveSelf());
  EXPECT_FALSE(car->Engine->Enabled());
  EXPECT_FALSE(car->Camera->gameObject().ActiveSelf());
  EXPECT_TRUE(Player().gameObject().ActiveSelf());
  EXPECT_LT(platform::Distance(Player().transform().Position(), car->ExitPos->Position()), 1.0f);
}

TEST_F(VehicleSceneTest, PedalsDriveUpToTheSpeedLimitAndTheStickSteersTheFrontWheels) {
  Enter();
  Joystick::instance->input = {1, 0};
  Frames(1);
  EXPECT_FLOAT_EQ(car->wheels[0].collider->steerAngle, 30);
  EXPECT_FLOAT_EQ(car->wheels[2].collider->steerAngle, 0) << "a drive wheel is not steered";
  Joystick::instance->input = {-1, 0};
  Frames(1);
  EXPECT_FLOAT_EQ(car->wheels[1].collider->steerAngle, -30);
  Joystick::instance->input = {0, 0};

  Hud().CarAccelerateDown();
  Frames(20);
  EXPECT_FLOAT_EQ(car->wheels[2].collider->motorTorque, car->Torque);
  EXPECT_FLOAT_EQ(car->wheels[0].collider->motorTorque, 0) << "the front wheels are not driven";
  float fastest = 0;
  for (int i = 0; i < 100 && car->transform().Position().z < 9; ++i) {
    Frames(1);
    fastest = std::max(fastest, car->speed);
    if (car->speed >= car->MaxSpeed) {
      EXPECT_FLOAT_EQ(car->wheels[3].collider->motorTorque, 0);
    }
  }
  EXPECT_GT(fastest, car->MaxSpeed) << "the car reaches the limit";
  EXPECT_LT(fastest, car->MaxSpeed * 1.6f);

  Hud().CarAccelerateUp();
  Hud().CarBrakes = 1;
  Frames(1);
  for (const VehicleWheel& wheel : car->wheels) EXPECT_FLOAT_EQ(wheel.collider->brakeTorque, car->BrakeTorque);
  Hud().CarBrakes = 0;
  Frames(1);
  for (const VehicleWheel& wheel : car->wheels) EXPECT_FLOAT_EQ(wheel.collider->brakeTorque, 0);
}

TEST_F(VehicleSceneTest, TheCameraPitchStopsAtNinetyDegreesAndTheYawTurnsOn) {
  Enter();
  FixedTouchField::TouchDist = platform::Vector2(400, -400);
  Frames(3);
  EXPECT_FLOAT_EQ(car->x, 90);
  EXPECT_GT(car->y, 360);
  FixedTouchField::TouchDist = platform::Vector2(0, 800);
  Frames(1);
  EXPECT_FLOAT_EQ(car->x, -90);
}

TEST_F(VehicleSceneTest, DamageCountsByTypeAndSwitchesTheSmokeOnBelowItsThresholds) {
  struct Case {
    bool onlyExplosive;
    DamageData::DamageType type;
    float multiplier;
    float expected;
  };
  const Case cases[] = {
      {true, DamageData::DamageType::Default, 1, 0},     {true, DamageData::DamageType::Fire, 1, 0},
      {true, DamageData::DamageType::Explosion, 2, 100}, {false, DamageData::DamageType::Default, 2, 200},
      {false, DamageData::DamageType::Fire, 0.5f, 50},   {false, DamageData::DamageType::Explosion, 2, 100},
  };
  for (const Case& c : cases) {
    car->health = car->MaxHealth;
    car->DamagedOnlyByExplosive = c.onlyExplosive;
    car->defaultDamageMultiplier = c.multiplier;
    Hit(100, c.type);
    EXPECT_FLOAT_EQ(car->MaxHealth - car->health, c.expected) << c.onlyExplosive << " " << static_cast<int>(c.type);
  }
  car->DamagedOnlyByExplosive = true;
  car->health = car->MaxHealth;
  Hit(375, DamageData::DamageType::Explosion);
  EXPECT_FLOAT_EQ(car->health, 1125);
  EXPECT_FALSE(car->LowDamageEffect->ActiveSelf()) << "exactly 1125 shows none";
  Hit(1, DamageData::DamageType::Explosion);
  EXPECT_TRUE(car->LowDamageEffect->ActiveSelf());
  EXPECT_FALSE(car->HighDamageEffect->ActiveSelf());
  Hit(375, DamageData::DamageType::Explosion);
  EXPECT_TRUE(car->HighDamageEffect->ActiveSelf());
  EXPECT_FALSE(car->CriticalDamageEffect->ActiveSelf());
  Hit(450, DamageData::DamageType::Explosion);
  EXPECT_TRUE(car->CriticalDamageEffect->ActiveSelf());
  EXPECT_TRUE(car->LowDamageEffect->ActiveSelf()) << "effects stay on";
}

TEST_F(VehicleSceneTest, ADestroyedCarLeavesOneWreckAndPutsItsDriverOut) {
  Enter();
  Hit(1000, DamageData::DamageType::Explosion);
  Hit(1000, DamageData::DamageType::Explosion);
  Frames(3);
  EXPECT_EQ(world.Find("Car"), nullptr);
  int wrecks = 0;
  for (platform::BoxCollider* collider : world.FindObjectsOfType<platform::BoxCollider>()) {
    wrecks += collider->gameObject().Name() == "CarWreck";
  }
  EXPECT_EQ(wrecks, 1);
  EXPECT_FALSE(Player().vehicleIn);
  EXPECT_TRUE(Player().gameObject().ActiveSelf());
  EXPECT_FALSE(Hud().CarUi->ActiveSelf());
}

TEST_F(VehicleSceneTest, ALeavingPoseNotFiniteOrOutOfReachIsRefusedYetFreesTheSeat) {
  const float nan = std::nanf("");
  const Vector3 at = car->transform().Position();
  const Vector3 cases[] = {{nan, 0, 0}, at + Vector3(50, 0, 0)};
  for (const Vector3& pose : cases) {
    Enter();
    car->ExitVehicle_ServerRpc(pose, platform::Identity());
    EXPECT_FALSE(car->DriverSeatOccupied.Value());
    EXPECT_LT(platform::Distance(car->transform().Position(), at), 0.05f) << "the host's pose is kept";
  }
  Enter();
  car->ExitVehicle_ServerRpc(at + Vector3(1, 0, 0), platform::Identity());
  EXPECT_NEAR(car->transform().Position().x, at.x + 1, 1e-3f);
}

TEST_F(VehicleSceneTest, ACrashHurtsOthersAboveItsSpeedUpToTheLargestHitTheHostAccepts) {
  platform::GameObject& tank = *world.Find("Tank");
  std::vector<float> hits;
  tank.GetComponent<Damagable>()->onDamaged.Subscribe([&](const DamageData& data) { hits.push_back(data.force); });
  const auto crash = [&](float speed) {
    platform::Collision collision;
    collision.collider = tank.GetComponent<platform::BoxCollider>();
    collision.relativeVelocity = {speed, 0, 0};
    car->OnCollisionEnter(collision);
  };
  car->DamageSelfOnCollision = false;
  crash(1.2f);  // v² 1.44, below half of DamageMagnitude
  EXPECT_TRUE(hits.empty());
  crash(1.3f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0], 1.69f * Vehicle::kCrashDamageFactor, 1e-3f);
  crash(20);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_FLOAT_EQ(hits[1], Damagable::kLargestHitDamage) << "a fast crash sends the bound";
  tank.SetLayer(8);
  crash(20);
  EXPECT_EQ(hits.size(), 2u) << "layer 8 is ignored";
}

TEST_F(VehicleSceneTest, DrivingIntoTheWallBreaksPlates) {
  platform::GameObject& wall = *world.Find("Wall");
  const int before = StructureTestScene::PlateCount(wall);
  Enter();
  Hud().CarAccelerateDown();
  Seconds(4);
  EXPECT_NE(StructureTestScene::PlateCount(wall), before) << "plates split or fell";
}

TEST(TankClampAngleTest, KeepsThePitchWithinTheGunsArc) {
  const std::pair<float, float> cases[] = {{10, 7}, {330, 342}, {341, 342}, {0, 0}, {360, 360}, {350, 350}};
  for (const auto& [pitch, kept] : cases) EXPECT_NEAR(Tank::ClampAngle(pitch, 342, 367), kept, 1e-4f) << pitch;
}

class TankSceneTest : public VehicleSceneTest {
 protected:
  void SetUp() override {
    VehicleSceneTest::SetUp();
    car = world.Find("Tank")->GetComponent<Vehicle>();
    tank = car->GetComponent<Tank>();
    ASSERT_NE(tank, nullptr);
    Enter();
  }
  std::string Count() {
    return Hud().VehicleCrosshair->GetComponentInChildren<platform::Text>(true)->text;
  }
  float Fill() { return Hud().VehicleCrosshair->GetComponentInChildren<platform::Image>(true)->fillAmount; }
  int Rockets() { return static_cast<int>(world.FindObjectsOfType<Rocket>().size()); }

  Tank* tank = nullptr;
};

TEST_F(TankSceneTest, TheCrosshairCountsOneLoadedAndTheReserve) {
  const std::pair<int, const char*> cases[] = {{10, "1/9"}, {1, "1/0"}, {0, "0/0"}, {200, "1/100"}};
  for (const auto& [rockets, text] : cases) {
    tank->ammunition.SetValue(rockets);
    Frames(1);
    EXPECT_EQ(Count(), text) << rockets;
  }
}

TEST_F(TankSceneTest, FiringSpendsARocketOnTheHostAndReloads) {
  Hud().VehicleShootButtonDown = true;
  Frames(1);
  Hud().VehicleShootButtonDown = false;
  EXPECT_EQ(Rockets(), 1);
  EXPECT_EQ(tank->ammunition.Value(), 9);
  EXPECT_FLOAT_EQ(tank->ReloadDurationElapsed, tank->ReloadDuration);
  Seconds(1.5f);
  EXPECT_EQ(Count(), "0/9");
  EXPECT_NEAR(Fill(), 0.5f, 0.05f);
  Hud().VehicleShootButtonDown = true;
  Frames(1);
  EXPECT_EQ(tank->ammunition.Value(), 9) << "no shot during the reload";
  Seconds(2);
  EXPECT_EQ(tank->ammunition.Value(), 8);
  Hud().VehicleShootButtonDown = false;
}

TEST_F(TankSceneTest, TheHostRefusesShotsItCannotMake) {
  const Vector3 end = tank->TankMuzzleEnd->Position();
  const Vector3 ahead = tank->TankMuzzleEnd->Forward();
  const float nan = std::nanf("");
  const int before = Rockets();
  tank->Shoot_ServerRpc({nan, 0, 0}, ahead);
  tank->Shoot_ServerRpc(end + Vector3(0, 0, 40), ahead);
  tank->Shoot_ServerRpc(end, {0, 0, 0});
  EXPECT_EQ(Rockets(), before);
  EXPECT_EQ(tank->ammunition.Value(), 10);
  tank->ammunition.SetValue(0);
  tank->Shoot_ServerRpc(end + ahead, ahead);
  EXPECT_EQ(Rockets(), before) << "no rocket without ammunition";
  EXPECT_EQ(tank->ammunition.Value(), 0);
}

TEST_F(TankSceneTest, TheTowerTurnsAtItsRateAndSteeringTurnsTheTracksApart) {
  FixedTouchField::TouchDist = platform::Vector2(360, 0);  // the camera swings 180 degrees at once
  Frames(1);
  FixedTouchField::TouchDist = platform::Vector2(0, 0);
  const float start = tank->TankTower->LocalEulerAngles().y;
  Seconds(1);
  const float turned = std::abs(platform::DeltaAngle(start, tank->TankTower->LocalEulerAngles().y));
  EXPECT_GT(turned, tank->TowerRotationSpeed * 0.8f);
  EXPECT_LT(turned, tank->TowerRotationSpeed * 1.05f);

  Hud().CarAccelerateDown();
  Frames(20);
  Joystick::instance->input = {0.5f, 0};
  Frames(1);
  EXPECT_FLOAT_EQ(tank->RightWheelsSpeed.Value(), -0.5f * tank->WheelsSpeed);
  EXPECT_FLOAT_EQ(tank->LeftWheelsSpeed.Value(), 0.5f * tank->WheelsSpeed);
  Joystick::instance->input = {0, 0};
  Frames(1);
  EXPECT_FLOAT_EQ(tank->RightWheelsSpeed.Value(), tank->WheelsSpeed);
  EXPECT_LT(tank->LeftTracks->GetFloat("_Travel"), 0) << "the track texture scrolls";
  Hud().CarAccelerateUp();
  Frames(20);
  for (const VehicleWheel& wheel : car->wheels) EXPECT_FLOAT_EQ(wheel.collider->brakeTorque, car->BrakeTorque);
}

class HelicopterSceneTest : public VehicleSceneTest {
 protected:
  void SetUp() override {
    VehicleSceneTest::SetUp();
    car = world.Find("Helicopter")->GetComponent<Vehicle>();
    heli = car->GetComponent<Helicopter>();
    ASSERT_NE(heli, nullptr);
    Enter();
  }
  float Height() { return car->transform().Position().y; }

  Helicopter* heli = nullptr;
};

TEST_F(HelicopterSceneTest, TheRotorSpoolsUpForFourSecondsBeforeTheHelicopterLifts) {
  const float ground = Height();
  EXPECT_FALSE(car->rb->isKinematic) << "the owner simulates it";
  Hud().CarAccelerateDown();
  Seconds(3.8f);
  EXPECT_NEAR(Height(), ground, 0.05f) << "no lift while spooling";
  EXPECT_GT(heli->source->pitch, 1.1f);
  Seconds(1.5f);
  EXPECT_GT(Height(), ground + 0.5f);
  EXPECT_NEAR(heli->source->pitch, 1.3f, 1e-4f);
  EXPECT_NEAR(heli->source->volume, 0.45f, 1e-4f);
  EXPECT_TRUE(heli->HeliAnim->GetBool("Starting"));

  Hud().CarAccelerateUp();
  Frames(20);
  car->rb->SetVelocity({0, 0, 0});
  const float hover = Height();
  Seconds(5);
  EXPECT_NEAR(Height(), hover, 0.1f) << "released pedals hold the altitude";
}

TEST_F(HelicopterSceneTest, ItsRocketsPassItsOwnCollidersAndTheCountReadsOneLoaded) {
  Frames(1);
  EXPECT_EQ(Hud().VehicleCrosshair->GetComponentInChildren<platform::Text>(true)->text, "1/24");
  car->rb->isKinematic = true;
  car->transform().SetPosition(car->transform().Position() + Vector3(0, 6, 0));
  Hud().VehicleShootButtonDown = true;
  Frames(1);
  Hud().VehicleShootButtonDown = false;
  EXPECT_EQ(heli->ammunition.Value(), 24);
  Frames(10);
  EXPECT_FLOAT_EQ(car->health, car->MaxHealth) << "the rocket did not blow up on the helicopter";
  car->VehicleResupply_ServerRpc();
  EXPECT_EQ(heli->ammunition.Value(), heli->MaxAmmo);
}

}  // namespace
