// The level's look and permissions for the match: night or day from the match option "time", fog in
// Siege, and whether AI soldiers may move on this level outside Siege. The night values are authored
// per level.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/render/material.h"

class LevelSettings : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<LevelSettings>> Instance;

  platform::MaterialPtr NightSkybox;
  // The platform draws no terrain, so there are no trees or foliage to switch off.
  bool DisableFoliageDuringSiege = true;
  bool EnableFogDuringSiege = true;
  bool EnableFogDuringNight = true;
  // The sun's intensity and colour at night.
  float NightLightingIntensity = 1;
  float NightGlobalLightingIntensity = 1;
  platform::Color NightlightinColor{1, 1, 1, 1};
  platform::Color NightFogColor{0, 0, 0, 1};
  // AI may move on this level outside Siege.
  bool AiEnabled = true;
  // The level is played at night: the AI soldiers carry lights.
  bool night = false;
  // Lights that burn only at night.
  std::vector<platform::Ref<platform::GameObject>> AmbientLights;

  void UpdateEnvironment();

  void Awake() override { Instance = this; }
  // Every object of the scene exists by now, the settings screen's sun among them.
  void Start() override { UpdateEnvironment(); }
};
