/*
 * Turns a fixed table of options into rows on the screen and routes each value to whatever reads
 * it. Awake settles the language and finds the sun, then Start builds the rows through
 * ReloadSettings. ApplySetting offers a value to the gameplay keys, then the HUD keys and last the
 * graphics keys: the first two mostly end in statics and HUD objects, the last in the renderer,
 * the sun and the post effects. A language change can ask for a rebuild while one is running, so
 * two flags turn that nested call into another pass.
 */
#include "core/settings_manager.h"

#include <array>
#include <optional>

#include "core/joystick.h"
#include "core/language_manager.h"
#include "core/pause_menu.h"
#include "core/ui_buttons.h"
#include "core/ui_setting_instance.h"
#include "core/volume_slider.h"
#include "frontend/main_menu.h"
#include "platform/app/application.h"
#include "platform/app/system_info.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/method_registry.h"
#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/store/preference_store.h"
#include "platform/time/clock.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace {

constexpr int kMainMenuScene = 0;
constexpr int kFrameRate = 300;
// Each tap refills this time and FixedUpdate runs it down.
constexpr float kTapWindowSeconds = 1;
constexpr int kTapsToSet = 10;

// One line of the screen: a heading (no key), a checkbox (no options) or a list.
struct Row {
  const char* label;
  // Serves both as the name ApplySetting matches and as the key the row's value is stored under.
  const char* key = nullptr;
  std::vector<std::string> options = {};
  // An index into options, so 3 for "sens" means "70%"; for a checkbox, any value but 0 means on.
  std::int32_t defaultOption = 0;
  bool developmentOnly = false;
};

// Built on the first call and shared from then on; its order is the order on the screen. What a
// list row stores is the option's index, so putting a new option in the middle changes the meaning
// of values already saved, and the matching list in the apply functions has to change with it.
const std::vector<Row>& Table() {
  static const std::vector<Row> rows = {
      {"General"},
      {"Language", "language", {"English", "Russian"}, 0},
      {"Gore", "gore", {}, 1},
      {"Auto Reload", "autRld", {}, 1},
      {"Aim assist", "aimAs", {}, 1},
      {"Body despawn time", "bodyDespawn", {"Never", "1 minute", "30 seconds", "15 seconds", "Instant"}, 1},
      {"Controls"},
      {"Sensetivity", "sens", {"10%", "30%", "50%", "70%", "80%", "100%", "120%", "150%", "200%"}, 3},
      {"Left shoot button", "lsb", {}, 1},
      {"Joystick visible", "jstick", {}, 1},
      {"Graphics"},
      {"Texture quality", "TextureQ", {"Ultra low", "Very low", "Low", "Medium", "High", "Ultra"}, 2},
      {"Texture depth", "TextureN", {"Disabled", "Enabled"}, 0},
      {"Shadow quality", "ShadowQ", {"Disabled", "Hard", "Soft"}, 0},
      {"Debris quality", "DebrisQ", {"Disabled", "Reduced", "Ultra"}, 1},
      {"Foliage quality", "FoliageQ", {"Disabled", "Low", "Medium", "High", "Ultra"}, 1},
      {"Draw distance", "lod", {"1", "2", "3", "4"}, 0},
      {"Post-Proccesing"},
      {"Anti-aliasing", "AntiAl", {"Disabled", "FXAA", "SMAA"}, 0},
      {"Color adjustments", "ColorGrd", {}, 0},
      {"Bloom", "bloom", {}, 0},
      {"Debug"},
      {"FPS counter", "fpsCount", {}, 0},
      {"Show used memory", "memDisp", {}, 0, true},
  };
  return rows;
}

// The value a list row applies for option v, or none outside its options.
template <class T, std::size_t N>
std::optional<T> Pick(const std::array<T, N>& values, std::int32_t v) {
  // With five values, v = 4 gives the last one, while 5 and -1 give none and the caller leaves its
  // setting as it was.
  if (v < 0 || static_cast<std::size_t>(v) >= N) return std::nullopt;
  return values[static_cast<std::size_t>(v)];
}

// A missing part, or one without an Image, is passed over.
void ShowImage(platform::RectTransform* part, bool shown) {
  if (platform::Image* image = part ? part->GetComponent<platform::Image>() : nullptr) image->SetEnabled(shown);
}

// The rows that reach into the HUD; false when the key is not one of them.
bool ApplyHudSetting(std::string_view key, bool on) {
  UiButtons* hud = UiButtons::instance.Get().Get();
  if (key == "lsb") {
    // The key is known even when there is no HUD, so the answer is still true and the value isn't
    // offered to the graphics keys. The static keeps what it had, because the return comes before
    // the assignment.
    if (!hud) return true;
    platform::SetActive(hud->LeftShootButton, on);
    SettingsManager::LeftShootButtonEnabled = on;
  } else if (key == "jstick") {
    // The stick keeps working while hidden: only its pictures go.
    Joystick* stick = hud ? hud->GetComponentInChildren<Joystick>(true) : nullptr;
    if (!stick) return true;
    ShowImage(stick->background.Get(), on);
    ShowImage(stick->handle.Get(), on);
  } else if (key == "fpsCount") {
    if (!hud) return true;
    SettingsManager::EnableFrameCounter = on;
    if (hud->fpsCounter) hud->fpsCounter->gameObject().SetActive(on);
  } else if (key == "memDisp") {
    if (!hud) return true;
    SettingsManager::EnableMemoryDisplay = on;
    if (hud->memDisplay) hud->memDisplay->gameObject().SetActive(on);
  } else {
    return false;
  }
  return true;
}

// The switches gameplay reads; false when the key is not one of them.
bool ApplyGameplaySetting(std::string_view key, std::int32_t v) {
  if (key == "language") {
    if (v == 0 || v == 1) LanguageManager::ChangeLanguage(v);
  } else if (key == "gore") {
    SettingsManager::Gore = v != 0;
  } else if (key == "autRld") {
    SettingsManager::AutoReload = v != 0;
  } else if (key == "aimAs") {
    SettingsManager::AimAssist = v != 0;
  } else if (key == "bodyDespawn") {
    // In the order of the table's list: option 0, "Never", gives 0, option 1 gives 60 seconds and
    // option 4, "Instant", gives -1.
    if (auto seconds = Pick(std::array{0.0f, 60.0f, 30.0f, 15.0f, -1.0f}, v)) SettingsManager::BodyDespawnTime = *seconds;
  } else if (key == "sens") {
    if (auto factor = Pick(std::array{0.1f, 0.3f, 0.5f, 0.7f, 0.8f, 1.0f, 1.2f, 1.5f, 2.0f}, v)) {
      SettingsManager::SensetivityMultip = *factor;
    }
  } else if (key == "DebrisQ") {
    // The option's index is itself the published value, so only its range is checked.
    if (v >= 0 && v <= 2) SettingsManager::DebrisQuality = v;
  } else {
    return false;
  }
  return true;
}

void ApplyGraphicsSetting(SettingsManager& settings, std::string_view key, std::int32_t v) {
  auto& renderer = settings.GetWorld().GetSystem<platform::Renderer>();
  platform::QualitySettings& quality = renderer.Quality();
  if (key == "TextureQ") {
    // The limit counts the other way round from the list: "Ultra", 5, gives 0, the default "Low",
    // 2, gives 3, and "Ultra low", 0, gives 5.
    if (v >= 0 && v <= 5) quality.masterTextureLimit = 5 - v;
  } else if (key == "TextureN") {
    // Two separate tests rather than an else, so a value other than 0 and 1 leaves the keyword as
    // it is.
    if (v == 1) renderer.EnableKeyword("_SHADERNORMALS");
    if (v == 0) renderer.DisableKeyword("_SHADERNORMALS");
  } else if (key == "ShadowQ") {
    using platform::LightShadows;
    auto shadows = Pick(std::array{LightShadows::None, LightShadows::Hard, LightShadows::Soft}, v);
    if (shadows && settings.sun) settings.sun->shadows = *shadows;
  } else if (key == "lod") {
    // Options 0 to 3 are labelled "1" to "4", and the bias equals the label.
    if (v >= 0 && v <= 3) quality.lodBias = static_cast<float>(v + 1);
  } else if (key == "AntiAl") {
    using platform::AntiAliasing;
    auto mode = Pick(std::array{AntiAliasing::None, AntiAliasing::Fxaa, AntiAliasing::Smaa}, v);
    // Without a main camera the renderer keeps its earlier mode.
    if (mode && platform::Camera::Main()) quality.antiAliasing = *mode;
  } else if (key == "ColorGrd") {
    if (settings.ColorAdjPp) settings.ColorAdjPp->SetEnabled(v != 0);
  } else if (key == "bloom") {
    if (settings.BloomPp) settings.BloomPp->SetEnabled(v != 0);
  }
  // "FoliageQ" has no terrain to set, and unknown keys do nothing.
}

}  // namespace

void SettingsManager::Awake() {
  platform::PreferenceStore& prefs = platform::PreferenceStore::Default();
  // The system language counts only while no choice is stored. These three languages store 1,
  // Russian; for others nothing is stored, and the reading below falls back to 0, English.
  if (!prefs.HasKey("language")) {
    const platform::SystemLanguage system = platform::SystemInfo::Language();
    if (system == platform::SystemLanguage::Belarusian || system == platform::SystemLanguage::Russian ||
        system == platform::SystemLanguage::Ukrainian) {
      prefs.SetInt("language", 1);
    }
  }
  // Has to come before Start builds the rows, since the shadow row applies its value to the sun at
  // once.
  FindSun();
  // The same reading as the language row, so building the rows never switches the language again.
  LanguageManager::ChangeLanguage(UiSettingInstance::StoredOption("language", 2, 0));
  instance = this;
  if (platform::GameObject* panel = platform::ChildObject(transform(), 0)) panel->SetActive(false);
  platform::Application::SetTargetFrameRate(kFrameRate);
  platform::Application::SetVSync(false);
}

// The rows are built once every object of the scene exists: the HUD rows need the HUD, whose
// creation may come after this object's.
void SettingsManager::Start() { ReloadSettings(); }

void SettingsManager::FindSun() {
  // A sun that is already assigned wins over the search by name.
  if (sun) return;
  // The names are tried in this order; an object that has no Light doesn't end the search.
  for (const char* name : {"Sun", "Directional Light"}) {
    platform::GameObject* object = GetWorld().Find(name);
    if (platform::Light* light = object ? object->GetComponent<platform::Light>() : nullptr) {
      sun = light;
      return;
    }
  }
}

void SettingsManager::OpenSettings() {
  UiButtons::UnlockAndShowCursor();
  if (platform::GameObject* panel = platform::ChildObject(transform(), 0)) panel->SetActive(true);
  // The panel is made active first, then the layout is brought up to date, and only then is the
  // view scrolled, so the position is set on the finished layout.
  platform::Canvas::ForceUpdateCanvases();
  scrollToTop();
}

void SettingsManager::CloseSettings() {
  if (platform::GameObject* panel = platform::ChildObject(transform(), 0)) panel->SetActive(false);
  // Whichever of the two menus exists takes over; if neither does, closing just hides the panel.
  if (PauseMenu* pause = PauseMenu::instance.Get().Get()) pause->ResumeOrPauseButton();
  if (MainMenu* menu = MainMenu::instance.Get().Get()) menu->ShowMenu();
}

bool SettingsManager::SettingsOpened() const {
  const platform::GameObject* panel = platform::ChildObject(transform(), 0);
  return panel && panel->ActiveSelf();
}

void SettingsManager::scrollToTop() {
  platform::ScrollRect* view = SettingsParent ? SettingsParent->GetComponentInParent<platform::ScrollRect>() : nullptr;
  if (view) view->SetNormalizedPosition({0, 1});
}

void SettingsManager::ReloadSettings() {
  // A row's language change rebuilds the screen; inside a build that waits for the build to end.
  if (reloading_) {
    reloadAgain_ = true;
    return;
  }
  reloading_ = true;
  do {
    // Cleared before the build, not after it: a request that arrives while the rows are being
    // built must still be set when the loop tests it.
    reloadAgain_ = false;
    BuildRows();
  } while (reloadAgain_);
  reloading_ = false;
  platform::Canvas::ForceUpdateCanvases();
}

void SettingsManager::BuildRows() {
  if (!SettingsParent) return;
  // Old rows stay children of SettingsParent until the frame ends, so right after a reload it
  // holds both sets. Code that walks the children has to skip the inactive ones.
  for (int i = SettingsParent->ChildCount() - 1; i >= 0; --i) {
    platform::GameObject& row = SettingsParent->GetChild(i)->gameObject();
    // Out of the layout now; gone at the end of the frame.
    row.SetActive(false);
    GetWorld().Destroy(row);
  }
  // Created ahead of the table's rows so that it becomes the first child.
  if (GetWorld().ActiveScene().buildIndex == kMainMenuScene) CreateNicknameField();
  for (const Row& row : Table()) {
    if (row.developmentOnly && !platform::SystemInfo::IsDevelopmentBuild()) continue;
    if (!row.key) {
      PlaceLabel(row.label);
    } else if (row.options.empty()) {
      CreateSetting(row.label, row.key, row.defaultOption != 0);
    } else {
      CreateSetting(row.label, row.key, row.options, row.defaultOption);
    }
  }
}

void SettingsManager::ApplySetting(std::string_view settingId, std::int32_t setting) {
  // Each helper answers whether the key is its own, even when it ignores the value, and the first
  // true ends the search. With "sens" and 9, for instance, the gameplay helper changes nothing but
  // still returns true, so the later helpers never see the key.
  if (ApplyGameplaySetting(settingId, setting) || ApplyHudSetting(settingId, setting != 0)) return;
  ApplyGraphicsSetting(*this, settingId, setting);
}

void SettingsManager::PlaceLabel(std::string_view text) {
  platform::GameObject* heading = platform::Content::Instantiate(GetWorld(), "Ui/Label", SettingsParent.Get());
  platform::Text* label = heading ? heading->GetComponentInChildren<platform::Text>(true) : nullptr;
  // The table's label is also what the translation is looked up by, so changing its spelling there
  // changes the lookup.
  if (label) label->text = LanguageManager::GetLocalizedString(text);
}

namespace {

// Returns null when the template can't be made or has no UiSettingInstance. In the second case the
// new object stays in the list, and the warning tells why it is empty.
UiSettingInstance* NewRow(SettingsManager& settings) {
  platform::GameObject* object =
      platform::Content::Instantiate(settings.GetWorld(), "Ui/Setting", settings.SettingsParent.Get());
  UiSettingInstance* row = object ? object->GetComponent<UiSettingInstance>() : nullptr;
  if (object && !row) platform::Log::Warning("Ui/Setting has no UiSettingInstance; the row is left empty");
  return row;
}

}  // namespace

void SettingsManager::CreateSetting(std::string_view SettingName, std::string_view SettingIdentifier,
                                    bool defaultOption) {
  if (UiSettingInstance* row = NewRow(*this)) {
    row->SetupSetting(LanguageManager::GetLocalizedString(SettingName), SettingIdentifier, defaultOption);
  }
}

void SettingsManager::CreateSetting(std::string_view SettingName, std::string_view SettingIdentifier,
                                    const std::vector<std::string>& options, std::int32_t defaultOption) {
  if (UiSettingInstance* row = NewRow(*this)) {
    row->SetupSetting(LanguageManager::GetLocalizedString(SettingName), SettingIdentifier, options, defaultOption);
  }
}

void SettingsManager::CreateNicknameField() {
  platform::Content::Instantiate(GetWorld(), "Ui/PlayerNameField", SettingsParent.Get());
}

void SettingsManager::Estr() {
  const std::int32_t before = estr;
  estr = before + 1;
  del = kTapWindowSeconds;
  platform::PreferenceStore& prefs = platform::PreferenceStore::Default();
  // This is the count before the current tap: the tenth tap finds 9 and stores 1, while an
  // eleventh finds 10 and stores 0 again.
  if (before == kTapsToSet - 1) {
    prefs.SetInt("estr", 1);
    platform::Log::Info(":0");
  } else {
    prefs.SetInt("estr", 0);
  }
}

// While time is left, a step only takes it down; the first step that finds none left sets the
// count back to 0. Taps that keep refilling the time let the count grow.
void SettingsManager::FixedUpdate() {
  if (del > 0) {
    del -= platform::Time::DeltaTime();
  } else {
    estr = 0;
  }
}

// The names are looked up as text, so they must match those the controls use. The volume slider's
// and the rows' handlers are registered here as well, along with the screen's own.
void SettingsManager::RegisterHandlers() {
  auto& methods = platform::MethodRegistry::Instance();
  methods.Add("CloseSettings", &SettingsManager::CloseSettings);
  methods.Add("Estr", &SettingsManager::Estr);
  methods.Add("UpdateVolume", &VolumeSlider::UpdateVolume);
  methods.Add("OnTicked", &UiSettingInstance::OnTicked);
  methods.Add("SelectNextOption", &UiSettingInstance::SelectNextOption);
  methods.Add("SelectPreviousOption", &UiSettingInstance::SelectPreviousOption);
}
