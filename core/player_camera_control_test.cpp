// The first-person look in a headless world: the pitch limit, look-pad and mouse turns, the hands'
// sway, the aim assist's window, candidates and ties, and explosion shakes.
#include "core/player_camera_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "core/player_test_world.h"
#include "modes/ai_base.h"
#include "platform/physics/capsule_collider.h"

namespace {

using platform::Vector2;
using platform::Vector3;

// Angles read back in 0..360; this gives them in -180..180.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// A scene with one player, and helpers that drag the look pad, read the view angles and place
// soldiers at chosen screen distances.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.AddPlayer();
    scene_.Frames(2);
  }
  // TouchDist is static, so a drag left in it would turn the camera of the next test.
  void TearDown() override { FixedTouchField::TouchDist = Vector2(0); }

  // One frame with the look pad dragged by `pixels`.
  void Drag(Vector2 pixels) {
    FixedTouchField::TouchDist = pixels;
    scene_.Frames(1);
    // Look adds the drag every frame it is set, so it is cleared after one frame to make the turn
    // happen once.
    FixedTouchField::TouchDist = Vector2(0);
  }
  float CameraPitch() const { return Signed(scene_.Camera().transform().LocalEulerAngles().x); }
  float BodyYaw() const { return Signed(scene_.player->transform().EulerAngles().y); }

  // A soldier whose aim point lies 10 m ahead and `pixels` right of the centre of the virtual screen.
  AiBase& SoldierAt(float pixels, const char* name = "Soldier", float depth = 10) {
    // Turns virtual pixels into a viewport position: 100 pixels right of the centre is 740 / 1280
    // = 0.578.
    const Vector3 aim = scene_.Camera().ViewportToWorldPoint({(640 + pixels) / 1280, 0.5f, depth});
    platform::GameObject& body = scene_.World().CreateGameObject(name);
    // The aim point lies a third of a metre below eyes that are 1.5 m above the soldier's origin,
    // so the origin goes about 1.17 m below it.
    body.transform().SetPosition(aim - Vector3(0, 1.5f - 1.0f / 3.0f, 0));
    // Gives the sight ray something of the soldier's own to hit.
    platform::CapsuleCollider& capsule = body.AddComponent<platform::CapsuleCollider>();
    capsule.center = {0, 1, 0};
    capsule.radius = 0.3f;
    return body.AddComponent<AiBase>();
  }
  Vector3 Forward() const { return scene_.Camera().transform().Forward(); }

  PlayerTestWorld scene_;
};

TEST_F(CameraTest, PitchStopsAtStraightDownAndUpAlsoUnderRecoil) {
  Drag({0, -400});  // 200 degrees down
  EXPECT_NEAR(scene_.Look().rot.x, 90, 1e-4f);
  EXPECT_NEAR(CameraPitch(), 90, 0.01f);
  // 800 pixels take off 400 degrees, from 90 to -310, which the clamp stops at -90.
  Drag({0, 800});
  EXPECT_NEAR(scene_.Look().rot.x, -90, 1e-4f);
  EXPECT_NEAR(CameraPitch(), -90, 0.01f);
  // Recoil raises the view, and here it is already straight up, so this tests the second clamp,
  // the one on pitch and recoil together.
  PlayerCameraControl::ApplyRecoil({10, 0, 0});
  scene_.Frames(1);
  EXPECT_NEAR(CameraPitch(), -90, 0.01f);
}

TEST_F(CameraTest, ATenPixelDragTurnsFiveDegreesAndTheHandsSwayToTheLimit) {
  scene_.Hands().lerp = 1;  // the hands reach the frame's target at once
  Drag({10, 0});
  EXPECT_NEAR(BodyYaw(), 5, 1e-3f);
  EXPECT_NEAR(Signed(scene_.Hands().transform().LocalEulerAngles().y), -4, 1e-3f);
}

TEST_F(CameraTest, ShiftAndTheMouseTurnHalfADegreePerPixel) {
  scene_.Script().PressKey(platform::KeyCode::LeftShift);
  // This first move only sets a known pointer position; the angles are read after it, so just the
  // second move is measured.
  scene_.Script().MoveMouse({100, 100});
  scene_.Frames(1);
  const float yaw = BodyYaw();
  const float pitch = CameraPitch();
  // 20 pixels to the right at half a degree each make 10 degrees of yaw, and 10 pixels up make 5
  // of pitch.
  scene_.Script().MoveMouse({120, 110});
  scene_.Frames(1);
  EXPECT_NEAR(BodyYaw() - yaw, 10, 1e-3f);
  // The mouse's y grows upward on screen, so moving it up raises the view.
  EXPECT_NEAR(CameraPitch() - pitch, -5, 1e-3f);
}

struct WindowCase {
  const char* name;
  float pixels;
  bool pulled;
};
// GoogleTest finds this by argument type and prints the row's name in its messages instead of raw
// bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class AimWindowTest : public CameraTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(AimWindowTest, TheAssistPullsOnlyInsideItsWindow) {
  SettingsManager::AimAssist = true;
  // Without a held weapon the assist returns early, whatever the soldier's position.
  scene_.HoldWeapon("Rifle");
  SoldierAt(GetParam().pixels);
  const Vector3 before = Forward();
  scene_.Frames(1);  // chooses the target
  EXPECT_EQ(scene_.Look().AssistLock, GetParam().pulled);
  // The distance is recorded before the window is checked, so it is right for the rows that are
  // not pulled as well.
  EXPECT_NEAR(scene_.Look().distance, std::abs(GetParam().pixels), 0.5f);
  scene_.Frames(1);  // the new look takes effect
  const float turned = glm::radians(platform::Angle(before, Forward()));
  // The turn is limited by speed, not by the gap: 0.5 radians per second over one frame.
  EXPECT_NEAR(turned, GetParam().pulled ? 0.5f * PlayerTestWorld::kFrame : 0, 1e-3f);
}

// The rows rely on a dead zone wider than 5 pixels and a radius between 100 and 130. With the
// header's 0.5 for both, the middle row would fail.
INSTANTIATE_TEST_SUITE_P(Pixels, AimWindowTest,
                         ::testing::Values(WindowCase{"InsideTheDeadZone", 5, false}, WindowCase{"Inside", 100, true},
                                           WindowCase{"Outside", 130, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(CameraTest, HiddenOrDistantSoldiersAreNoCandidates) {
  // One metre beyond the assist's range of 50, with nothing in the way, so only distance can rule
  // this soldier out.
  SoldierAt(-50, "Distant", 51);
  EXPECT_TRUE(scene_.Look().GetAimAssistPoints().empty());
  SoldierAt(50, "Hidden");
  // The wall stands 5 m ahead, between the camera and the hidden soldier at 10 m; the visible one
  // placed later at 3 m is in front of it.
  scene_.Block("Wall", {0, 1.5f, 5}, {6, 4, 0.3f});
  EXPECT_TRUE(scene_.Look().GetAimAssistPoints().empty());
  AiBase& visible = SoldierAt(0, "Visible", 3);
  const auto points = scene_.Look().GetAimAssistPoints();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(glm::length(points[0] - (visible.GetRaySource() - Vector3(0, 1.0f / 3.0f, 0))), 0, 1e-4f);
}

TEST_F(CameraTest, ATieGoesToTheEarlierSoldier) {
  SettingsManager::AimAssist = true;
  scene_.HoldWeapon("Rifle");
  AiBase& first = SoldierAt(100, "First");
  // As far to the left as the first is to the right. A later candidate has to be strictly nearer
  // to win, so the first one found stays.
  SoldierAt(-100, "Second");
  scene_.Frames(1);
  EXPECT_NEAR(glm::length(scene_.Look().point - (first.GetRaySource() - Vector3(0, 1.0f / 3.0f, 0))), 0, 1e-4f);
}

struct NoAssistCase {
  const char* name;
  const char* weapon;
  bool setting;
  bool pulled;
};
void PrintTo(const NoAssistCase& c, std::ostream* os) { *os << c.name; }

class NoAssistTest : public CameraTest, public ::testing::WithParamInterface<NoAssistCase> {};

TEST_P(NoAssistTest, RecoilIsDividedOnlyWhileTheAssistHolds) {
  SettingsManager::AimAssist = GetParam().setting;
  scene_.HoldWeapon(GetParam().weapon);
  SoldierAt(20);
  PlayerCameraControl& look = scene_.Look();
  look.RecoilSnap = 0;  // recoil keeps still but for the division
  look.Recoil = {4, 0};
  // The first frame sets the lock after recoil was already handled, and the second divides once: 4
  // / 4 = 1. A third frame would divide again.
  scene_.Frames(2);
  EXPECT_EQ(look.AssistLock, GetParam().pulled);
  EXPECT_NEAR(look.Recoil.x, GetParam().pulled ? 1 : 4, 1e-4f);
}

// The hammer row has the setting on and a soldier in the window, so only the weapon's name holds
// the assist back.
INSTANTIATE_TEST_SUITE_P(Weapons, NoAssistTest,
                         ::testing::Values(NoAssistCase{"Rifle", "Rifle", true, true},
                                           NoAssistCase{"BuildingHammer", "BuildingHammer", true, false},
                                           NoAssistCase{"SettingOff", "Rifle", false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(CameraTest, TheHandsKickBackOnRecoilAndSettle) {
  HandSway& hands = scene_.Hands();
  hands.ApplyRecoil({6, 0, 0, -0.5f, 10, 4});
  // Checked after a few frames, while the kick still shows; the 150 frames further down let it die
  // away.
  scene_.Frames(5);
  EXPECT_GT(hands.CurrentRotation.x, 1);
  EXPECT_LT(hands.transform().LocalPosition().z, -0.05f);
  scene_.Frames(150);
  EXPECT_NEAR(hands.CurrentRotation.x, 0, 0.01f);
  EXPECT_NEAR(hands.transform().LocalPosition().z, 0, 0.001f);
}

TEST_F(CameraTest, OverlappingShakesStayWithinTheirForceAndEndAtRest) {
  PlayerCameraControl& look = scene_.Look();
  const Vector3 rest = look.camPos;
  look.StartCoroutine(look.ShakeCamera(0.45f, 0.2f));
  scene_.Frames(5);
  // Starts while the first shake is still running. Each sets the position from camPos, so together
  // they stay within 0.2 rather than reaching 0.4.
  look.StartCoroutine(look.ShakeCamera(0.45f, 0.2f));
  bool moved = false;
  for (int i = 0; i < 40; ++i) {
    scene_.Frames(1);
    const Vector3 offset = look.transform().LocalPosition() - rest;
    EXPECT_LE(std::abs(offset.x), 0.2f);
    EXPECT_LE(std::abs(offset.y), 0.2f);
    EXPECT_EQ(offset.z, 0);
    // Without this, a camera that never moved would pass all the limits above.
    moved = moved || glm::length(offset) > 0;
  }
  EXPECT_TRUE(moved);
  // Exact equality holds because a shake ends by writing camPos itself, not by easing toward it.
  EXPECT_EQ(look.transform().LocalPosition(), rest);
}

}  // namespace
