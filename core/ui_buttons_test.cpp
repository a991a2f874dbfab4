// The HUD hub on its authored canvas "Ui/Hud", headless, pressed through the same pointer path a finger
// takes: which controls each mode and each situation shows, the pedals, the health read-out, notices,
// the frame-rate read-out and the interact press.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads/ad.h"
#include "ads/sdk/scripted_ad_networks.h"
#include "combat/helicopter.h"
#include "combat/vehicle.h"
#include "combat/vehicle_ui.h"
#include "combat/weapon_controller.h"
#include "core/chat.h"
#include "core/fixed_joystick.h"
#include "core/fixed_touch_field.h"
#include "core/networking.h"
#include "core/pause_menu.h"
#include "core/player_test_world.h"
#include "core/settings_manager.h"
#include "core/statistics_tab.h"
#include "core/ui_buttons.h"
#include "modes/gamemode_manager.h"
#include "modes/siege_manager.h"
#include "modes/shop_tab_button.h"
#include "modes/siege_shop.h"
#include "modes/spawn_menu.h"
#include "combat/player_inventory.h"
#include "platform/app/system_info.h"
#include "platform/base/log.h"
#include "platform/input/scripted_input.h"
#include "platform/input/ui_input_bridge.h"
#include "platform/object/content.h"
#include "platform/object/method_registry.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/render/post_effects.h"
#include "platform/store/preference_store.h"
#include "platform/store/test_folder.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scripted_pointers.h"
#include "platform/ui/ui_system.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;
using platform::GameObject;

// A world holding the HUD canvas on a 1280 x 720 screen, one canvas unit a pixel, started in `mode`,
// with the settings screen's preferences in a folder of its own (`stored` among them).
class HudWorld {
 public:
  // The preferences, the mode and the session are set before the HUD is instantiated, because
  // Awake reads the session and Start the mode. Setting them later would leave the controls of the
  // defaults on screen.
  explicit HudWorld(Gamemode mode = Gamemode::Demolition, bool singleplayer = true,
                    std::initializer_list<std::pair<const char*, int>> stored = {}) {
    for (const auto& [key, value] : stored) platform::PreferenceStore::Default().SetInt(key, value);
    GamemodeManager::CurrentGamemode = mode;
    Networking::RunningSingleplayer = singleplayer;
    ScriptedAdNetworks::Install();
    ui().SetScreenSize({1280, 720});
    ui().SetPointerSource(&pointers);
    root = platform::Content::Instantiate(world, "Ui/Hud");
    hud = root ? root->GetComponent<UiButtons>() : nullptr;
  }
  // The pointers are declared after the world and so are destroyed before it; the UI system must
  // let go of them first.
  ~HudWorld() { ui().SetPointerSource(nullptr); }

  platform::UiSystem& ui() { return world.GetSystem<platform::UiSystem>(); }
  void Frames(int count, float dt = 0.02f) { world.StepFrames(count, dt); }

  // Paths start below the HUD's root, as in "PlayerInterface/JumpButton". A path that matches
  // nothing is reported by name.
  GameObject& Find(const char* path) const {
    platform::Transform* t = root->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->gameObject();
  }
  // Takes the position from the laid-out rectangle, so the presses follow a control when it is
  // moved in content.
  platform::Vector2 Centre(const char* path) const {
    return Find(path).GetComponent<platform::RectTransform>()->ScreenRect().Center();
  }
  // A finger that lands on the control and stays.
  void Hold(int finger, const char* path) {
    pointers.Press(finger, Centre(path));
    Frames(1);
  }
  // The frame after the release is what delivers it to the control; without it a check would still
  // see the held state.
  void Lift(int finger) {
    pointers.Release(finger);
    Frames(1);
  }
  // A button clicks when the finger lifts, so a tap takes two frames, one for the landing and one
  // for the lift. Finger 9 keeps it apart from the low numbers that tests use for held fingers.
  void Tap(const char* path, float dt = 0.02f) {
    pointers.Press(9, Centre(path));
    Frames(1, dt);
    pointers.Release(9);
    Frames(1, dt);
  }

  // The HUD tells a helicopter by its component, not by its object's name, so the component is
  // what changes the hint line.
  Vehicle& AddVehicle(bool helicopter = false) {
    GameObject& car = world.CreateGameObject(helicopter ? "Helicopter" : "Car");
    Vehicle& vehicle = car.AddComponent<Vehicle>();
    if (helicopter) car.AddComponent<Helicopter>();
    return vehicle;
  }

  // The order of these members matters. The folder exists before the variable points to it, and
  // both come before the world, so the world finds its preferences there and is gone before the
  // folder is.
  platform::TestFolder data;
  platform::ScopedEnv dataEnv{"RUBBLE_DATA_DIR", data.Path().string()};
  // Only its world and registered types: no floor, stick or player.
  PlayerTestWorld base{false, false, false};
  platform::World& world = base.World();
  platform::ScriptedPointers pointers;
  GameObject* root = nullptr;
  UiButtons* hud = nullptr;
};

// The part before the first slash names a root object and the rest is a path below it:
// "Hud/Joystick" looks for Joystick under Hud. The path must contain a slash. A missing object or
// component gives null.
template <class T>
T* Find(platform::World& world, const char* path) {
  const char* slash = std::strchr(path, '/');
  GameObject* root = world.Find(std::string(path, slash));
  platform::Transform* t = root ? root->transform().Find(slash + 1) : nullptr;
  return t ? t->gameObject().GetComponent<T>() : nullptr;
}

// Reads the object's own switch, not those of its parents. An unset reference counts as hidden, so
// an expectation of false alone doesn't prove that the field is set; the HudContent test covers
// that.
bool Shown(const platform::Ref<GameObject>& object) { return object && object->ActiveSelf(); }
template <class T>
bool Shown(const platform::Ref<T>& component) {
  return component && component->gameObject().ActiveSelf();
}
// Takes the same two steps up as the HUD's own lookup, but without checks, so the template must
// have that nesting.
bool HealthBarShown(const UiButtons& hud) { return hud.HealthFill->transform().Parent()->Parent()->gameObject().ActiveSelf(); }

// Reads the template as text data, not as a built object, so that a test can tell a field that was
// never authored from one that merely ended up empty.
nlohmann::json HudTemplate() {
  std::ifstream file(platform::Content::Root() / "templates/Ui/Hud.json");
  return nlohmann::json::parse(file);
}

// Visits an entry before its children and goes down to any depth. An entry without children yields
// an empty array, which ends the descent.
void ForEachEntry(const nlohmann::json& entry, const std::function<void(const nlohmann::json&)>& visit) {
  visit(entry);
  for (const auto& child : entry.value("children", nlohmann::json::array())) ForEachEntry(child, visit);
}

// Guards the links between the template and the code, which the compiler can't see: references by
// field name and handlers by method name. A button bound to a wrong name would otherwise show up
// only when pressed.
TEST(HudContent, EveryFieldIsSetAndEveryCallNamesAHandler) {
  platform::LogCapture log;
  HudWorld scene;
  ASSERT_NE(scene.hud, nullptr);
  EXPECT_EQ(log.Count(platform::LogLevel::Error, ""), 0);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, ""), 0);

  const nlohmann::json hud = HudTemplate();
  const nlohmann::json* authored = nullptr;
  for (const auto& component : hud["components"]) {
    // This points into the parsed template, so the template has to stay alive and unchanged while
    // the fields are checked.
    if (component["type"] == "UiButtons") authored = &component["fields"];
  }
  ASSERT_NE(authored, nullptr);
  // The desktop key hint is left out of the touch HUD.
  for (const platform::FieldInfo& field : platform::TypeRegistry::Instance().Find("UiButtons")->fields) {
    if (field.name == "PcHintText") continue;
    // A field has to be present and also not null; a key written with a null value fails just as a
    // missing one does.
    EXPECT_TRUE(authored->contains(field.name) && !(*authored)[field.name].is_null()) << field.name;
  }
  VehicleUi* panel = scene.hud->CarUi->GetComponent<VehicleUi>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->ResupplyButton && panel->RotateButtons && panel->ShootButton && panel->LeftShootButton);
  // The panel and the HUD each hold a reference to the crosshair, and both must mean the same
  // object.
  EXPECT_EQ(panel->Crosshair, scene.hud->VehicleCrosshair);

  int calls = 0;
  ForEachEntry(hud, [&](const nlohmann::json& entry) {
    for (const auto& component : entry.value("components", nlohmann::json::array())) {
      // A click list and separate down and up lists are all walked, since held controls such as
      // pedals need the last two. Components without fields or without the list are passed over.
      for (const char* list : {"onClick", "onDown", "onUp"}) {
        if (!component.contains("fields") || !component["fields"].contains(list)) continue;
        for (const auto& call : component["fields"][list]) {
          ++calls;
          const std::string target = call["target"].get<std::string>();
          const std::string method = call["method"].get<std::string>();
          const auto& methods = platform::MethodRegistry::Instance();
          // The shop panel's controls call the shop, the pause panel's the pause menu, the chat box's
          // the chat and the scoreboard's the scoreboard; every other control calls the hub.
          if (target.rfind("Shop", 0) == 0) {
            EXPECT_TRUE(methods.Has<SiegeShop>(method) || methods.Has<ShopTabButton>(method))
                << entry["name"] << " calls " << method;
            continue;
          }
          if (target == "PauseMenu") {
            EXPECT_TRUE(methods.Has<PauseMenu>(method)) << entry["name"] << " calls " << method;
            continue;
          }
          if (target == "Chat") {
            EXPECT_TRUE(methods.Has<Chat>(method)) << entry["name"] << " calls " << method;
            continue;
          }
          if (target == "Scoreboard") {
            EXPECT_TRUE(methods.Has<StatisticsTab>(method)) << entry["name"] << " calls " << method;
            continue;
          }
          // A single dot stands for the HUD's root object, the one that carries the hub.
          EXPECT_EQ(target, ".") << entry["name"];
          EXPECT_TRUE(methods.Has<UiButtons>(method)) << entry["name"] << " calls " << method;
        }
      }
    }
  });
  // Without this, a walk that found no calls at all would pass, because the checks above run once
  // for each call found.
  EXPECT_GT(calls, 30);
}

// One row of expectations for a mode: the flags say which controls must show at the start and
// again after a ride.
struct ModeCase {
  Gamemode mode;
  bool siege, healthBar, spawnMenuButton, building;
};

// The mode's enum value is used as the index, so the names have to stand in the enum's order, and
// a further mode needs a name here before it gets a row.
std::string ModeName(const ::testing::TestParamInfo<ModeCase>& param) {
  const char* const modes[] = {"Demolition", "Siege", "Building", "Deathmatch"};
  return modes[static_cast<int>(param.param.mode)];
}

class HudModeTest : public ::testing::TestWithParam<ModeCase> {};

// Leaving a vehicle must not simply show everything again: it has to arrive at the same picture as
// the start of that mode. The same checks therefore run before and after the ride.
TEST_P(HudModeTest, StartsWithTheModesControlsAndARideRestoresThem) {
  const ModeCase c = GetParam();
  HudWorld scene(c.mode, true, {{"lsb", 0}});
  UiButtons& hud = *scene.hud;
  scene.Frames(1);
  // The trace text tells which of the two passes failed, since both report the same lines.
  auto expectStart = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Shown(hud.SiegeText), c.siege);
    EXPECT_EQ(Shown(hud.CurrencyText), c.siege);
    EXPECT_EQ(Shown(hud.HealButton), c.siege);
    EXPECT_EQ(HealthBarShown(hud), c.healthBar);
    EXPECT_EQ(Shown(hud.SpawnMenuButton), c.spawnMenuButton);
    EXPECT_EQ(Shown(hud.BuildingMenuButton), c.building);
    EXPECT_EQ(Shown(hud.BuildingButtons), c.building);
    for (const auto& onFoot : {hud.RightShootButton, hud.FlashlightButton, hud.AmmunitionHud, hud.JumpButton,
                               hud.WeaponsList, hud.PlayerInterface}) {
      EXPECT_TRUE(Shown(onFoot)) << onFoot->Name();
    }
    EXPECT_TRUE(Shown(hud.crosshair));
    EXPECT_FALSE(Shown(hud.CarUi));
    EXPECT_FALSE(Shown(hud.LeftShootButton));  // the setting is off
  };
  expectStart("at start");
  EXPECT_FALSE(Shown(hud.ResupplyButton));
  EXPECT_FALSE(Shown(hud.ThrowButton));
  EXPECT_FALSE(Shown(hud.ChatButton));  // single-player
  EXPECT_FALSE(Shown(hud.fpsCounter));

  Vehicle& car = scene.AddVehicle();
  car.ShootButton = true;
  car.RotateButtons = false;
  // The interact button is shown first, so that finding it hidden afterwards proves that entering
  // hid it.
  hud.EnableInteractButton("Enter vehicle");
  hud.OnEnterVehicle(car);
  for (const auto& hidden : {hud.LeftShootButton, hud.RightShootButton, hud.AmmunitionHud, hud.JumpButton,
                             hud.WeaponsList, hud.SpawnMenuButton, hud.ResupplyButton, hud.InteractButton,
                             hud.FlashlightButton}) {
    EXPECT_FALSE(Shown(hidden)) << hidden->Name();
  }
  EXPECT_FALSE(Shown(hud.crosshair));
  EXPECT_TRUE(Shown(hud.CarUi));
  VehicleUi& panel = *hud.CarUi->GetComponent<VehicleUi>();
  EXPECT_TRUE(Shown(panel.ShootButton));
  // The vehicle allows shooting here, yet the left button stays hidden because the setting is off.
  // With the setting turned on below, the same vehicle shows it, so it takes both.
  EXPECT_FALSE(Shown(panel.LeftShootButton));
  EXPECT_FALSE(Shown(panel.RotateButtons));
  EXPECT_FALSE(Shown(panel.ResupplyButton));
  EXPECT_FALSE(Shown(panel.Crosshair));

  hud.OnExitVehicle();
  expectStart("after a ride");

  // Switched directly in memory, after the HUD has started: the next entry and exit must read the
  // new value, not one remembered from the start.
  SettingsManager::LeftShootButtonEnabled = true;
  hud.OnEnterVehicle(car);
  EXPECT_TRUE(Shown(panel.LeftShootButton));
  hud.OnExitVehicle();
  EXPECT_TRUE(Shown(hud.LeftShootButton));
}

// The columns after the mode are siege, health bar, spawn-menu button and building. Deathmatch has
// the health bar alone, and Building is the one row without it.
INSTANTIATE_TEST_SUITE_P(Modes, HudModeTest,
                         ::testing::Values(ModeCase{Gamemode::Demolition, false, true, true, false},
                                           ModeCase{Gamemode::Siege, true, true, false, false},
                                           ModeCase{Gamemode::Building, false, false, false, true},
                                           ModeCase{Gamemode::Deathmatch, false, true, false, false}),
                         ModeName);

// The counterpart of the mode test, which runs in single-player with the frame counter off: both
// conditions are turned round here, and both controls must appear.
TEST(HudStart, ChatAndTheFrameRateReadoutFollowTheSessionAndTheSetting) {
  HudWorld multiplayer(Gamemode::Demolition, false, {{"fpsCount", 1}});
  multiplayer.Frames(1);
  EXPECT_TRUE(Shown(multiplayer.hud->ChatButton));
  EXPECT_TRUE(Shown(multiplayer.hud->fpsCounter));
}

TEST(HudVehicle, HintLinesFollowTheVehicleWhenTheHudHasAHintText) {
  HudWorld scene;
  UiButtons& hud = *scene.hud;
  // The template leaves the hint text out, so one is added by hand; without it the HUD would skip
  // the lines and there would be nothing to read.
  GameObject& hint = scene.world.CreateGameObject("PcHintText", &scene.root->transform());
  hud.PcHintText = &hint.AddComponent<platform::Text>();
  scene.Frames(1);
  hud.OnEnterVehicle(scene.AddVehicle(true));
  EXPECT_EQ(hud.PcHintText->text, "[W][A][S][D]Tilt  [CTRL]Descend  [SPACE]Ascend  [LMB]Shoot");
  hud.OnExitVehicle();
  EXPECT_EQ(hud.PcHintText->text, "[Q]Spawn menu  [F]Flashlight");
  hud.OnEnterVehicle(scene.AddVehicle(false));
  EXPECT_EQ(hud.PcHintText->text, "[W][A][S][D]Move  [LMB]Shoot");
}

TEST(HudVehicle, EnteringClosesTheSpawnMenu) {
  HudWorld scene;
  GameObject& menuObject = scene.world.CreateGameObject("SpawnMenu");
  GameObject& panel = scene.world.CreateGameObject("Panel", &menuObject.transform());
  SpawnMenu& menu = menuObject.AddComponent<SpawnMenu>();
  menu.backGround = &scene.world.CreateGameObject("Background");
  // Both parts start hidden, so that finding them shown after the tap proves that the tap opened
  // the menu.
  panel.SetActive(false);
  menu.backGround->SetActive(false);
  Ad& ad = scene.world.CreateGameObject("Ad").AddComponent<Ad>();
  scene.Frames(1);
  scene.Tap("PlayerInterface/SpawnMenuButton");
  // The tap must have asked for an ad exactly once; the press and the lift together count as one
  // click.
  EXPECT_EQ(ad.delayElapsed, 1);
  EXPECT_TRUE(panel.ActiveSelf());
  EXPECT_TRUE(menu.backGround->ActiveSelf());
  scene.hud->OnEnterVehicle(scene.AddVehicle());
  EXPECT_FALSE(panel.ActiveSelf());
  EXPECT_FALSE(menu.backGround->ActiveSelf());
}

// Checks the ramp on both axes, then the case where the panel disappears under held fingers and no
// release can reach the pedals.
TEST(HudPedals, HeldPedalsRampAndEveryPedalLetsGoWhenThePanelHides) {
  HudWorld scene;
  UiButtons& hud = *scene.hud;
  Vehicle& car = scene.AddVehicle();
  car.RotateButtons = true;
  car.ShootButton = true;
  scene.Frames(1);
  hud.OnEnterVehicle(car);

  scene.pointers.Press(1, scene.Centre("CarUi/ForwardPedal"));
  scene.Frames(10);  // 0.2 s, the first frame's press included
  EXPECT_TRUE(hud.Accelerating);
  // Ten frames of 0.02 s are 0.2 s, and 0.6 after that time means the axis climbs by 3 a second.
  EXPECT_NEAR(hud.Acceleration, 0.6f, 1e-4f);
  scene.Lift(1);
  // The lift has already run one frame, so these nine make ten: the axis falls back as fast as it
  // rose and must stop at exactly zero, not swing past it.
  scene.Frames(9);
  EXPECT_FALSE(hud.Accelerating);
  EXPECT_EQ(hud.Acceleration, 0.0f);

  scene.pointers.Press(2, scene.Centre("CarUi/RotateButtons/SideLeft"));
  scene.Frames(10);
  // The left pedal drives the side axis negative, at the same pace as the forward one.
  EXPECT_NEAR(hud.SideAcceleration, -0.6f, 1e-4f);
  scene.Hold(3, "CarUi/BrakeButton");
  scene.Hold(4, "CarUi/ShootButton");
  EXPECT_EQ(hud.CarBrakes, 1);
  EXPECT_TRUE(hud.VehicleShootButtonDown);

  // Leaving while they are held: their releases never reach the hidden panel.
  hud.OnExitVehicle();
  for (int finger : {2, 3, 4}) scene.pointers.Release(finger);
  // Ten frames were enough above to return from 0.6. Finger 2 stayed down for two more frames
  // while the others landed, so twenty leave room for the higher value.
  scene.Frames(20);
  EXPECT_FALSE(hud.SideDeaccelerating);
  EXPECT_FALSE(hud.VehicleShootButtonDown);
  EXPECT_EQ(hud.CarBrakes, 0);
  EXPECT_EQ(hud.SideAcceleration, 0.0f);
}

// Entering has to end the shot itself. The finger lifts only after the button is hidden, so its
// release can't do it, and the flag would still be set once the player is on foot.
TEST(HudVehicle, EnteringLetsGoOfTheTriggerHeldOnFoot) {
  HudWorld scene;
  WeaponController& weapons = scene.world.CreateGameObject("Rig").AddComponent<WeaponController>();
  scene.Frames(1);
  scene.Hold(1, "PlayerInterface/RightShootButton");
  EXPECT_TRUE(weapons.Shooting);
  Vehicle& car = scene.AddVehicle();
  scene.hud->OnEnterVehicle(car);
  scene.Lift(1);  // onto the hidden button
  scene.hud->OnExitVehicle();
  scene.Frames(1);
  EXPECT_FALSE(weapons.Shooting);
}

TEST(HudHealth, FillBloodAndSaturation) {
  // At a fill of 0.5 the overlay's alpha equals the fill, so a mix-up of the two would go
  // unnoticed; the row at 0.25 tells them apart. The other rows are the two ends of the range.
  struct Case {
    float fill, blood, saturation;
  } const cases[] = {{1, 0, 0}, {0.25f, 0.75f, -75}, {0, 1, -100}};
  HudWorld scene;
  UiButtons& hud = *scene.hud;
  hud.UpdateHealth(0.5f);  // no settings manager: the bar and the blood only
  EXPECT_FLOAT_EQ(hud.HealthFill->fillAmount, 0.5f);
  EXPECT_FLOAT_EQ(hud.BloodScreen->color.a, 0.5f);

  GameObject& settingsObject = scene.world.CreateGameObject("Settings");
  settingsObject.AddComponent<SettingsManager>();
  // Nothing is read back here: the call only has to get through while the manager exists and its
  // effect reference is still unset.
  hud.UpdateHealth(0.5f);  // a settings manager without the effect
  platform::ColorAdjustments& grading = settingsObject.AddComponent<platform::ColorAdjustments>();
  SettingsManager::instance->ColorAdjPp = &grading;
  for (const Case& c : cases) {
    hud.UpdateHealth(c.fill);
    EXPECT_FLOAT_EQ(hud.HealthFill->fillAmount, c.fill) << c.fill;
    EXPECT_EQ(hud.BloodScreen->color, (platform::Color{1, 1, 1, c.blood})) << c.fill;
    EXPECT_FLOAT_EQ(grading.saturation, c.saturation) << c.fill;
  }
}

TEST(HudSiege, MoneyAndTheHealButtonsMedkitCount) {
  HudWorld scene(Gamemode::Siege);
  UiButtons& hud = *scene.hud;
  SiegeManager& siege = scene.world.CreateGameObject("Siege").AddComponent<SiegeManager>();
  siege.MedKits = 2;
  scene.Frames(1);
  hud.UpdateCurrencyText("120");
  EXPECT_EQ(hud.CurrencyText->text, "$120");
  const platform::Text& count = *hud.HealButton->GetComponentInChildren<platform::Text>();
  // Two medkits and three taps: the count goes from 2 to 1 to 0 and then stays, so a tap with none
  // left must not take it below zero. The label has to follow without a call from the test.
  for (const char* expected : {"x1", "x0", "x0"}) {
    scene.Tap("PlayerInterface/HealButton");
    EXPECT_EQ(count.text, expected);
  }
  EXPECT_EQ(siege.MedKits, 0);
}

TEST(HudNotice, ShowsForItsDurationAndHidesInTheFirstFrameAfter) {
  HudWorld scene;
  UiButtons& hud = *scene.hud;
  scene.Frames(1);
  EXPECT_FALSE(Shown(hud.Notification));
  hud.Notify("Map saved succesfully", 2);
  EXPECT_EQ(hud.Notification->text, "Map saved succesfully");
  // Seven frames of 0.25 s make 1.75 s, short of the 2 s asked for, and the eighth reaches 2 s and
  // hides the notice. Quarters add up exactly in binary, so no rounding can shift the frame.
  scene.Frames(7, 0.25f);
  EXPECT_TRUE(Shown(hud.Notification));
  scene.Frames(1, 0.25f);
  EXPECT_FALSE(Shown(hud.Notification));
}

TEST(HudFrameRate, ShowsZeroUntilTheFirstWindowThenTheRateInItsColour) {
  HudWorld scene(Gamemode::Demolition, true, {{"fpsCount", 1}});
  UiButtons& hud = *scene.hud;
  // Twenty frames are 0.4 s, less than the first measuring window, so no rate is known yet. Ten
  // more bring it to 0.6 s, by which time a window has closed at 1 / 0.02 = 50.
  scene.Frames(20);
  EXPECT_TRUE(Shown(hud.fpsCounter));
  EXPECT_EQ(hud.fpsCounter->text, "0 fps");
  scene.Frames(10);
  EXPECT_EQ(hud.fpsCounter->text, "50 fps");
  EXPECT_EQ(hud.fpsCounter->color, (platform::Color{0, 1, 0, 1}));
  // The frame length changes in the middle of a window, which gives a mixed rate. Running for 1.2
  // s gets past that one and closes a window made of short frames alone, 1 / 0.01 = 100.
  scene.Frames(120, 0.01f);
  EXPECT_EQ(hud.fpsCounter->text, "100 fps");
  EXPECT_EQ(hud.fpsCounter->color, (platform::Color{0, 0, 1, 1}));
}

TEST(HudMemory, TheReadoutShowsWholeMegabytesInADevelopmentBuild) {
  HudWorld scene(Gamemode::Demolition, true, {{"memDisp", 1}});
  // Emptied first, so that in a build that isn't for development an empty text afterwards proves
  // that nothing was written.
  scene.hud->memDisplay->text = "";
  scene.Frames(3);
  const std::string& text = scene.hud->memDisplay->text;
  if (!platform::SystemInfo::IsDevelopmentBuild()) {
    EXPECT_EQ(text, "");
    return;
  }
  // Seven is the shortest possible text: four characters of "MEM:", one digit and "mb". The length
  // is asserted first because the cuts below rely on it.
  ASSERT_GE(text.size(), 7u) << text;
  EXPECT_EQ(text.substr(0, 4), "MEM:");
  EXPECT_EQ(text.substr(text.size() - 2), "mb");
  // Drops the four characters in front and the two behind: "MEM:12mb" has eight, so two are taken
  // from position 4, giving "12". A decimal point or a sign would fail the digit check.
  const std::string megabytes = text.substr(4, text.size() - 6);
  EXPECT_TRUE(std::all_of(megabytes.begin(), megabytes.end(), [](char c) { return c >= '0' && c <= '9'; })) << text;
}

TEST(HudInteract, APressHoldsUntilThePhysicsStepAfterItsFrame) {
  HudWorld scene;
  UiButtons& hud = *scene.hud;
  scene.Frames(1);
  hud.EnableInteractButton("Enter vehicle");
  EXPECT_TRUE(Shown(hud.InteractButton));
  EXPECT_EQ(hud.InteractButton->GetComponentInChildren<platform::Text>()->text, "Enter vehicle");

  scene.Tap("PlayerInterface/InteractButton");  // clicks as the finger lifts, in a frame with a step
  EXPECT_TRUE(hud.Interacted);
  // This frame is too short to bring a physics step, so the flag must last through it. Clearing it
  // at the end of a frame would lose the press before any step had seen it.
  scene.Frames(1, 0.005f);  // no physics step
  EXPECT_TRUE(hud.Interacted);
  scene.Frames(1);
  EXPECT_FALSE(hud.Interacted);

  // A second press in the frame whose step ends the first one's wait is cleared by the first.
  scene.pointers.Press(9, scene.Centre("PlayerInterface/InteractButton"));
  scene.Frames(1);
  scene.pointers.Release(9);
  scene.Frames(1);
  EXPECT_TRUE(hud.Interacted);
  scene.pointers.Press(9, scene.Centre("PlayerInterface/InteractButton"));
  // Landing and lifting before the same frame make the click fall in that very frame, the one in
  // which the first press's routine is due to clear the flag.
  scene.pointers.Release(9);
  scene.Frames(1);
  EXPECT_FALSE(hud.Interacted);
  // The second press's own routine is still waiting at this point; when it ends it must find the
  // flag already down and leave it so.
  scene.Frames(1);
  EXPECT_FALSE(hud.Interacted);

  hud.DisableInteractButton();
  EXPECT_FALSE(Shown(hud.InteractButton));
}

// Runs against the whole player scene, so a press has to travel from the screen through the HUD to
// the real player and weapon. It also shows that one finger can fire and look at the same time.
TEST(HudOnPlayerTest, TheJumpButtonJumpsAndTheFireButtonHoldsTheTrigger) {
  PlayerTestWorld scene(false, false, false);
  platform::Content::InstallSceneLoader();
  scene.World().LoadScene("PlayerTest");
  platform::ScriptedPointers pointers;
  auto& ui = scene.World().GetSystem<platform::UiSystem>();
  ui.SetScreenSize({1280, 720});
  ui.SetPointerSource(&pointers);
  scene.Frames(2);
  PlayerController* player = PlayerController::instance.Get().Get();
  WeaponController* weapons = WeaponController::instance.Get().Get();
  UiButtons* hud = UiButtons::instance.Get().Get();
  ASSERT_TRUE(player && weapons && hud);
  ASSERT_TRUE(player->isGrounded());
  // The inventory got its text from the HUD's Awake, so this checks that handover in a scene where
  // both exist.
  EXPECT_EQ(PlayerInventory::instance.Get()->AmmoText, hud->ammotext);
  auto centre = [&](const platform::Ref<GameObject>& control) {
    return control->GetComponent<platform::RectTransform>()->ScreenRect().Center();
  };

  pointers.Press(0, centre(hud->JumpButton));
  scene.Frames(1);
  EXPECT_LT(player->rb->Velocity().y, 0.5f);  // a button acts when the finger lifts
  pointers.Release(0);
  scene.Frames(1);
  EXPECT_GT(player->rb->Velocity().y, 2.5f);

  pointers.Press(1, centre(hud->RightShootButton));
  scene.Frames(1);
  EXPECT_TRUE(weapons->Shooting);
  EXPECT_TRUE(weapons->shotSemi);
  // The drag must do two things: leave the trigger held, and reach the look pad, which then
  // reports finger 1 as its own.
  pointers.MoveTo(1, centre(hud->RightShootButton) + platform::Vector2(-30, 20));  // the thumb also looks
  scene.Frames(1);
  EXPECT_TRUE(weapons->Shooting);
  EXPECT_EQ(FixedTouchField::PointerId.Get(), 1);
  pointers.Release(1);
  scene.Frames(1);
  EXPECT_FALSE(weapons->Shooting);
  // The pointers are declared after the scene and go first at the end, so the UI system must not
  // keep them.
  ui.SetPointerSource(nullptr);
}

TEST(HudOnPlayerTest, VehicleResupplyAsksOnlyWhileDriving) {
  PlayerTestWorld scene(false, false, false);
  platform::Content::InstallSceneLoader();
  scene.World().LoadScene("PlayerTest");
  scene.Frames(2);
  PlayerController* player = PlayerController::instance.Get().Get();
  UiButtons* hud = UiButtons::instance.Get().Get();
  ASSERT_TRUE(player && hud);
  Ad& ad = scene.World().CreateGameObject("Ad").AddComponent<Ad>();
  // The player is on foot here, so the handler returns before the ad request and the count stays
  // 0. Only with a vehicle assigned does the same call raise it to 1.
  hud->VehicleResupply();
  EXPECT_EQ(ad.delayElapsed, 0);
  player->vehicleIn = &scene.World().CreateGameObject("Car").AddComponent<Vehicle>();
  hud->VehicleResupply();
  EXPECT_EQ(ad.delayElapsed, 1);
}

// The mouse stands in for one finger on a desktop: the same presses through the device's pointer.
TEST(HudOnPlayerTest, TheMouseDragsTheStickAndPressesTheFlashlightAndFire) {
  PlayerTestWorld scene(false, false, false);
  platform::Content::InstallSceneLoader();
  scene.World().LoadScene("PlayerTest");
  scene.World().GetSystem<platform::UiSystem>().SetScreenSize({1280, 720});
  // Asking for the bridge puts it into the world; it feeds the mouse to the UI as a finger, where
  // the other tests set a scripted pointer source.
  scene.World().GetSystem<platform::UiInputBridge>();
  scene.Frames(2);
  PlayerController* player = PlayerController::instance.Get().Get();
  UiButtons* hud = UiButtons::instance.Get().Get();
  ASSERT_TRUE(player && hud && player->Flaslight);
  platform::ScriptedInput& mouse = scene.Script();
  auto centre = [&](const platform::Ref<GameObject>& control) {
    return control->GetComponent<platform::RectTransform>()->ScreenRect().Center();
  };
  // The move, the press and the release are spread over successive frames, and the three frames
  // run here see all of them through.
  auto click = [&](platform::Vector2 at) {
    mouse.MoveMouse(at);
    mouse.PressMouse(0, 1);
    mouse.ReleaseMouse(0, 2);
    scene.Frames(3);
  };

  // The starting state is read, not assumed, because the button toggles: a single click must turn
  // it round, whichever way the scene begins.
  const bool lit = player->Flaslight->ActiveSelf();
  click(centre(hud->FlashlightButton));
  EXPECT_NE(player->Flaslight->ActiveSelf(), lit);

  const platform::Vector2 stick = Find<FixedJoystick>(scene.World(), "Hud/Joystick")->background->ScreenRect().Center();
  mouse.MoveMouse(stick);
  mouse.PressMouse(0, 1);
  // The drag goes straight up from the centre of the stick's background, so it must show on the
  // vertical axis.
  mouse.MoveMouse(stick + platform::Vector2(0, 100), 2);
  scene.Frames(3);
  EXPECT_GT(Joystick::instance.Get()->Vertical(), 0.5f);
  mouse.ReleaseMouse(0);
  scene.Frames(1);

  mouse.MoveMouse(centre(hud->RightShootButton));
  mouse.PressMouse(0, 1);
  // The press is scheduled one frame after the move, so it takes two frames before the trigger can
  // be checked.
  scene.Frames(2);
  EXPECT_TRUE(WeaponController::instance.Get()->Shooting);
  mouse.ReleaseMouse(0);
  scene.Frames(1);
  EXPECT_FALSE(WeaponController::instance.Get()->Shooting);
}

}  // namespace
