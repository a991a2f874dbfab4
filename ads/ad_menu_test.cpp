// The game's own menu with the placeholder networks that `./run` draws, pressed as a player would:
// no banner in the menu, an interstitial over the level that Play starts, the banner left once it
// is closed, and no banner back in the menu.
#include <gtest/gtest.h>

#include "ads/ad.h"
#include "ads/sdk/ad_networks.h"
#include "frontend/menu_test_world.h"
#include "platform/store/preference_store.h"
#include "platform/ui/rect_transform.h"

namespace {

TEST(AdInTheMenu, NoBannerInTheMenuAnInterstitialOnPlayThenTheBannerUntilTheMenuComesBack) {
  platform::PreferenceStore::Default().DeleteKey("country");
  MenuTestWorld menu;
  AdNetworks::Install({});
  ASSERT_NE(menu.Object("Ad"), nullptr) << "the menu holds no Ad";
  menu.Seconds(1.5f);
  ASSERT_NE(menu.Object("PlaceholderAds/Banner"), nullptr) << "the Ad did not initialise its network";
  EXPECT_FALSE(menu.Shown("PlaceholderAds/Banner"));

  menu.Tap("Canvas/Buttons/MainButtons/Play");
  menu.Tap("Canvas/Buttons/GamemodeSelectionButtons/Demolition");
  const Map chosen = MapSelectionScreen::selectedMap.Get();
  menu.Tap("Canvas/MapSelection/Panel/Play");
  menu.Seconds(1.2f);
  ASSERT_EQ(menu.World().ActiveScene().buildIndex, chosen.MapSceneId);
  EXPECT_TRUE(menu.Shown("PlaceholderAds/Interstitial")) << "no interstitial on entering the level";

  menu.Tap("PlaceholderAds/Interstitial/Close");
  EXPECT_FALSE(menu.Shown("PlaceholderAds/Interstitial"));
  ASSERT_TRUE(menu.Shown("PlaceholderAds/Banner"));
  EXPECT_EQ(menu.Object("PlaceholderAds/Banner")->GetComponent<platform::RectTransform>()->ScreenRect(),
            (platform::Rect{53, 720 - 50, 320, 50}));

  menu.LoadMenu();
  EXPECT_FALSE(menu.Shown("PlaceholderAds/Banner"));
  EXPECT_EQ(menu.World().FindObjectsOfType<Ad>().size(), 1u);
}

}  // namespace
