// The settings screen from its authored panel "Ui/Settings", headless, over a preference store in a
// folder of its own: the first-start language, what a fresh install shows and applies, the apply table,
// stored values outside a list, the hidden tap counter, the volume and the hand-back on closing.
#include "core/settings_manager.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/joystick.h"
#include "core/language_manager.h"
#include "core/pause_menu.h"
#include "core/player_test_world.h"
#include "core/ui_buttons.h"
#include "core/player_name_field.h"
#include "core/ui_setting_instance.h"
#include "frontend/menu_test_world.h"
#include "platform/app/application.h"
#include "platform/app/system_info.h"
#include "platform/audio/audio_system.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/render/camera.h"
#include "platform/render/null_backend.h"
#include "platform/render/renderer.h"
#include "platform/store/preference_store.h"
#include "platform/store/test_folder.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace {

using platform::PreferenceStore;

// Asks for the default store at each use, so no test holds on to a reference of its own.
PreferenceStore& Prefs() { return PreferenceStore::Default(); }

// A game scene's world with the settings panel alone, or inside the HUD.
class SettingsWorld {
 public:
  explicit SettingsWorld(bool withHud = false, bool withSun = false) {
    // The sun must exist before the panel is instantiated, because the search for it runs only in
    // Awake. The rows come later, from Start, in the frame stepped at the end of this constructor.
    if (withSun) {
      sun = &world.CreateGameObject("Sun").AddComponent<platform::Light>();
    }
    root = platform::Content::Instantiate(world, withHud ? "Ui/Hud" : "Ui/Settings");
    world.StepFrames(1, 0.02f);
  }
  // Drops the system language a test may have set, so that the next one doesn't inherit it.
  ~SettingsWorld() { platform::SystemInfo::SetLanguage(std::nullopt); }

  SettingsManager& Settings() const { return *SettingsManager::instance.Get().Get(); }
  std::vector<UiSettingInstance*> Rows() const {
    std::vector<UiSettingInstance*> rows;
    platform::Transform& parent = *Settings().SettingsParent.Get();
    for (int i = 0; i < parent.ChildCount(); ++i) {
      platform::GameObject& child = parent.GetChild(i)->gameObject();
      // Two kinds of children are left out: headings, which have no UiSettingInstance, and rows of
      // an earlier build, which are inactive until the frame's end removes them.
      if (UiSettingInstance* row = child.GetComponent<UiSettingInstance>(); row && child.ActiveSelf()) {
        rows.push_back(row);
      }
    }
    return rows;
  }
  UiSettingInstance& Row(const std::string& key) const {
    for (UiSettingInstance* row : Rows()) {
      if (row->saveId == key) return *row;
    }
    // The test is marked as failed, but a reference still has to be returned, so the first row
    // stands in; this needs at least one row to exist.
    ADD_FAILURE() << "no row " << key;
    return *Rows().front();
  }
  // What the row shows: its option's label, or "on"/"off" for a checkbox.
  std::string Shown(const std::string& key) const {
    UiSettingInstance& row = Row(key);
    if (row.options.empty()) return row.Tick->ActiveSelf() ? "on" : "off";
    return row.SelectedOptionLabel->text;
  }
  platform::Renderer& Renderer() const { return world.GetSystem<platform::Renderer>(); }

  // The order of these members matters. The folder and the variable come before the world, so they
  // are in place while it is built, and since members are destroyed in reverse, the world is gone
  // before either is released. The reference `world` likewise needs `base` to be built first.
  platform::TestFolder data;
  platform::ScopedEnv dataEnv{"RUBBLE_DATA_DIR", data.Path().string()};
  PlayerTestWorld base{false, false, false};
  platform::World& world = base.World();
  platform::Light* sun = nullptr;
  platform::GameObject* root = nullptr;
};

TEST(SettingsFirstStart, TheSystemLanguagePicksRussianOnceAndAStoredChoiceStays) {
  // An empty `stored` means no choice was saved before the start, and an empty `expectedStored`
  // that none may be saved by it. `label` is the title of the language row, which shows the
  // language that took effect.
  struct Case {
    platform::SystemLanguage system;
    std::optional<int> stored;
    std::optional<int> expectedStored;
    const char* label;
  } const cases[] = {
      {platform::SystemLanguage::Ukrainian, std::nullopt, 1, "Язык"},
      {platform::SystemLanguage::Belarusian, std::nullopt, 1, "Язык"},
      {platform::SystemLanguage::German, std::nullopt, std::nullopt, "Language"},
      {platform::SystemLanguage::Russian, 0, 0, "Language"},
  };
  for (const Case& c : cases) {
    platform::TestFolder data;
    platform::ScopedEnv env{"RUBBLE_DATA_DIR", data.Path().string()};
    // Removes what the previous case stored, so that a case without a choice of its own starts
    // with no language key.
    Prefs().DeleteAll();
    if (c.stored) Prefs().SetInt("language", *c.stored);
    // Both the stored choice and the system language have to be set before the scene is made,
    // because Awake reads them.
    platform::SystemInfo::SetLanguage(c.system);
    SettingsWorld scene;
    // HasKey is asked first so that a missing key stays distinct from a stored 0: the German case
    // expects the former, the Russian one the latter.
    EXPECT_EQ(Prefs().HasKey("language") ? std::optional<int>(Prefs().GetInt("language")) : std::nullopt,
              c.expectedStored)
        << platform::LanguageName(c.system);
    EXPECT_EQ(scene.Row("language").OptionName->text, c.label) << platform::LanguageName(c.system);
    // A case may leave the static language at Russian; the next one has to start from English.
    LanguageManager::Language = 0;
  }
}

TEST(SettingsFreshInstall, EveryRowShowsAndAppliesItsDefault) {
  // Checks the statics before any panel exists, so that the values found further down are known to
  // come from the rows applying their defaults.
  EXPECT_FLOAT_EQ(SettingsManager::SensetivityMultip.Get(), 1);
  for (const auto* flag : {&SettingsManager::Gore, &SettingsManager::AutoReload, &SettingsManager::AimAssist,
                           &SettingsManager::LeftShootButtonEnabled, &SettingsManager::EnableFrameCounter,
                           &SettingsManager::EnableMemoryDisplay}) {
    EXPECT_FALSE(flag->Get());
  }
  SettingsWorld scene(true, true);
  const std::map<std::string, std::string> shown = {
      {"language", "English"}, {"gore", "on"}, {"autRld", "on"}, {"aimAs", "on"}, {"bodyDespawn", "1 minute"},
      {"sens", "70%"}, {"lsb", "on"}, {"jstick", "on"}, {"TextureQ", "Low"}, {"TextureN", "Disabled"},
      {"ShadowQ", "Disabled"}, {"DebrisQ", "Reduced"}, {"FoliageQ", "Low"}, {"lod", "1"},
      {"AntiAl", "Disabled"}, {"ColorGrd", "off"}, {"bloom", "off"}, {"fpsCount", "off"}, {"memDisp", "off"}};
  std::vector<std::string> keys;
  for (UiSettingInstance* row : scene.Rows()) keys.push_back(row->saveId);
  // The "memDisp" row is built only in development builds; elsewhere there is one row fewer than
  // the map has entries.
  const std::size_t rows = platform::SystemInfo::IsDevelopmentBuild() ? shown.size() : shown.size() - 1;
  EXPECT_EQ(keys.size(), rows);
  for (const std::string& key : keys) EXPECT_EQ(scene.Shown(key), shown.at(key)) << key;
  // The world's scene has build index 1, not the main menu's 0, so no nickname field is made; the
  // "General" heading above this row isn't counted by Rows().
  EXPECT_EQ(keys.front(), "language");

  EXPECT_TRUE(SettingsManager::Gore.Get());
  EXPECT_TRUE(SettingsManager::AutoReload.Get());
  EXPECT_TRUE(SettingsManager::AimAssist.Get());
  EXPECT_FLOAT_EQ(SettingsManager::BodyDespawnTime.Get(), 60);
  EXPECT_FLOAT_EQ(SettingsManager::SensetivityMultip.Get(), 0.7f);
  EXPECT_TRUE(SettingsManager::LeftShootButtonEnabled.Get());
  EXPECT_EQ(SettingsManager::DebrisQuality.Get(), 1);
  EXPECT_FALSE(SettingsManager::EnableFrameCounter.Get());
  const platform::QualitySettings& quality = scene.Renderer().Quality();
  // The default is option 2, "Low", and 5 - 2 gives 3.
  EXPECT_EQ(quality.masterTextureLimit, 3);
  EXPECT_FLOAT_EQ(quality.lodBias, 1);
  EXPECT_EQ(quality.antiAliasing, platform::AntiAliasing::None);
  // The light was made with the world, so this shows that the shadow row's default reached the sun
  // found by name.
  EXPECT_EQ(scene.sun->shadows, platform::LightShadows::None);
  EXPECT_FALSE(scene.Settings().ColorAdjPp->Enabled());
  EXPECT_FALSE(scene.Settings().BloomPp->Enabled());
  EXPECT_EQ(platform::Application::TargetFrameRate(), 300);
  EXPECT_FALSE(platform::Application::VSync());
  // Setting up shows and applies; it stores nothing.
  EXPECT_FALSE(Prefs().HasKey("gore"));
  EXPECT_FALSE(Prefs().HasKey("sens"));
}

TEST(SettingsApply, EachKeyAndValueReachesItsPlatformSetting) {
  SettingsWorld scene(true, true);
  SettingsManager& settings = scene.Settings();
  platform::QualitySettings& quality = scene.Renderer().Quality();
  // Anti-aliasing is applied only when there is a main camera, so this one is made and tagged, and
  // a frame is stepped before the settings are applied.
  platform::GameObject& camera = scene.world.CreateGameObject("Camera");
  camera.SetTag("MainCamera");
  camera.AddComponent<platform::Camera>();
  scene.world.StepFrames(1, 0.02f);

  settings.ApplySetting("TextureQ", 5);
  // The scale is reversed: the best option, 5, gives the limit 0, and the lowest, 0, gives 5.
  EXPECT_EQ(quality.masterTextureLimit, 0);
  settings.ApplySetting("TextureQ", 0);
  EXPECT_EQ(quality.masterTextureLimit, 5);
  settings.ApplySetting("lod", 3);
  // The bias is the index plus one, so the last option, 3, gives 4.
  EXPECT_FLOAT_EQ(quality.lodBias, 4);
  settings.ApplySetting("AntiAl", 2);
  EXPECT_EQ(quality.antiAliasing, platform::AntiAliasing::Smaa);
  settings.ApplySetting("ShadowQ", 1);
  EXPECT_EQ(scene.sun->shadows, platform::LightShadows::Hard);
  settings.ApplySetting("ShadowQ", 2);
  EXPECT_EQ(scene.sun->shadows, platform::LightShadows::Soft);
  settings.ApplySetting("ColorGrd", 1);
  EXPECT_TRUE(settings.ColorAdjPp->Enabled());
  settings.ApplySetting("bloom", 1);
  EXPECT_TRUE(settings.BloomPp->Enabled());
  EXPECT_TRUE(scene.Renderer().EffectiveQuality().bloom);
  settings.ApplySetting("bodyDespawn", 4);
  // Option 4 is "Instant", which is published as -1 rather than as a time.
  EXPECT_FLOAT_EQ(SettingsManager::BodyDespawnTime.Get(), -1);
  settings.ApplySetting("sens", 8);
  // Index 8 is the last option, "200%".
  EXPECT_FLOAT_EQ(SettingsManager::SensetivityMultip.Get(), 2);
  settings.ApplySetting("DebrisQ", 2);
  EXPECT_EQ(SettingsManager::DebrisQuality.Get(), 2);
  settings.ApplySetting("fpsCount", 1);
  EXPECT_TRUE(SettingsManager::EnableFrameCounter.Get());
  EXPECT_TRUE(UiButtons::instance->fpsCounter->gameObject().ActiveSelf());
  settings.ApplySetting("lsb", 0);
  EXPECT_FALSE(SettingsManager::LeftShootButtonEnabled.Get());
  EXPECT_FALSE(UiButtons::instance->LeftShootButton->ActiveSelf());
  settings.ApplySetting("jstick", 0);
  Joystick& stick = *UiButtons::instance->GetComponentInChildren<Joystick>(true);
  EXPECT_FALSE(stick.background->GetComponent<platform::Image>()->Enabled());
  EXPECT_FALSE(stick.handle->GetComponent<platform::Image>()->Enabled());
  // Only the two pictures are switched off; the stick itself has to stay active so that it goes on
  // taking input.
  EXPECT_TRUE(stick.IsActiveAndEnabled());

  // An unknown key, or an index outside a list, changes nothing.
  const platform::QualitySettings before = quality;
  // 9 is past the end of all these lists, even the longest, "sens", whose nine options end at
  // index 8; -1 lies below them all.
  for (const char* key : {"TextureQ", "lod", "AntiAl", "ShadowQ", "bodyDespawn", "sens", "DebrisQ", "language"}) {
    settings.ApplySetting(key, 9);
    settings.ApplySetting(key, -1);
  }
  settings.ApplySetting("unknown", 1);
  // `quality` refers to the renderer's live settings while `before` is a copy taken ahead of the
  // loop, so the comparison does see a change.
  EXPECT_EQ(quality, before);
  // From here on the expected values are those set earlier in this test; the language is still 0
  // because it was never changed.
  EXPECT_EQ(scene.sun->shadows, platform::LightShadows::Soft);
  EXPECT_FLOAT_EQ(SettingsManager::BodyDespawnTime.Get(), -1);
  EXPECT_FLOAT_EQ(SettingsManager::SensetivityMultip.Get(), 2);
  EXPECT_EQ(SettingsManager::DebrisQuality.Get(), 2);
  EXPECT_EQ(LanguageManager::Language.Get(), 0);
}

TEST(SettingsApply, RowsThatNeedAHudASunOrACameraAreSkippedWithoutOne) {
  SettingsWorld scene;
  SettingsManager& settings = scene.Settings();
  ASSERT_FALSE(settings.sun);
  // Set to true by hand, as no row could do it without a HUD. Applying 0 below must then leave it
  // true, which tells a skipped setting from an applied one.
  SettingsManager::LeftShootButtonEnabled = true;
  settings.ApplySetting("lsb", 0);
  settings.ApplySetting("fpsCount", 1);
  settings.ApplySetting("memDisp", 1);
  settings.ApplySetting("jstick", 0);
  settings.ApplySetting("ShadowQ", 2);
  settings.ApplySetting("AntiAl", 1);
  EXPECT_TRUE(SettingsManager::LeftShootButtonEnabled.Get());
  // The two counters are checked the other way round: 1 was applied, and they must still be false.
  EXPECT_FALSE(SettingsManager::EnableFrameCounter.Get());
  EXPECT_FALSE(SettingsManager::EnableMemoryDisplay.Get());
  // Option 1 would have given FXAA, but there is no main camera.
  EXPECT_EQ(scene.Renderer().Quality().antiAliasing, platform::AntiAliasing::None);
}

TEST(SettingsShaderKeyword, TextureDepthSetsAndClearsTheKeywordTheBackendReads) {
  SettingsWorld scene;
  // The cast relies on the headless world drawing through the null backend, which records the
  // keywords it was given.
  auto& backend = static_cast<platform::NullBackend&>(scene.Renderer().Backend());
  UiSettingInstance& row = scene.Row("TextureN");
  row.SelectNextOption();
  // The backend learns of the keywords only when a frame is rendered, so Render has to come
  // between the row's change and the check.
  scene.Renderer().Render();
  EXPECT_TRUE(scene.Renderer().IsKeywordEnabled("_SHADERNORMALS"));
  EXPECT_EQ(backend.LastKeywords(), (platform::ShaderKeywords{"_SHADERNORMALS"}));
  row.SelectPreviousOption();
  scene.Renderer().Render();
  EXPECT_TRUE(backend.LastKeywords().empty());
}

TEST(SettingsRows, ListsStopAtTheirEndsAndAStoredIndexOutsideShowsTheDefault) {
  {
    SettingsWorld scene;
    UiSettingInstance& sens = scene.Row("sens");
    // The default is index 3, so five steps reach index 8, the last of the list.
    for (int i = 0; i < 5; ++i) sens.SelectNextOption();
    EXPECT_EQ(scene.Shown("sens"), "200%");
    EXPECT_EQ(Prefs().GetInt("sens"), 8);
    // With the key deleted, a further step at the end of the list would show up if it stored
    // anything; the row has to keep its text and leave the key missing.
    Prefs().DeleteKey("sens");
    sens.SelectNextOption();
    EXPECT_EQ(scene.Shown("sens"), "200%");
    EXPECT_FALSE(Prefs().HasKey("sens"));
  }
  for (int stored : {9, -1}) {
    SettingsWorld scene;
    // The value is stored after the rows were built, so they have to be built again to read it.
    Prefs().SetInt("sens", stored);
    scene.Settings().ReloadSettings();
    EXPECT_EQ(scene.Shown("sens"), "70%") << stored;
    EXPECT_FLOAT_EQ(SettingsManager::SensetivityMultip.Get(), 0.7f) << stored;
    // An index outside the list is replaced only in what is shown and applied; the store keeps it
    // until the player makes a choice.
    EXPECT_EQ(Prefs().GetInt("sens"), stored);
    scene.Row("sens").SelectPreviousOption();
    // The step starts from the default shown, 3, not from the stored number, so it gives 2 for
    // both and overwrites the unusable value.
    EXPECT_EQ(Prefs().GetInt("sens"), 2) << stored;
  }
}

TEST(SettingsRows, ACheckboxFlipsStoresAndApplies) {
  SettingsWorld scene;
  scene.Row("gore").OnTicked();
  EXPECT_EQ(scene.Shown("gore"), "off");
  // The fallback 7 would appear if the key were missing, so a 0 here proves that the tick was
  // stored.
  EXPECT_EQ(Prefs().GetInt("gore", 7), 0);
  EXPECT_FALSE(SettingsManager::Gore.Get());
  scene.Row("gore").OnTicked();
  EXPECT_TRUE(SettingsManager::Gore.Get());
  EXPECT_EQ(Prefs().GetInt("gore"), 1);
}

TEST(SettingsEstr, TenQuickTapsSetItAndAnyOtherTapClearsIt) {
  SettingsWorld scene;
  SettingsManager& settings = scene.Settings();
  platform::LogCapture log;
  for (int tap = 1; tap <= 10; ++tap) {
    settings.Estr();
    // Taps 1 to 9 store 0 and the tenth stores 1; the fallback -1 would reveal a tap that stored
    // nothing.
    EXPECT_EQ(Prefs().GetInt("estr", -1), tap == 10 ? 1 : 0) << tap;
    // 0.9 s is still within the one-second window, so the count goes on from tap to tap.
    scene.world.StepSeconds(0.9f, 0.02f);
  }
  EXPECT_EQ(log.Count(":0"), 1);
  // This tap finds the count at 10, not 9, and so clears the preference again.
  settings.Estr();
  EXPECT_EQ(Prefs().GetInt("estr"), 0);

  for (int tap = 1; tap <= 9; ++tap) {
    settings.Estr();
    scene.world.StepSeconds(0.5f, 0.02f);
  }
  // The 0.5 s after the last tap and these 0.6 s make 1.1 s, past the window, so the count has
  // gone back to 0 and the next tap is the first of a new series.
  scene.world.StepSeconds(0.6f, 0.02f);
  settings.Estr();
  EXPECT_EQ(Prefs().GetInt("estr"), 0);
  EXPECT_EQ(settings.estr, 1);
}

TEST(SettingsVolume, TheStoredVolumeIsTheMasterVolumeAtStart) {
  platform::TestFolder data;
  platform::ScopedEnv env{"RUBBLE_DATA_DIR", data.Path().string()};
  // Stored before the panel is made, since the slider has to take the volume over when it starts.
  Prefs().SetFloat("Volume", 0.3f);
  SettingsWorld scene;
  EXPECT_FLOAT_EQ(scene.world.GetSystem<platform::AudioSystem>().MasterVolume(), 0.3f);
  // Awake has hidden the panel, so the search has to include inactive children.
  platform::Slider& slider = *scene.root->GetComponentInChildren<platform::Slider>(true);
  EXPECT_FLOAT_EQ(slider.Value(), 0.3f);
  // Moving the slider has to reach both the audio system and the store, with no separate step to
  // save.
  slider.SetValue(0.8f);
  EXPECT_FLOAT_EQ(scene.world.GetSystem<platform::AudioSystem>().MasterVolume(), 0.8f);
  EXPECT_FLOAT_EQ(Prefs().GetFloat("Volume"), 0.8f);
}

TEST(SettingsLanguage, ChoosingRussianRebuildsTheRowsInRussian) {
  SettingsWorld scene;
  const std::size_t rows = scene.Rows().size();
  // The rebuild this sets off replaces the very row that takes the call, so the lines below look
  // the rows up by key again instead of keeping a reference.
  scene.Row("language").SelectNextOption();
  EXPECT_EQ(Prefs().GetInt("language"), 1);
  EXPECT_EQ(LanguageManager::Language.Get(), 1);
  // No frame has passed since the rebuild, so the old rows are still children; Rows() skips them
  // because they are inactive, and the number stays the same.
  EXPECT_EQ(scene.Rows().size(), rows);
  EXPECT_EQ(scene.Row("language").OptionName->text, "Язык");
  EXPECT_EQ(scene.Shown("language"), "Русский");
  EXPECT_EQ(scene.Shown("bodyDespawn"), "1 минута");
  scene.world.StepFrames(1, 0.02f);
  // After a frame the old rows are gone. What remains is one object for each row and the five
  // headings: general, controls, graphics, post-processing and debug.
  EXPECT_EQ(scene.Settings().SettingsParent->ChildCount(), static_cast<int>(rows) + 5);
}

TEST(SettingsPanel, ClosingInAGameSceneReopensThePauseMenu) {
  // The HUD template brings the pause menu along with the settings panel, so CloseSettings finds a
  // menu to hand back to.
  SettingsWorld scene(true);
  PauseMenu& pause = *PauseMenu::instance.Get().Get();
  SettingsManager& settings = scene.Settings();
  EXPECT_FALSE(settings.SettingsOpened());
  settings.OpenSettings();
  EXPECT_TRUE(settings.SettingsOpened());
  settings.CloseSettings();
  EXPECT_FALSE(settings.SettingsOpened());
  // The pause menu's own panel is its first child, as it is for the settings.
  EXPECT_TRUE(platform::ChildObject(pause.transform(), 0)->ActiveSelf());
}

TEST(SettingsMenu, ThePanelOpensOverTheMenuAndClosingShowsTheMenuAgain) {
  MenuTestWorld menu;
  SettingsManager& settings = *SettingsManager::instance.Get().Get();
  menu.Tap("Canvas/Buttons/MainButtons/Settings");
  EXPECT_TRUE(settings.SettingsOpened());
  // Opening the settings has to hide the menu's buttons; closing brings them back through
  // MainMenu::ShowMenu.
  EXPECT_FALSE(menu.Shown("Canvas/Buttons"));
  menu.Tap("Canvas/Settings/Panel/Close");
  EXPECT_FALSE(settings.SettingsOpened());
  EXPECT_TRUE(menu.Shown("Canvas/Buttons"));
}

TEST(SettingsMenu, TheNicknameRowComesFirstAndStoresThreeToTwelveUtf16Units) {
  MenuTestWorld menu;
  SettingsManager& settings = *SettingsManager::instance.Get().Get();
  MainMenu::SetNickname("Stored");
  settings.OpenSettings();
  menu.Frames(1);
  // The nickname field is made before the rows of the table, and only in the main menu's scene, so
  // it is looked for as child 0.
  PlayerNameField* row = settings.SettingsParent->GetChild(0)->gameObject().GetComponent<PlayerNameField>();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->field->GetText(), "Stored");
  // Lengths are counted in UTF-16 units, of which the emoji takes two. Alone it is 2 and too
  // short, with "a" it is 3 and accepted, and after eleven letters it makes 13, one too many.
  // Counting characters instead would give 1, 2 and 12, and the last two results would be
  // reversed.
  struct Case {
    const char* name;
    const char* error;
    bool stored;
  } const cases[] = {
      {"ab", "The name is too short!", false},
      {"abc", "", true},
      {"abcdefghijkl", "", true},
      {"abcdefghijklm", "The name is too long!", false},
      {"\U0001F600", "The name is too short!", false},
      {"\U0001F600a", "", true},
      {"abcdefghijk\U0001F600", "The name is too long!", false},
  };
  for (const Case& c : cases) {
    // Puts a known name back before each case, so a rejected one can be seen to leave the store
    // untouched.
    MainMenu::SetNickname("Stored");
    row->field->SetText(c.name);
    EXPECT_EQ(row->ErrorMsg->text, c.error) << c.name;
    EXPECT_EQ(platform::PreferenceStore::Default().GetString("PlayerName"), c.stored ? c.name : "Stored") << c.name;
  }
}

}  // namespace
