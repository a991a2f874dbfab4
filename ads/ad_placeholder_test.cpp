// The placeholder networks that `./run` uses, headless: where the banner stands, and an open
// interstitial taking the presses meant for the HUD beneath it until it is closed.
#include <gtest/gtest.h>

#include "ads/ad.h"
#include "ads/ad_test_world.h"
#include "ads/sdk/ad_networks.h"
#include "ads/sdk/placeholder_ad_screen.h"
#include "apps/rubble/game_types.h"
#include "platform/object/content.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scripted_pointers.h"
#include "platform/ui/ui_system.h"

namespace {

using platform::GameObject;

// The advertising world on a 1280 x 720 screen, drawn by the placeholders, with a finger.
struct PlaceholderScene : AdTestWorld {
  // AdTestWorld comes with scripted networks; installing an empty set puts the placeholders in
  // their place, so the ads become real objects in the UI that can be found and pressed.
  PlaceholderScene() {
    RegisterAllTypesOnce();
    AdNetworks::Install({});
    ui().SetScreenSize({1280, 720});
    ui().SetPointerSource(&pointers);
  }
  // `pointers` is a member of this struct and is destroyed before the base's world, so the UI
  // system has to let go of its address first.
  ~PlaceholderScene() { ui().SetPointerSource(nullptr); }

  platform::UiSystem& ui() { return world.GetSystem<platform::UiSystem>(); }
  // A missing object and a hidden one both give null, so a null result alone does not tell which
  // it was.
  GameObject* Shown(const char* path) {
    platform::Transform* found = PlaceholderAdScreen::Current().transform().Find(path);
    return found && found->gameObject().ActiveInHierarchy() ? &found->gameObject() : nullptr;
  }
  // The press goes to a point on the screen and not to the object itself, so whatever lies on top
  // at that point receives it. Press and release each get a frame of their own.
  void Tap(const GameObject& target) {
    pointers.Press(1, target.GetComponent<platform::RectTransform>()->ScreenRect().Center());
    Frames(1);
    pointers.Release(1);
    Frames(1);
  }

  platform::ScriptedPointers pointers;
};

TEST(AdPlaceholder, TheBannerStandsAtTheTopLeftInGameScenesOnly) {
  PlaceholderScene scene;
  scene.Load(0);
  scene.PastInit();
  scene.Frames(2);
  EXPECT_EQ(scene.Shown("Banner"), nullptr) << "Init hides the banner";

  scene.Load(3);
  GameObject* banner = scene.Shown("Banner");
  ASSERT_NE(banner, nullptr);
  // The rectangle's y counts from the bottom of the screen: 720 - 50 = 670 is the lower edge of a
  // banner 50 high that touches the top.
  EXPECT_EQ(banner->GetComponent<platform::RectTransform>()->ScreenRect(), (platform::Rect{53, 720 - 50, 320, 50}));
  scene.Load(0);
  EXPECT_EQ(scene.Shown("Banner"), nullptr);
}

TEST(AdPlaceholder, AnOpenInterstitialTakesThePressesMeantForTheHud) {
  PlaceholderScene scene;
  scene.Load(0);
  scene.PastInit();
  scene.Frames(1);
  scene.Load(3);
  GameObject* hud = platform::Content::Instantiate(scene.world, "Ui/Hud");
  ASSERT_NE(hud, nullptr);
  GameObject& jump = hud->transform().Find("PlayerInterface/JumpButton")->gameObject();
  int jumps = 0;
  jump.GetComponent<platform::Button>()->onClick.Subscribe([&] { ++jumps; });
  scene.Frames(1);
  ASSERT_NE(scene.Shown("Interstitial"), nullptr);

  // Both taps on the jump button hit the same point. The second one counts, which shows that the
  // first was taken by the interstitial and did not simply miss.
  scene.Tap(jump);
  EXPECT_EQ(jumps, 0);
  scene.Tap(*scene.Shown("Interstitial/Close"));
  EXPECT_EQ(scene.Shown("Interstitial"), nullptr);
  scene.Tap(jump);
  EXPECT_EQ(jumps, 1);

  scene.Frames(1);
  Ad::instance->ShowAd();
  EXPECT_NE(scene.Shown("Interstitial"), nullptr) << "closing loaded the next interstitial";
}

TEST(AdPlaceholder, TheSecondNetworksBannerIsWhiteAndClosingItsInterstitialLoadsTheNext) {
  PlaceholderScene scene;
  // Stored before the menu load brings in the Ad, whose Awake reads it; this is what selects the
  // second network.
  platform::PreferenceStore::Default().SetString("country", "Russia");
  scene.Load(0);
  scene.PastInit();
  scene.Frames(1);
  scene.Load(3);
  GameObject* banner = scene.Shown("Banner");
  ASSERT_NE(banner, nullptr);
  // x is 0 here and not 53, because the second network's banner is created without a placement.
  EXPECT_EQ(banner->GetComponent<platform::RectTransform>()->ScreenRect(), (platform::Rect{0, 720 - 50, 320, 50}));
  EXPECT_EQ(banner->GetComponent<platform::Image>()->color, (platform::Color{1, 1, 1, 1}));
  ASSERT_NE(scene.Shown("Interstitial"), nullptr);

  scene.Tap(*scene.Shown("Interstitial/Close"));
  EXPECT_EQ(scene.Shown("Interstitial"), nullptr);
  scene.Frames(1);
  Ad::instance->ShowAd();
  EXPECT_NE(scene.Shown("Interstitial"), nullptr);
  EXPECT_EQ(Ad::instance->retryAttempt, 0);
}

}  // namespace
