// The small HUD pieces: the fading image, the billboard, the VR switch in PlayerTest, the debug
// camera of DestructionTest, and keys typed into the open chat.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/camera_facer.h"
#include "core/chat.h"
#include "core/debug_camera.h"
#include "core/player_test_world.h"
#include "core/ui_fade_out.h"
#include "core/vr_manager.h"
#include "platform/app/application.h"
#include "platform/input/ui_input_bridge.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "world/destruction_manager.h"

namespace {

using platform::Vector3;

// The first 60 steps of 1/60 s must leave alpha at exactly 1, so the count of fading frames starts
// from a known point.
TEST(UiFadeOutTest, StaysOpaqueForASecondThenFadesAndGoesAfter135Frames) {
  PlayerTestWorld scene(false, false, false);
  platform::World& world = scene.World();
  platform::GameObject& flash = world.CreateGameObject("Flash");
  auto& image = flash.AddComponent<platform::Image>();
  image.color = {1, 0.2f, 0.2f, 1};
  flash.AddComponent<UiFadeOut>();
  const float frame = 1.0f / 60;
  for (int i = 0; i < 60; ++i) {
    world.Step(frame);
    ASSERT_EQ(image.color.a, 1) << "frame " << i;
  }
  const platform::Ref<platform::GameObject> alive(&flash);
  int fading = 0;
  // Each step adds at most one: either the image is still there and partly clear, or it has just
  // gone. The frame that removes it is therefore among the 135, and the cap of 200 ends the loop
  // for an image that fades but stays.
  while (alive && fading < 200) {
    world.Step(frame);
    if (alive && alive->GetComponent<platform::Image>()->color.a < 1) ++fading;
    if (!alive) ++fading;
  }
  EXPECT_EQ(fading, 135);
}

TEST(CameraFacerTest, TurnsItsForwardTowardTheMainCamera) {
  PlayerTestWorld scene(false, false, false);
  platform::World& world = scene.World();
  platform::GameObject& eye = world.CreateGameObject("Eye");
  eye.SetTag("MainCamera");
  eye.AddComponent<platform::Camera>();
  eye.transform().SetPosition({4, 2, 0});
  platform::GameObject& plate = world.CreateGameObject("Plate");
  plate.AddComponent<CameraFacer>();
  world.StepFrames(1);
  // The plate stands at the origin, so the direction to the camera is the camera's own position,
  // normalised; a dot product of 1 means the two directions agree.
  EXPECT_NEAR(glm::dot(plate.transform().Forward(), glm::normalize(Vector3(4, 2, 0))), 1, 1e-4f);
}

class SceneTest : public ::testing::Test {
 protected:
  // Runs two frames after the load, so the tests look at a scene that has already been updated and
  // not at its freshly loaded state.
  void Load(const char* name) {
    platform::Content::InstallSceneLoader();
    world().LoadScene(name);
    scene_.Frames(2);
  }
  platform::World& world() { return scene_.World(); }

  PlayerTestWorld scene_{false, false, false};
};

// The VR switch is set through a static call and outlives a test's world, so it is turned off in
// TearDown, which runs even when an ASSERT has ended the test early.
class VrSceneTest : public SceneTest {
 protected:
  void TearDown() override { platform::Application::SetVrEnabled(false); }
};

TEST_F(VrSceneTest, OutsideVrTheSwitchRemovesItselfAndItsRig) {
  Load("PlayerTest");
  EXPECT_EQ(world().Find("VrManager"), nullptr);
  // Passing true counts inactive objects as well, so a switch that was merely turned off would
  // still fail here.
  EXPECT_EQ(world().FindObjectsOfType<VrManager>(true).size(), 0u);
  platform::Camera* main = platform::Camera::Main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->gameObject().Name(), "Camera");
  EXPECT_NE(main->GetComponent<PlayerCameraControl>(), nullptr);
  EXPECT_FALSE(world().Find("Hud")->GetComponent<platform::Canvas>()->IsWorldSpace());
}

TEST_F(VrSceneTest, InVrTheRigsCameraSeesTheHudInTheWorld) {
  platform::Application::SetVrEnabled(true);
  Load("PlayerTest");
  platform::GameObject* vr = world().Find("VrManager");
  ASSERT_NE(vr, nullptr);
  platform::GameObject& rig = vr->transform().Find("VrRig")->gameObject();
  EXPECT_TRUE(rig.ActiveSelf());
  // Compares addresses, not names: the main camera must be the rig's very own object, while the
  // player's camera below is inactive.
  EXPECT_EQ(&platform::Camera::Main()->gameObject(), &rig.transform().Find("Camera")->gameObject());
  EXPECT_FALSE(PlayerCameraControl::instance.Get()->gameObject().ActiveSelf());
  platform::GameObject* hud = world().Find("Hud");
  auto* canvas = hud->GetComponent<platform::Canvas>();
  EXPECT_TRUE(canvas->IsWorldSpace());
  const Vector3 spot = rig.transform().Find("Camera/VrCanvasPos")->Position();
  EXPECT_LT(platform::Distance(hud->transform().Position(), spot), 1e-4f);
  EXPECT_NEAR(hud->transform().LocalScale().x, VrManager::kCanvasScale, 1e-7f);
  // It keeps the size it had on the screen, 1280 x 720 units at the HUD's reference resolution.
  EXPECT_EQ(canvas->Size(), platform::Vector2(1280, 720));
}

TEST_F(SceneTest, TheDebugCameraIsOffAndAPressOverAWallBreaksItFinely) {
  Load("DestructionTest");
  ASSERT_EQ(world().FindObjectsOfType<DebugCamera>(true).size(), 1u);
  platform::GameObject* debug = &world().FindObjectsOfType<DebugCamera>(true).front()->gameObject();
  EXPECT_EQ(debug->Name(), "DebugCamera");
  EXPECT_FALSE(debug->ActiveSelf());
  // Aim it at the middle of the first plate of a wall, 3 m off.
  platform::GameObject* wall = world().FindGameObjectsWithTag("QuadTreeParent").front();
  platform::Transform* plate = wall->transform().Children().front();
  const Vector3 centre = plate->Position();
  // Finds the plate's thinnest local axis, which is the way through the wall. Right is the first
  // guess and also stands when scales tie; with a scale of (2, 0.1, 3), y is below both others and
  // Up is taken.
  Vector3 thin = plate->Right();
  const Vector3 s = plate->LossyScale();
  if (s.y < s.x && s.y < s.z) thin = plate->Up();
  if (s.z < s.x && s.z < s.y) thin = plate->Forward();
  debug->transform().SetPosition(centre - thin * 3.0f);
  debug->transform().LookAt(centre);
  auto& physics = world().GetSystem<platform::PhysicsWorld>();
  // The hit is recorded before the camera is switched on, since the press breaks the plates and
  // the same ray could then meet something else.
  auto aim = physics.Raycast(debug->transform().Position(), debug->transform().Forward());
  ASSERT_TRUE(aim.has_value());
  const std::size_t before = wall->transform().Children().size();
  debug->SetActive(true);
  scene_.Script().PressMouse(0);
  // The button stays down for 60 frames, but the camera acts on the press alone, so this is one
  // blow with time for the wall to split.
  scene_.Frames(60);
  scene_.Script().ReleaseMouse(0);
  scene_.Frames(2);
  // Both start at the largest float so that the first plate replaces them. The nearest distance is
  // measured to plate centres, not to their edges.
  float smallest = std::numeric_limits<float>::max();
  float nearest = std::numeric_limits<float>::max();
  for (platform::Transform* p : wall->transform().Children()) {
    smallest = std::min(smallest, DestructionManager::GetVoxelSize(p->LossyScale()));
    nearest = std::min(nearest, platform::Distance(p->Position(), aim->point));
  }
  EXPECT_GT(wall->transform().Children().size(), before);
  // Split down to the 0.1 m voxel, not finer, and cleared about 0.3 m around the hit.
  EXPECT_LE(smallest, DebugCamera::kVoxelSize + 1e-4f);
  // The lower limit is 0.05 m, so splitting the 0.1 m pieces in half once more would fail.
  EXPECT_GT(smallest, DebugCamera::kVoxelSize / 2);
  // The damage radius is 0.3 m; the range from 0.2 to 0.5 leaves room for whole pieces whose
  // centres lie a little to either side of it.
  EXPECT_GT(nearest, 0.2f);
  EXPECT_LT(nearest, 0.5f);
}

TEST_F(SceneTest, KeysTypedIntoTheOpenChatReachTheFieldAndDoNotReload) {
  world().GetSystem<platform::UiInputBridge>();
  Load("PlayerTest");
  WeaponController& rig = *WeaponController::instance.Get();
  PlayerInventory& inventory = *PlayerInventory::instance.Get();
  // The weapon is searched for by name because its index depends on what the inventory holds.
  for (std::size_t i = 0; i < inventory.items.size(); ++i) {
    if (inventory.items[i]->WeaponData->name == "M1911") inventory.SelectWeapon(static_cast<std::int32_t>(i), true);
  }
  scene_.Frames(100);
  ASSERT_EQ(inventory.GetWeaponInHands(), "M1911");
  int reloads = 0;
  rig.onReload.Subscribe([&] { ++reloads; });
  // Sends the key and the character it types as two inputs, as a keyboard does. Ammo goes back to
  // 1 each time, so both calls begin with the same count and only the chat's focus differs.
  const auto typeR = [&] {
    inventory.WeaponInHands->Ammo = 1;
    scene_.Script().TapKey(platform::KeyCode::R);
    scene_.Script().Type("r");
    scene_.Frames(3);
  };
  typeR();
  EXPECT_EQ(reloads, 1);  // the key reloads while nothing has the keyboard
  Chat& chat = *Chat::instance.Get();
  chat.ToggleChat();
  ASSERT_TRUE(chat.ChatField->IsFocused());
  // Clears the one reload counted before the chat was opened, so a single further reload would
  // show.
  reloads = 0;
  typeR();
  EXPECT_EQ(reloads, 0);
  // Exactly one "r": the character typed while the chat was closed must not turn up in the field.
  EXPECT_EQ(chat.ChatField->GetText(), "r");
}

}  // namespace
