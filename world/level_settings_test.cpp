// The level's environment by the match option "time", the mode and the two fog switches; and the two
// small components a scene may carry: the platform filter and the sight alignment.
#include "world/level_settings.h"

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "apps/rubble/game_types.h"
#include "core/settings_manager.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "platform/audio/audio_source.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "world/platform_destroyer.h"
#include "world/test.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;

// A fresh world with an open scene for each case, plus helpers that add the pieces LevelSettings
// reads. The member order matters: world_ is declared before scope_, so it is built first and
// destroyed last, and the scope never outlives the world it refers to.
class EnvironmentWorld {
 public:
  EnvironmentWorld() : world_(std::make_unique<platform::World>("level")), scope_(*world_) {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
    // The echo setting is not tied to this world, so the destructor has to turn it back on for the
    // tests that follow.
    platform::Log::SetEcho(false);
    world_->BeginScene("Level", 1);
  }
  ~EnvironmentWorld() { platform::Log::SetEcho(true); }

  platform::World& World() { return *world_; }
  platform::RenderSettings& Render() { return platform::RenderSettings::Of(*world_); }
  void SetTime(std::optional<int> choice) {
    auto list = std::make_shared<LobbySettings::SettingList>();
    // Without a choice the published list is empty, which is the "missing" case: the option cannot
    // be found and the level has to stay in daylight.
    if (choice) {
      LobbySetting time;
      // LevelSettings asks for "time" in lower case, so the night cases also rely on the lookup
      // matching this spelling.
      time.SettingName = "Time";
      time.Choice = *choice;
      list->push_back(time);
    }
    // Replaces the whole shared list, so nothing chosen by an earlier case carries over. It has to
    // happen before the level's Start, which reads the option once.
    LobbySettings::settinsGlobal = list;
  }
  // The settings object with its sun, as the HUD brings it.
  platform::Light& AddSettingsWithSun() {
    platform::Light& sun = world_->CreateGameObject("Sun").AddComponent<platform::Light>();
    // Soft differs from the None that night sets, so both a change and its absence can be seen.
    sun.shadows = platform::LightShadows::Soft;
    // Nothing here hands the sun to the settings object. The night checks therefore also depend on
    // SettingsManager filling in its own sun reference.
    world_->CreateGameObject("Settings").AddComponent<SettingsManager>();
    return sun;
  }
  LevelSettings& AddLevel(bool fogInSiege, bool fogAtNight) {
    platform::GameObject& lamp = world_->CreateGameObject("Lamp");
    lamp.AddComponent<platform::Light>().type = platform::LightType::Point;
    LevelSettings& level = world_->CreateGameObject("LevelSettings").AddComponent<LevelSettings>();
    level.EnableFogDuringSiege = fogInSiege;
    level.EnableFogDuringNight = fogAtNight;
    level.NightLightingIntensity = 0.2f;
    level.NightlightinColor = {0.5f, 0.6f, 0.9f, 1};
    level.NightGlobalLightingIntensity = 0.3f;
    level.NightFogColor = {0.02f, 0.03f, 0.07f, 1};
    level.NightSkybox = std::make_shared<platform::Material>("Night");
    level.AmbientLights = {&lamp};
    return level;
  }
  int Ambiences() const {
    int count = 0;
    // Counting sources by their clip shows whether the night ambience was instantiated, and that
    // it was not instantiated twice.
    for (platform::AudioSource* source : world_->FindObjectsOfType<platform::AudioSource>()) {
      count += source->clip == "NightAmbience" ? 1 : 0;
    }
    return count;
  }

 private:
  std::unique_ptr<platform::World> world_;
  platform::World::Scope scope_;
};

TEST(LevelEnvironment, TimeModeAndFogSwitchesDecideTheLook) {
  struct Case {
    std::optional<int> time;
    Gamemode mode;
    bool fogInSiege, fogAtNight;
    bool night, fog;
  } const cases[] = {
      {std::nullopt, Gamemode::Demolition, true, true, false, false},
      {0, Gamemode::Demolition, true, true, false, false},
      {1, Gamemode::Demolition, true, true, true, true},
      {1, Gamemode::Demolition, true, false, true, false},
      {1, Gamemode::Siege, false, true, true, false},
      {1, Gamemode::Siege, true, false, true, true},
      {0, Gamemode::Siege, true, true, false, true},
      {0, Gamemode::Siege, false, true, false, false},
  };
  // The rows with both night and Siege show the order of the two fog decisions. For time 1, Siege,
  // switches false and true, night turns the fog on and Siege turns it off again, so night is true
  // and fog false. With the switches swapped, night leaves the fog alone and Siege turns it on.
  for (const Case& c : cases) {
    const std::string where = "time " + (c.time ? std::to_string(*c.time) : std::string("missing")) + " mode " +
                              std::to_string(static_cast<int>(c.mode)) + " fog " + std::to_string(c.fogInSiege) +
                              std::to_string(c.fogAtNight);
    EnvironmentWorld scene;
    // Set before the frame below, because the level compares the mode only once, in Start.
    GamemodeManager::CurrentGamemode = c.mode;
    scene.SetTime(c.time);
    platform::Light& sun = scene.AddSettingsWithSun();
    // A copy and not a reference, taken before the level exists, so the day cases can compare
    // against values the level had no chance to touch.
    const platform::RenderSettings day = scene.Render();
    LevelSettings& level = scene.AddLevel(c.fogInSiege, c.fogAtNight);
    // One frame is enough for the level's Start to run, and that is where the environment is
    // applied.
    scene.World().StepFrames(1, 0.02f);

    EXPECT_EQ(LevelSettings::Instance.Get().Get(), &level) << where;
    EXPECT_EQ(level.night, c.night) << where;
    EXPECT_EQ(scene.Render().fog, c.fog) << where;
    // The lamp is set in both directions, so by day this checks that it was switched off and not
    // just left alone.
    EXPECT_EQ(level.AmbientLights[0]->ActiveSelf(), c.night) << where;
    EXPECT_EQ(scene.Ambiences(), c.night ? 1 : 0) << where;
    if (c.night) {
      EXPECT_EQ(sun.shadows, platform::LightShadows::None) << where;
      EXPECT_FLOAT_EQ(sun.intensity, 0.2f) << where;
      EXPECT_EQ(sun.color, level.NightlightinColor) << where;
      EXPECT_EQ(scene.Render().skybox, level.NightSkybox) << where;
      EXPECT_EQ(scene.Render().fogColor, level.NightFogColor) << where;
      EXPECT_FLOAT_EQ(scene.Render().ambientIntensity, 0.3f) << where;
      // This value is the constant in level_settings.cpp; the other night values come from the
      // fields set in AddLevel.
      EXPECT_FLOAT_EQ(scene.Render().reflectionIntensity, 0.2f) << where;
    } else {
      EXPECT_EQ(sun.shadows, platform::LightShadows::Soft) << where;
      EXPECT_FLOAT_EQ(sun.intensity, 1) << where;
      EXPECT_EQ(scene.Render().skybox, day.skybox) << where;
      EXPECT_EQ(scene.Render().fogColor, day.fogColor) << where;
      EXPECT_FLOAT_EQ(scene.Render().ambientIntensity, day.ambientIntensity) << where;
      EXPECT_FLOAT_EQ(scene.Render().reflectionIntensity, day.reflectionIntensity) << where;
    }
  }
}

// Creates the level first and the sun second. It passes because the sun is looked up in Start,
// during the frame, and not when the level component is added.
TEST(LevelEnvironment, ALevelCreatedBeforeTheSettingsObjectStillDimsTheSun) {
  EnvironmentWorld scene;
  scene.SetTime(1);
  LevelSettings& level = scene.AddLevel(true, true);
  platform::Light& sun = scene.AddSettingsWithSun();
  scene.World().StepFrames(1, 0.02f);
  EXPECT_TRUE(level.night);
  EXPECT_FLOAT_EQ(sun.intensity, 0.2f);
  EXPECT_EQ(sun.shadows, platform::LightShadows::None);
}

// Loads each scene of the build list at night and checks its authored values. Scenes without a
// LevelSettings are passed over, so only levels that carry one are held to these rules.
TEST(LevelEnvironment, EveryBuiltInLevelHasItsNightLookAndAtMostTwoLamps) {
  for (const std::string& name : platform::Content::BuildList()) {
    if (name == "MainMenu") continue;
    EnvironmentWorld scene;
    scene.SetTime(1);
    scene.World().LoadScene(name);
    scene.World().StepFrames(2, 0.02f);
    LevelSettings* level = LevelSettings::Instance.Get().Get();
    if (!level) continue;
    EXPECT_TRUE(level->night) << name;
    EXPECT_LE(level->AmbientLights.size(), 2u) << name;
    for (const auto& lamp : level->AmbientLights) {
      ASSERT_TRUE(lamp) << name;
      EXPECT_TRUE(lamp->ActiveSelf()) << name;
      const platform::Light* light = lamp->GetComponent<platform::Light>();
      EXPECT_TRUE(light && light->type == platform::LightType::Point) << name;
    }
    ASSERT_TRUE(level->NightSkybox) << name;
    // Asks for a clearly blue sky: {0.02, 0.03, 0.07} passes since 0.05 is below 0.07, while an
    // even grey such as {0.1, 0.1, 0.1} fails with 0.2 against 0.1.
    EXPECT_LT(level->NightSkybox->color.r + level->NightSkybox->color.g, level->NightSkybox->color.b) << name;
    EXPECT_LT(level->NightLightingIntensity, 0.5f) << name;
    EXPECT_LT(level->NightGlobalLightingIntensity, 0.5f) << name;
    const SettingsManager* settings = SettingsManager::instance.Get().Get();
    const platform::Light* sun = settings ? settings->sun.Get() : nullptr;
    ASSERT_NE(sun, nullptr) << name << " has no \"Sun\"";
    EXPECT_FLOAT_EQ(sun->intensity, level->NightLightingIntensity) << name;
    EXPECT_EQ(scene.Ambiences(), 1) << name;
  }
}

TEST(PlatformFilter, AnObjectForOtherDevicesIsGoneBeforeItsFirstFrame) {
  EnvironmentWorld scene;
  platform::GameObject& mobile = scene.World().CreateGameObject("DesktopOnly");
  // Inactive while the component is added and its flag set, so that the activation below finds the
  // flag already in place.
  mobile.SetActive(false);
  mobile.AddComponent<PlatformDestroyer>().DestroyOnMobile = true;
  platform::GameObject& pc = scene.World().CreateGameObject("PhoneOnly");
  pc.SetActive(false);
  pc.AddComponent<PlatformDestroyer>().DestroyOnPc = true;
  // The checks go through Ref, which tests false once its object is destroyed. The plain reference
  // must not be used after the frame, as its object may be gone.
  platform::Ref<platform::GameObject> gone = &mobile;
  platform::Ref<platform::GameObject> stays = &pc;
  mobile.SetActive(true);
  pc.SetActive(true);
  scene.World().StepFrames(1, 0.02f);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(stays);
}

// The sight is a child of the weapon with a fixed offset, and the component has to bring the sight
// onto ScreenCenter in position and heading. It is written ::Test because inside a gtest body the
// plain name means the framework's own base class.
TEST(SightAlignment, TheSightMovesOntoTheReferenceAndStaysOnlyWhileOn) {
  EnvironmentWorld scene;
  platform::World& world = scene.World();
  platform::Transform& centre = world.CreateGameObject("ScreenCenter").transform();
  centre.SetPosition({0.1f, 1.5f, 0.4f});
  centre.SetEulerAngles({0, 30, 0});
  platform::Transform& weapon = world.CreateGameObject("Weapon").transform();
  weapon.SetPosition({0.3f, 1.2f, 0.2f});
  platform::Transform& sight = world.CreateGameObject("Sight", &weapon).transform();
  sight.SetLocalPosition({0, 0.1f, 0.25f});
  ::Test& align = world.CreateGameObject("Align").AddComponent<::Test>();
  align.ScreenCenter = &centre;
  align.Weapon = &weapon;
  align.Sight = &sight;

  world.StepFrames(1, 0.02f);
  // The weapon has no rotation yet, so the sight's world position is a plain sum: {0.3, 1.2, 0.2}
  // plus {0, 0.1, 0.25} is {0.3, 1.3, 0.45}.
  EXPECT_NEAR(glm::distance(sight.Position(), weapon.Position() + platform::Vector3(0, 0.1f, 0.25f)), 0, 1e-5f)
      << "nothing moves while off";
  EXPECT_NEAR(glm::distance(weapon.Position(), platform::Vector3(0.3f, 1.2f, 0.2f)), 0, 1e-5f);

  align.upd = true;
  // Repeated frames show that the alignment settles: a correction that was added again on each
  // frame would drift away from the reference.
  for (int frame = 0; frame < 3; ++frame) {
    world.StepFrames(1, 0.02f);
    EXPECT_NEAR(glm::distance(sight.Position(), centre.Position()), 0, 1e-4f) << frame;
    EXPECT_NEAR(sight.EulerAngles().y, 30, 1e-3f) << frame;
  }
}

}  // namespace
