// The vehicles on the VehicleTest level, headless, in a single-player session: taking the seat,
// driving with the HUD's pedals and the stick, the camera orbit and its pull-in, damage and its
// effects, destruction with the driver inside, the crash rules and a crash into the wall that breaks
// plates; the tank's turret, rockets and tracks; the helicopter's spool, flight and rockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "combat/damagable.h"
#include "combat/explosive.h"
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
#include "platform/object/layers.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/render/null_backend.h"
#include "platform/render/renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "world/structure_test_scene.h"

namespace {

using platform::Vector3;

// The tests share this world and `car`. Derived fixtures run this set-up first and then point
// `car` at their own vehicle, so the helpers act on whichever vehicle is under test.
class VehicleSceneTest : public ::testing::Test {
 protected:
  // Fixed step of 50 frames a second, so Frames(5) is 0.1 s of game time and Seconds(1) is 50
  // frames.
  static constexpr float kFrame = 0.02f;

  void SetUp() override {
    // Types and the scene loader have to be in place before LoadScene can build the level's
    // objects, and the session is started before them so they wake up inside it.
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
    // A second of simulation passes before the test body, so poses it takes as a starting point
    // are not read straight from the freshly loaded scene.
    Seconds(1);
  }
  void TearDown() override {
    // Stick and drag are reached through statics, so a test that stopped early on an ASSERT would
    // otherwise hand its input to the next one. The null check matters because this also runs when
    // SetUp failed before a stick existed.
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
    // Entering is refused from too far away, so the player is first put half a metre above the
    // exit point.
    Player().transform().SetPosition(car->ExitPos->Position() + Vector3(0, 0.5f, 0));
    Frames(3);
    car->EnterVehicle_ServerRpc();
    Frames(2);
    ASSERT_EQ(Player().vehicleIn.Get(), car);
  }
  // Goes through Damagable instead of writing `health`, so the vehicle's own rules on damage type
  // and multiplier apply to the hit.
  void Hit(float force, DamageData::DamageType type) {
    car->GetComponent<Damagable>()->Damage(DamageData({}, 0, force, {}, {}, "", type));
  }

  platform::World world{"level"};
  // Borrowed from `world`. It dangles once the vehicle is destroyed, which is why the destruction
  // test looks the car up by name afterwards.
  Vehicle* car = nullptr;
};

TEST_F(VehicleSceneTest, TakingTheSeatSwitchesThePlayerAndLeavingHandsItBack) {
  EXPECT_FALSE(car->DriverVisual->ActiveSelf());
  // Checks the refusal before the accepted entry: with the seat still free, distance is the one
  // thing that can turn this request down.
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
  // Leaving goes through the HUD button while entering calls the RPC directly, so this also covers
  // the button's path to the seated vehicle.
  Hud().ExitVehicleButton();
  Frames(2);
  EXPECT_FALSE(car->DriverSeatOccupied.Value());
  EXPECT_FALSE(car->DriverVisual->ActiveSelf());
  EXPECT_FALSE(car->Engine->Enabled());
  EXPECT_FALSE(car->Camera->gameObject().ActiveSelf());
  EXPECT_TRUE(Player().gameObject().ActiveSelf());
  EXPECT_LT(platform::Distance(Player().transform().Position(), car->ExitPos->Position()), 1.0f);
}

// Wheels 0 and 1 are the steered front pair, 2 and 3 the driven rear pair. Both directions of the
// stick are tried, each on a different front wheel.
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
  // Holds the pedal for 0.4 s. Full torque can be expected here just as long as the car is still
  // below its speed limit, because the motor is cut above it.
  Frames(20);
  EXPECT_FLOAT_EQ(car->wheels[2].collider->motorTorque, car->Torque);
  EXPECT_FLOAT_EQ(car->wheels[0].collider->motorTorque, 0) << "the front wheels are not driven";
  float fastest = 0;
  // Runs for at most 2 s and stops early once the car reaches z 9, so the top speed is taken on
  // the stretch before that point.
  for (int i = 0; i < 100 && car->transform().Position().z < 9; ++i) {
    Frames(1);
    fastest = std::max(fastest, car->speed);
    if (car->speed >= car->MaxSpeed) {
      EXPECT_FLOAT_EQ(car->wheels[3].collider->motorTorque, 0);
    }
  }
  // The limit cuts the motor and does not clamp the velocity, so the car must overshoot it a
  // little. With a limit of 10, a top speed between 10 and 16 would pass.
  EXPECT_GT(fastest, car->MaxSpeed) << "the car reaches the limit";
  EXPECT_LT(fastest, car->MaxSpeed * 1.6f);

  Hud().CarAccelerateUp();
  Hud().CarBrakes = 1;
  Frames(1);
  // Unlike the motor, the brake acts on the front wheels as well as the rear ones.
  for (const VehicleWheel& wheel : car->wheels) EXPECT_FLOAT_EQ(wheel.collider->brakeTorque, car->BrakeTorque);
  Hud().CarBrakes = 0;
  Frames(1);
  for (const VehicleWheel& wheel : car->wheels) EXPECT_FLOAT_EQ(wheel.collider->brakeTorque, 0);
}

TEST_F(VehicleSceneTest, TheCameraPitchStopsAtNinetyDegreesAndTheYawTurnsOn) {
  Enter();
  // With the touch field disabled in SetUp nothing resets this drag, so it is applied again on
  // each of the three frames. Pitch `x` stops at 90 while yaw `y` runs past 360 without wrapping.
  FixedTouchField::TouchDist = platform::Vector2(400, -400);
  Frames(3);
  EXPECT_FLOAT_EQ(car->x, 90);
  EXPECT_GT(car->y, 360);
  // A single frame has to carry the pitch from 90 across the full 180 degrees and still stop at
  // -90, so the clamp must hold for large steps too.
  FixedTouchField::TouchDist = platform::Vector2(0, 800);
  Frames(1);
  EXPECT_FLOAT_EQ(car->x, -90);
}

TEST_F(VehicleSceneTest, AWallPullsTheCameraInHalfAMetreShortOfItButAPropOrATriggerDoesNot) {
  Enter();
  Seconds(2);  // the camera rests at its parent, 5 m behind and 2 m up
  const Vector3 centre = car->CameraOrbitCenter->Position();
  const Vector3 rest = car->Camera->transform().Position();
  const Vector3 along = platform::Normalized(rest - centre);
  // A wall across the way 2.5 m behind the orbit centre: its face is where the ray meets it.
  platform::GameObject& wall = world.CreateGameObject("CameraWall");
  // The box is 0.2 m thick around its centre, so a centre 2.6 m back puts the near face 2.5 m
  // back.
  wall.transform().SetPosition(centre + Vector3(0, 0, -2.6f));
  auto& box = wall.AddComponent<platform::BoxCollider>();
  box.size = {6, 8, 0.2f};
  // The camera's ray slopes upwards, so it travels further than 2.5 m before it meets the face.
  // With the camera 5 m behind and 2 m up, along.z is about 0.93 and the face is 2.69 m along the
  // ray; half a metre less leaves 2.19 m.
  const float toFace = 2.5f / std::abs(along.z);
  struct Case {
    const char* what;
    bool prop;
    bool trigger;
    float distance;
  };
  // One box serves all three cases. Solid on the default layer it shortens the distance; on the
  // Prop layer or as a trigger it has to leave the camera at rest.
  const Case cases[] = {{"a wall", false, false, toFace - Vehicle::kCameraWallGap},
                        {"a prop", true, false, platform::Distance(rest, centre)},
                        {"a trigger", false, true, platform::Distance(rest, centre)}};
  for (const Case& c : cases) {
    wall.SetLayer(c.prop ? platform::Layers::NameToLayer("Prop") : 0);
    box.isTrigger = c.trigger;
    // The camera gets two seconds to reach its new place, including the way back out after the
    // wall case.
    Seconds(2);
    const Vector3 camera = car->Camera->transform().Position();
    EXPECT_NEAR(platform::Distance(camera, centre), c.distance, 0.05f) << c.what;
    // A dot product above 0.999 allows about 2.6 degrees, so the camera has to slide along its ray
    // and not sideways or upwards.
    EXPECT_GT(glm::dot(platform::Normalized(camera - centre), along), 0.999f) << c.what << ": along the ray";
  }
}

TEST_F(VehicleSceneTest, DamageCountsByTypeAndSwitchesTheSmokeOnBelowItsThresholds) {
  struct Case {
    bool onlyExplosive;
    DamageData::DamageType type;
    float multiplier;
    float expected;
  };
  // A hit of 100 with multiplier 2 costs 200 as Default but 100 as Explosion, so blasts ignore the
  // multiplier. With the explosive-only flag set, Default and Fire cost nothing.
  const Case cases[] = {
      {true, DamageData::DamageType::Default, 1, 0},     {true, DamageData::DamageType::Fire, 1, 0},
      {true, DamageData::DamageType::Explosion, 2, 100}, {false, DamageData::DamageType::Default, 2, 200},
      {false, DamageData::DamageType::Fire, 0.5f, 50},   {false, DamageData::DamageType::Explosion, 2, 100},
  };
  for (const Case& c : cases) {
    // Refilled for each case so that the loss measured is from one hit. The largest loss is 200 of
    // 1500, which keeps the smoke effects off until the checks below.
    car->health = car->MaxHealth;
    car->DamagedOnlyByExplosive = c.onlyExplosive;
    car->defaultDamageMultiplier = c.multiplier;
    Hit(100, c.type);
    EXPECT_FLOAT_EQ(car->MaxHealth - car->health, c.expected) << c.onlyExplosive << " " << static_cast<int>(c.type);
  }
  car->DamagedOnlyByExplosive = true;
  car->health = car->MaxHealth;
  // Health runs 1500, 1125, 1124, 749 and 299 through these hits. The first effect needs health
  // strictly below 1125, the second is on at 749 and the third at 299; each is checked to be off
  // one stage earlier.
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
  // The first blast leaves 500 of 1500 and the second takes more than that, so the car dies with
  // health to spare on the hit and with the driver still seated.
  Hit(1000, DamageData::DamageType::Explosion);
  Hit(1000, DamageData::DamageType::Explosion);
  Frames(3);
  EXPECT_EQ(world.Find("Car"), nullptr);
  int wrecks = 0;
  // Wrecks are counted by their box colliders, so a wreck carrying two boxes would count twice.
  // The sum catches a car that leaves a second wreck behind.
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
  // One pose fails as not a number, the other as 50 m from where the host has the car.
  const Vector3 cases[] = {{nan, 0, 0}, at + Vector3(50, 0, 0)};
  for (const Vector3& pose : cases) {
    // Entering again on each pass works because the refused pose still freed the seat; a seat left
    // occupied would make the next Enter fail.
    Enter();
    car->ExitVehicle_ServerRpc(pose, platform::Identity());
    // Read with no frame stepped in between, as the RPC takes effect at once in this session.
    EXPECT_FALSE(car->DriverSeatOccupied.Value());
    EXPECT_LT(platform::Distance(car->transform().Position(), at), 0.05f) << "the host's pose is kept";
  }
  Enter();
  // The counterpart to the refusals: a pose 1 m away is within reach, so the car itself is moved
  // there.
  car->ExitVehicle_ServerRpc(at + Vector3(1, 0, 0), platform::Identity());
  EXPECT_NEAR(car->transform().Position().x, at.x + 1, 1e-3f);
}

TEST_F(VehicleSceneTest, ACrashHurtsOthersAboveItsSpeedUpToTheLargestHitTheHostAccepts) {
  platform::GameObject& tank = *world.Find("Tank");
  std::vector<float> hits;
  tank.GetComponent<Damagable>()->onDamaged.Subscribe([&](const DamageData& data) { hits.push_back(data.force); });
  // Builds the collision by hand and calls the handler directly, so the impact speed is exact and
  // no physics step takes part.
  const auto crash = [&](float speed) {
    platform::Collision collision;
    collision.collider = tank.GetComponent<platform::BoxCollider>();
    collision.relativeVelocity = {speed, 0, 0};
    car->OnCollisionEnter(collision);
  };
  // Keeps the car from being hurt by its own crashes, which here include several at speed 20.
  car->DamageSelfOnCollision = false;
  crash(1.2f);  // v² 1.44, below half of DamageMagnitude
  EXPECT_TRUE(hits.empty());
  // 1.3 squared is 1.69, just over the 1.5 that is half of DamageMagnitude. The force sent is that
  // square times the crash factor.
  crash(1.3f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0], 1.69f * Vehicle::kCrashDamageFactor, 1e-3f);
  // The square is now 400, whose product is over what one hit may carry, so the force is cut to
  // the bound instead of the host turning the hit down.
  crash(20);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_FLOAT_EQ(hits[1], Damagable::kLargestHitDamage) << "a fast crash sends the bound";
  // The same crash that did damage a moment ago must add nothing on these layers, so `hits` stays
  // at the two entries from before.
  for (int layer : {8, 17}) {
    tank.SetLayer(layer);
    crash(20);
    EXPECT_EQ(hits.size(), 2u) << "layer " << layer << " is ignored";
  }
}

TEST_F(VehicleSceneTest, ACrashHurtsTheCarItselfAboveItsThresholdButNotOnExplosivesOrRockets) {
  std::vector<DamageData> own;
  car->GetComponent<Damagable>()->onDamaged.Subscribe([&](const DamageData& data) { own.push_back(data); });
  // The return type is spelled out because a lambda would otherwise deduce a value and try to copy
  // the object.
  const auto thing = [&](const char* name, platform::Vector3 at) -> platform::GameObject& {
    platform::GameObject& o = world.CreateGameObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<platform::BoxCollider>();
    return o;
  };
  platform::GameObject& post = thing("Post", {30, 0.5f, 0});
  platform::GameObject& charge = thing("Charge", {30, 0.5f, 5});
  charge.AddComponent<Explosive>();
  platform::GameObject& rocket = thing("RocketBody", {30, 0.5f, 10});
  rocket.AddComponent<Rocket>();
  struct Case {
    platform::GameObject* other;
    float speed;
    bool hurts;
  };
  // The squares are 0.9025 and 1.1025 for the first two cases, so the threshold lies between them.
  // The charge and the rocket are hit at 5, far above it, to show that what was hit decides and
  // not the speed.
  const Case cases[] = {{&post, 0.95f, false}, {&post, 1.05f, true},  {&charge, 5, false},
                        {&rocket, 5, false},   {&post, 40, true}};  // v² 1600: the most the host accepts
  for (const Case& c : cases) {
    own.clear();
    // Zeroed so that the strength of the crash comes from the case's relativeVelocity alone.
    car->LastVelocity = {0, 0, 0};
    platform::Collision collision;
    collision.collider = c.other->GetComponent<platform::BoxCollider>();
    collision.relativeVelocity = {0, 0, c.speed};
    car->OnCollisionEnter(collision);
    // Has to be an ASSERT: it leaves the test before own[0] is read from an empty vector.
    ASSERT_EQ(own.size(), c.hurts ? 1u : 0u) << c.other->Name() << " at " << c.speed;
    if (!c.hurts) continue;
    EXPECT_NEAR(own[0].force, std::min(c.speed * c.speed * car->SelfDamageMultiplier, Damagable::kLargestHitDamage),
                1e-3f);
    EXPECT_EQ(own[0].damageType, DamageData::DamageType::Explosion) << "it counts on a vehicle hurt only by blasts";
    EXPECT_LT(car->health, car->MaxHealth);
  }
}

TEST_F(VehicleSceneTest, AStructureHitDamagesAtFourPointsAboveItsThresholdAndTheCarKeepsItsMotion) {
  car->DamageSelfOnCollision = false;
  platform::GameObject& structure = world.CreateGameObject("Structure");
  // The tag sets this box apart from the plain posts of the other tests and selects the handling
  // of structures.
  structure.SetTag("QuadTreeParent");
  structure.transform().SetPosition({0, 0.5f, 40});
  structure.AddComponent<platform::BoxCollider>();
  // A probe at each of six contact points, far enough apart that each point's damage reaches one.
  std::vector<int> probed(6, 0);
  platform::Collision collision;
  collision.collider = structure.GetComponent<platform::BoxCollider>();
  for (int i = 0; i < 6; ++i) {
    // Puts the probes 10 m apart along x, from -30 to 20.
    const Vector3 at(-30.0f + 10.0f * static_cast<float>(i), 0.5f, 60);
    platform::GameObject& probe = world.CreateGameObject("Probe");
    probe.transform().SetPosition(at);
    probe.AddComponent<platform::BoxCollider>();
    Damagable& target = probe.AddComponent<Damagable>();
    target.OnlyDirectDamage = false;
    // `i` is captured by value so each handler keeps its own index; by reference they would all
    // refer to a loop variable that is gone by the time damage arrives.
    target.onDamaged.Subscribe([&probed, i](const DamageData&) { ++probed[i]; });
    platform::ContactPoint contact;
    contact.point = at;
    contact.normal = {0, 0, -1};
    collision.contacts.push_back(contact);
  }
  struct Case {
    float speed;  // at the last step; the solver has all but stopped the car
    bool damages;
  };
  for (const Case c : {Case{1.7f, false}, Case{1.8f, true}}) {  // v² 2.89 and 3.24 around DamageMagnitude 3
    std::fill(probed.begin(), probed.end(), 0);
    // The speed has to be taken from LastVelocity. Judged by the body's present 0.05, whose square
    // is 0.0025, neither case would do damage.
    car->LastVelocity = {0, 0, c.speed};
    car->LastAngVelocity = {0, 0.5f, 0};
    car->rb->SetVelocity({0, 0, 0.05f});
    car->rb->SetAngularVelocity({0, 0, 0});
    car->OnCollisionEnter(collision);
    // Six contacts are offered but just the first four deal damage, once each and in the order of
    // the list.
    const std::vector<int> expected =
        c.damages ? std::vector<int>{1, 1, 1, 1, 0, 0} : std::vector<int>{0, 0, 0, 0, 0, 0};
    EXPECT_EQ(probed, expected) << c.speed;
    // Checked in both cases, so the earlier motion is given back even when the impact is too weak
    // to damage anything.
    EXPECT_NEAR(car->rb->Velocity().z, c.speed, 1e-4f) << "the motion before the impact comes back";
    EXPECT_NEAR(car->rb->AngularVelocity().y, 0.5f, 1e-4f);
  }
}

TEST_F(VehicleSceneTest, DrivingIntoTheWallBreaksPlates) {
  platform::GameObject& wall = *world.Find("Wall");
  const int before = StructureTestScene::PlateCount(wall);
  Enter();
  Hud().CarAccelerateDown();
  Seconds(4);
  // Compares for a difference and not for fewer plates, since splitting a plate can raise the
  // count while a falling one lowers it.
  EXPECT_NE(StructureTestScene::PlateCount(wall), before) << "plates split or fell";
}

TEST(TankClampAngleTest, KeepsThePitchWithinTheGunsArc) {
  // The arc from 342 to 367 crosses 360, so 367 is a pitch of 7. A pitch of 10 counts as 370, is
  // cut to 367 and comes back as 7, while 330 is raised to 342. Both 0 and 360 lie inside and keep
  // the form they came in.
  const std::pair<float, float> cases[] = {{10, 7}, {330, 342}, {341, 342}, {0, 0}, {360, 360}, {350, 350}};
  for (const auto& [pitch, kept] : cases) EXPECT_NEAR(Tank::ClampAngle(pitch, 342, 367), kept, 1e-4f) << pitch;
}

// Starts each test with the player seated in the tank. `car` is switched before Enter, which would
// otherwise seat the player in the car.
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
  // Share of the reload that is done: near 0 just after a shot and near 1 when the gun is ready
  // again.
  float Fill() { return Hud().VehicleCrosshair->GetComponentInChildren<platform::Image>(true)->fillAmount; }
  int Rockets() { return static_cast<int>(world.FindObjectsOfType<Rocket>().size()); }

  Tank* tank = nullptr;
};

TEST_F(TankSceneTest, TheCrosshairCountsOneLoadedAndTheReserve) {
  // The loaded rocket comes out of the total, so 10 reads as 1 and 9. With none left the reserve
  // would be -1 and is held at 0; with 200 it would be 199 and is held at 100.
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
  // The reload clock counts down, so right after a shot it stands at the full duration.
  EXPECT_FLOAT_EQ(tank->ReloadDurationElapsed, tank->ReloadDuration);
  const Vector3 end = tank->TankMuzzleEnd->Position();
  const Vector3 ahead = tank->TankMuzzleEnd->Forward();
  Frames(3);
  ASSERT_EQ(Rockets(), 1);
  // Projects the flight onto the barrel's direction: a rocket sent backwards gives a negative
  // number, and one stuck in the gun gives nearly 0.
  EXPECT_GT(glm::dot(world.FindObjectOfType<Rocket>()->transform().Position() - end, ahead), 3.0f)
      << "the rocket flies out of the gun";
  // With the three frames above this makes 1.5 s since the shot, half of the reload. The count
  // shows all 9 remaining rockets after "0/", as none is loaded yet.
  Seconds(1.44f);
  EXPECT_EQ(Count(), "0/9");
  EXPECT_NEAR(Fill(), 0.5f, 0.05f);
  // The button stays down from here. The press is ignored while the reload runs, then the held
  // button fires as soon as it ends, about 3 s after the first shot, and a third shot is not yet
  // due when the count is read.
  Hud().VehicleShootButtonDown = true;
  Frames(1);
  EXPECT_EQ(tank->ammunition.Value(), 9) << "no shot during the reload";
  Seconds(2);
  EXPECT_EQ(tank->ammunition.Value(), 8);
  Hud().VehicleShootButtonDown = false;
}

TEST_F(TankSceneTest, TheStickTurnsItOnTheSpotAndResupplyRefillsIt) {
  const Vector3 at = car->transform().Position();
  const float yaw = car->transform().EulerAngles().y;
  Joystick::instance->input = {1, 0};
  Seconds(1);
  Joystick::instance->input = {0, 0};
  // TankSteerTorque works as degrees per second here, so one second of full stick turns the tank
  // by that number. DeltaAngle keeps the result right when the yaw passes 360.
  EXPECT_NEAR(std::abs(platform::DeltaAngle(yaw, car->transform().EulerAngles().y)), car->TankSteerTorque, 2.0f);
  const Vector3 moved = car->transform().Position() - at;
  EXPECT_LT(std::hypot(moved.x, moved.z), 0.3f) << "turning on the spot";

  tank->ammunition.SetValue(3);
  car->VehicleResupply_ServerRpc();
  EXPECT_EQ(tank->ammunition.Value(), Tank::kFullLoad);
}

TEST_F(TankSceneTest, ARocketFromTheTurretTurnedToTheWallBreaksPlates) {
  platform::GameObject& wall = *world.Find("Wall");
  const int before = StructureTestScene::PlateCount(wall);
  const Vector3 to = wall.transform().Position() + Vector3(0, 2, 0) - tank->TankTower->Position();
  // `y` is the camera's yaw relative to the hull, so the hull's heading is taken off the bearing.
  // Bearings are measured from +z: a wall straight along +x is at 90 degrees, and with the hull
  // already at 90 the result is 0.
  car->y = platform::DeltaAngle(car->transform().EulerAngles().y, glm::degrees(std::atan2(to.x, to.z)));
  Seconds(2.5f);  // the tower turns at 30 degrees a second
  Hud().VehicleShootButtonDown = true;
  Frames(1);
  Hud().VehicleShootButtonDown = false;
  Seconds(2);
  EXPECT_NE(StructureTestScene::PlateCount(wall), before) << "plates split or fell";
}

TEST_F(TankSceneTest, TheHostRefusesShotsItCannotMake) {
  const Vector3 end = tank->TankMuzzleEnd->Position();
  const Vector3 ahead = tank->TankMuzzleEnd->Forward();
  const float nan = std::nanf("");
  const int before = Rockets();
  // Three refusals, each for one reason: a point that is not a number, one 40 m from the muzzle,
  // and a direction without length. None may cost a rocket.
  tank->Shoot_ServerRpc({nan, 0, 0}, ahead);
  tank->Shoot_ServerRpc(end + Vector3(0, 0, 40), ahead);
  tank->Shoot_ServerRpc(end, {0, 0, 0});
  EXPECT_EQ(Rockets(), before);
  EXPECT_EQ(tank->ammunition.Value(), 10);
  tank->ammunition.SetValue(0);
  // Fired 1 m ahead of the muzzle with a proper direction, so the empty magazine is what stops it.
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
  // The target is 180 degrees away and the tower covers about 30 in this second, so it is still
  // turning at the end and the angle gives its rate.
  const float turned = std::abs(platform::DeltaAngle(start, tank->TankTower->LocalEulerAngles().y));
  EXPECT_GT(turned, tank->TowerRotationSpeed * 0.8f);
  EXPECT_LT(turned, tank->TowerRotationSpeed * 1.05f);

  Hud().CarAccelerateDown();
  Frames(20);
  Joystick::instance->input = {0.5f, 0};
  Frames(1);
  // The pedal is still held, yet the tracks run at -0.5 and 0.5 of full speed: a deflected stick
  // takes over from the pedal instead of adding to it.
  EXPECT_FLOAT_EQ(tank->RightWheelsSpeed.Value(), -0.5f * tank->WheelsSpeed);
  EXPECT_FLOAT_EQ(tank->LeftWheelsSpeed.Value(), 0.5f * tank->WheelsSpeed);
  Joystick::instance->input = {0, 0};
  Frames(1);
  EXPECT_FLOAT_EQ(tank->RightWheelsSpeed.Value(), tank->WheelsSpeed);
  EXPECT_LT(tank->LeftTracks->GetFloat("_Travel"), 0) << "the track texture scrolls";
  Hud().CarAccelerateUp();
  Frames(20);
  // With neither pedal nor stick in use the tank brakes itself, whereas the car's wheels roll free
  // until its brake is pressed.
  for (const VehicleWheel& wheel : car->wheels) EXPECT_FLOAT_EQ(wheel.collider->brakeTorque, car->BrakeTorque);
}

TEST_F(TankSceneTest, BothTracksAreDrawnEachWithItsOwnMaterial) {
  Hud().CarAccelerateDown();
  Frames(10);
  // The cast holds because the tests run on the null backend, which keeps the draw lists of the
  // last frame for inspection.
  const auto& views =
      static_cast<const platform::NullBackend&>(world.GetSystem<platform::Renderer>().Backend()).LastViews();
  int left = 0;
  int right = 0;
  for (const platform::CameraView& view : views) {
    for (const platform::DrawItem& draw : view.opaque) {
      // Materials are compared by address. If both tracks shared one, a count would be 2 or 0
      // instead of 1 each.
      left += draw.material.get() == tank->LeftTracks.get();
      right += draw.material.get() == tank->RightTracks.get();
    }
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
  EXPECT_LT(tank->RightTracks->GetFloat("_Travel"), 0) << "the right track scrolls too";
}

// Starts each test with the player seated in the helicopter, in the same order as the tank's
// set-up.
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
  const platform::Quaternion standing = car->transform().Rotation();
  EXPECT_FALSE(car->rb->isKinematic) << "the owner simulates it";
  Hud().CarAccelerateDown();
  // Pedal and stick are both held through the spool, so a helicopter that obeyed either too early
  // would show it in height or rotation.
  Joystick::instance->input = {1, 1};
  Seconds(3.8f);
  EXPECT_NEAR(Height(), ground, 0.05f) << "no lift while spooling";
  // The absolute value is needed because a quaternion and its negative are the same rotation. The
  // bound allows a turn of about 1.6 degrees.
  EXPECT_GT(glm::abs(glm::dot(car->transform().Rotation(), standing)), 0.9999f) << "no steering while spooling";
  EXPECT_GT(heli->source->pitch, 1.1f);
  // Centred before the rotor is ready, so the lift measured next is not tilted by the stick.
  Joystick::instance->input = {0, 0};
  while (heli->StartElapsed < heli->StartDuration) Frames(1);
  Frames(1);
  const float rising = car->rb->Velocity().y;
  Frames(5);
  // Speed gained over five frames divided by 0.1 s is the acceleration: a gain of 0.3 would mean
  // 3. The first frame after the spool is left out of the measurement.
  EXPECT_NEAR((car->rb->Velocity().y - rising) / (5 * kFrame), heli->VerticalForce, 0.4f) << "full pedal adds its force";
  Seconds(1.5f);
  EXPECT_GT(Height(), ground + 0.5f);
  EXPECT_NEAR(heli->source->pitch, 1.3f, 1e-4f);
  EXPECT_NEAR(heli->source->volume, 0.45f, 1e-4f);
  EXPECT_TRUE(heli->HeliAnim->GetBool("Starting"));

  Hud().CarAccelerateUp();
  Seconds(8);
  EXPECT_LT(std::abs(car->rb->Velocity().y), 0.2f) << "the air stops the climb once the pedal is released";
  // Taken after the climb has died down, so the next five seconds show drift alone.
  const float hover = Height();
  Seconds(5);
  EXPECT_NEAR(Height(), hover, 0.1f) << "released pedals hold the altitude";
}

TEST_F(HelicopterSceneTest, ItsRocketsPassItsOwnCollidersAndTheCountReadsOneLoaded) {
  Frames(1);
  EXPECT_EQ(Hud().VehicleCrosshair->GetComponentInChildren<platform::Text>(true)->text, "1/24");
  // Made kinematic so it stays where it is put, 6 m up, instead of falling while the rocket is
  // followed.
  car->rb->isKinematic = true;
  car->transform().SetPosition(car->transform().Position() + Vector3(0, 6, 0));
  Hud().VehicleShootButtonDown = true;
  Frames(1);
  Hud().VehicleShootButtonDown = false;
  EXPECT_EQ(heli->ammunition.Value(), 24);
  const Vector3 muzzle = heli->RocketLauncherMuzzle->Position();
  const Vector3 ahead = heli->RocketLauncherMuzzle->Forward();
  Frames(3);
  ASSERT_NE(world.FindObjectOfType<Rocket>(), nullptr);
  EXPECT_GT(glm::dot(world.FindObjectOfType<Rocket>()->transform().Position() - muzzle, ahead), 3.0f)
      << "the rocket flies out of the launcher";
  // Ten frames after the shot a rocket that had struck its own helicopter would have cost it
  // health.
  Frames(7);
  EXPECT_FLOAT_EQ(car->health, car->MaxHealth) << "the rocket did not blow up on the helicopter";
  car->VehicleResupply_ServerRpc();
  EXPECT_EQ(heli->ammunition.Value(), heli->MaxAmmo);
}

}  // namespace
