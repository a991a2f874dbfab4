/*
 * Applies the match's time and mode to the level once, from Start. The "time" option decides
 * night, which switches the ambient lights and, when true, adds the ambience and replaces the sun,
 * fog and ambient values. By day the scene's own values stay.
 */
#include "world/level_settings.h"

#include "core/settings_manager.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/render/render_settings.h"

namespace {

constexpr float kNightReflection = 0.2f;

}  // namespace

void LevelSettings::UpdateEnvironment() {
  night = LobbySettings::GetSetting("time") == 1;
  if (night) platform::Content::Instantiate(GetWorld(), "Effects/NightAmbience");
  for (const platform::Ref<platform::GameObject>& light : AmbientLights) platform::SetActive(light, night);
  platform::RenderSettings& render = platform::RenderSettings::Of(GetWorld());
  if (night) {
    if (NightSkybox) render.skybox = NightSkybox;
    SettingsManager* settings = SettingsManager::instance.Get().Get();
    if (platform::Light* sun = settings ? settings->sun.Get() : nullptr) {
      sun->shadows = platform::LightShadows::None;
      sun->color = NightlightinColor;
      sun->intensity = NightLightingIntensity;
    }
    render.fogColor = NightFogColor;
    render.ambientIntensity = NightGlobalLightingIntensity;
    render.reflectionIntensity = kNightReflection;
    if (EnableFogDuringNight) render.fog = true;
  }
  // Comes after the night block so that Siege has the last word: night fog on with Siege fog off
  // ends without fog.
  if (GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Siege) render.fog = EnableFogDuringSiege;
}
