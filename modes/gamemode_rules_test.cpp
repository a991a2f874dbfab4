// The mode controller on one peer: its rule queries, spawn points, starting weapons, mode objects,
// the encounter, the analytics lines and the L key; and the match options read by name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "combat/weapon_test_world.h"
#include "frontend/map_selection_screen.h"
#include "modes/gamemode_manager.h"
#include "modes/gamemode_object.h"
#include "modes/lobby_settings.h"
#include "modes/null_ply.h"
#include "modes/siege_manager.h"
#include "modes/siege_supply.h"
#include "platform/online/analytics.h"
#include "platform/store/test_folder.h"
#include "world/level_settings.h"
#include "world/map_creator.h"

namespace {

using platform::Vector3;

// Analytics lines go to a data folder of the test's own.
struct DataFolder {
  // Declared before env, whose initializer needs the path; destruction runs the other way, so env
  // goes while the folder member still exists.
  platform::TestFolder folder;
  platform::ScopedEnv env{"RUBBLE_DATA_DIR", folder.Path().string()};
};
using Gamemode = GamemodeManager::Gamemode;

// Crosses four modes, three level states, a controller present or not and switches on or off: 4 x
// 3 x 2 x 2 = 48 scenes, each built afresh so that nothing placed for one combination reaches the
// next.
TEST(GamemodeRules, AnswerFromTheModeTheSwitchesAndTheLevel) {
  struct Case {
    Gamemode mode;
    bool pvp, regen, respawn;
  };
  // Columns are pvp, regen and respawn. Building and Deathmatch are opposite in all three, so a
  // query that takes one for the other shows up.
  const Case cases[] = {{Gamemode::Demolition, true, true, true},
                        {Gamemode::Siege, false, false, false},
                        {Gamemode::Building, false, false, true},
                        {Gamemode::Deathmatch, true, true, false}};
  for (const Case& c : cases) {
    for (int level = 0; level < 3; ++level) {  // no level settings, AI allowed, AI forbidden
      for (bool controller : {false, true}) {
        for (bool on : {false, true}) {
          PlayerTestWorld scene(false, false, false);
          SCOPED_TRACE(std::string(GamemodeManager::GamemodeName(c.mode)) + " level " + std::to_string(level) +
                       (controller ? " controller" : "") + (on ? " on" : " off"));
          GamemodeManager::CurrentGamemode = c.mode;
          // Level 1 allows AI and level 2 forbids it; level 0 leaves LevelSettings out, which
          // AiEnabled treats as allowed.
          if (level > 0) scene.World().CreateGameObject("Level").AddComponent<LevelSettings>().AiEnabled = level == 1;
          if (controller) {
            GamemodeManager& modes = scene.World().CreateGameObject("Modes").AddComponent<GamemodeManager>();
            modes.PvpEnabled = on;
            modes.ForceAiEnabled = on;
          }
          const bool switches = !controller || on;
          EXPECT_EQ(GamemodeManager::pvpAllowed(), c.pvp && switches);
          EXPECT_EQ(GamemodeManager::HealthRegenEnabled(), c.regen);
          EXPECT_EQ(GamemodeManager::RespawnEnabled(), c.respawn);
          EXPECT_EQ(GamemodeManager::HealthRegenTime(), 5);
          // Siege wins over everything: at level 2 with the switches off it still expects AI,
          // while Building at level 2 expects none even with them on.
          EXPECT_EQ(GamemodeManager::AiEnabled(), c.mode == Gamemode::Siege || (level != 2 && switches));
        }
      }
    }
  }
}

TEST(GamemodeRules, ModeNamesReadInAnyCase) {
  EXPECT_EQ(GamemodeManager::ParseGamemode("siege"), Gamemode::Siege);
  EXPECT_EQ(GamemodeManager::ParseGamemode("DEATHMATCH"), Gamemode::Deathmatch);
  EXPECT_EQ(GamemodeManager::ParseGamemode("Building"), Gamemode::Building);
  EXPECT_FALSE(GamemodeManager::ParseGamemode("Tag").has_value());
  EXPECT_FALSE(GamemodeManager::ParseGamemode("").has_value());
}

// One row of the spawn table. The crate field decides whether a SiegeSupply is registered as
// MainSupplies, not whether the crate object exists. The expected points must be listed in
// ascending x, because the test sorts what it saw before comparing.
struct SpawnCase {
  const char* name;
  Gamemode mode;
  bool custom;
  std::vector<Vector3> saved;
  bool crate;
  std::vector<Vector3> expected;
};

class SpawnPointTest : public ::testing::TestWithParam<SpawnCase> {};

// Spawnpoint at x 1 and 2; SiegeSpawnpoint at x 10, x 11 under the crate, x 12 under a child of the crate.
TEST_P(SpawnPointTest, DrawsOnlyFromTheRightCandidates) {
  const SpawnCase& c = GetParam();
  PlayerTestWorld scene(false, false, false);
  platform::World& world = scene.World();
  GamemodeManager::CurrentGamemode = c.mode;
  MapSelectionScreen::PlayingOnCustomMap = c.custom;
  // The save is stored whether or not the map counts as custom, which lets one case prove that a
  // built-in map ignores saved points.
  if (!c.saved.empty()) {
    auto save = std::make_shared<MapSaveFile>();
    for (Vector3 v : c.saved) save->spawnPoints.emplace_back(v);
    MapCreator::CurrentSaveFile = save;
  }
  auto point = [&](const char* tag, float x, platform::Transform* parent) {
    platform::GameObject& o = world.CreateGameObject(tag);
    o.SetTag(tag);
    if (parent) o.transform().SetParent(parent);
    o.transform().SetPosition({x, 0, 0});
    return &o.transform();
  };
  // This case is picked out by its name, so renaming the row would give it candidates and break
  // its expected zero vector.
  if (std::string(c.name) != "NoCandidate") {
    point("Spawnpoint", 1, nullptr);
    point("Spawnpoint", 2, nullptr);
    platform::GameObject& crate = world.CreateGameObject("Crate");
    if (c.crate) SiegeSupply::MainSupplies = &crate.AddComponent<SiegeSupply>();
    point("SiegeSpawnpoint", 10, nullptr);
    platform::Transform* child = point("SiegeSpawnpoint", 11, &crate.transform());
    // Its parent is the point at x 11, not the crate, so it tells a direct child from a deeper
    // descendant.
    point("SiegeSpawnpoint", 12, child);
  }
  std::vector<Vector3> seen;
  // The draw is random, so the distinct results are gathered over many calls. With three
  // candidates the chance that 200 draws miss one is about 3 x (2/3)^200, far below one in a
  // billion, so a missing point means a wrong candidate list.
  for (int i = 0; i < 200; ++i) {
    const Vector3 p = GamemodeManager::GetSpawnPoint();
    if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
  }
  std::sort(seen.begin(), seen.end(), [](Vector3 a, Vector3 b) { return a.x < b.x; });
  EXPECT_EQ(seen, c.expected);
}

// The first two rows differ in the saved points: with them the custom map uses x 5 and 6, without
// them it falls back to the plain points at 1 and 2 although the mode is Siege. The two built-in
// Siege rows differ in the crate, which narrows 10, 11 and 12 down to 11.
INSTANTIATE_TEST_SUITE_P(
    Maps, SpawnPointTest,
    ::testing::Values(
        SpawnCase{"CustomWithSavedPoints", Gamemode::Siege, true, {{5, 0, 0}, {6, 0, 0}}, true, {{5, 0, 0}, {6, 0, 0}}},
        SpawnCase{"CustomWithoutSavedPoints", Gamemode::Siege, true, {}, true, {{1, 0, 0}, {2, 0, 0}}},
        SpawnCase{"SavedPointsOnABuiltInMap", Gamemode::Demolition, false, {{5, 0, 0}}, false, {{1, 0, 0}, {2, 0, 0}}},
        SpawnCase{"BuiltInDeathmatch", Gamemode::Deathmatch, false, {}, false, {{1, 0, 0}, {2, 0, 0}}},
        SpawnCase{"BuiltInSiegeBeforeTheCrate", Gamemode::Siege, false, {}, false,
                  {{10, 0, 0}, {11, 0, 0}, {12, 0, 0}}},
        SpawnCase{"BuiltInSiegeAfterTheCrate", Gamemode::Siege, false, {}, true, {{11, 0, 0}}},
        SpawnCase{"NoCandidate", Gamemode::Demolition, false, {}, false, {{0, 0, 0}}}),
    [](const auto& row) { return std::string(row.param.name); });

std::vector<std::string> Names(const std::vector<std::shared_ptr<InventoryItem>>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item->WeaponData->name);
  return names;
}

// All modes share one scene and one table, so the order matters: Demolition comes after the others
// because it changes the hammer's MaxAmmo, and the table is cleared last because hammer and sledge
// refer to rows inside it.
TEST(GamemodeLoadout, EachModeGetsItsWeaponsAndMagazines) {
  WeaponTestWorld scene;
  std::vector<WeaponData>& table = scene.Rig().weapons;
  WeaponData& hammer = *scene.Rig().GetWeaponData("BuildingHammer");
  WeaponData& sledge = *scene.Rig().GetWeaponData("SledgeHammer");
  const std::int32_t hammerMag = hammer.MaxAmmo;
  const std::int32_t sledgeMag = sledge.MaxAmmo;

  GamemodeManager::CurrentGamemode = Gamemode::Siege;
  // Stays disabled through the Siege and Building parts, to show that they hand out the hammer
  // regardless of the flag.
  hammer.WeaponDisabled = true;
  auto siege = GamemodeManager::GetLoadout();
  EXPECT_EQ(Names(siege), (std::vector<std::string>{"SledgeHammer", "BuildingHammer", "M1911"}));
  EXPECT_EQ(siege[1]->Ammo, hammerMag);

  GamemodeManager::CurrentGamemode = Gamemode::Building;
  auto building = GamemodeManager::GetLoadout();
  EXPECT_EQ(Names(building), std::vector<std::string>{"BuildingHammer"});
  EXPECT_EQ(building[0]->Ammo, 5 * hammerMag);
  EXPECT_EQ(building[0]->ReserveAmmo, hammer.StartReserveAmmo);
  GamemodeManager::CurrentGamemode = Gamemode::Deathmatch;
  auto deathmatch = GamemodeManager::GetLoadout();
  EXPECT_EQ(Names(deathmatch), std::vector<std::string>{"SledgeHammer"});
  EXPECT_EQ(deathmatch[0]->Ammo, 5 * sledgeMag);
  EXPECT_EQ(hammer.MaxAmmo, hammerMag);
  EXPECT_EQ(sledge.MaxAmmo, sledgeMag);

  // Demolition: a disabled hammer is neither given nor doubled; an enabled one is doubled in the table.
  GamemodeManager::CurrentGamemode = Gamemode::Demolition;
  const auto disabled = Names(GamemodeManager::GetLoadout());
  EXPECT_EQ(std::count(disabled.begin(), disabled.end(), "BuildingHammer"), 0);
  EXPECT_EQ(hammer.MaxAmmo, hammerMag);
  hammer.WeaponDisabled = false;
  const auto demolition = GamemodeManager::GetLoadout();
  const auto names = Names(demolition);
  const auto at = std::find(names.begin(), names.end(), "BuildingHammer") - names.begin();
  // A missing hammer makes at equal to the size; asserting here stops the test before the vector
  // is indexed past its end.
  ASSERT_LT(static_cast<std::size_t>(at), names.size());
  EXPECT_EQ(demolition[static_cast<std::size_t>(at)]->Ammo, 2 * hammerMag);
  EXPECT_EQ(hammer.MaxAmmo, 2 * hammerMag);

  // Without the mode's weapons the list is empty.
  table.clear();
  GamemodeManager::CurrentGamemode = Gamemode::Siege;
  EXPECT_TRUE(GamemodeManager::GetLoadout().empty());
}

TEST(GamemodeLoadout, AReloadedSceneStartsWithTheHammerUndoubled) {
  std::int32_t first = 0;
  for (int scene = 0; scene < 2; ++scene) {
    WeaponTestWorld world;
    const std::int32_t magazine = world.Rig().GetWeaponData("BuildingHammer")->MaxAmmo;
    if (scene == 0) first = magazine;
    EXPECT_EQ(magazine, first);
  }
}

// Tries all 16 pairs of owner and current mode. Seven stay: the four matching pairs and the four
// in Building, less the one counted twice. The other nine must be gone.
TEST(GamemodeObjects, StayInTheirOwnModeAndInBuilding) {
  for (int owner = 0; owner < 4; ++owner) {
    for (int current = 0; current < 4; ++current) {
      PlayerTestWorld scene(false, false, false);
      GamemodeManager::CurrentGamemode = static_cast<Gamemode>(current);
      platform::GameObject& prefab = scene.World().CreateGameObject("Prefab");
      // Inactive while the mode is filled in, because Awake reads gamemode once; the copy is
      // activated only when it is complete.
      prefab.SetActive(false);
      prefab.AddComponent<GamemodeObject>().gamemode = static_cast<Gamemode>(owner);
      platform::GameObject& placed = scene.World().Instantiate(prefab);
      placed.SetName("Placed");
      placed.SetActive(true);
      scene.Frames(1);
      const bool stays = owner == current || current == static_cast<int>(Gamemode::Building);
      EXPECT_EQ(scene.World().Find("Placed") != nullptr, stays) << owner << " in " << current;
    }
  }
}

TEST(MatchOptions, GetSettingMatchesAnyCaseAndTheFirstOption) {
  PlayerTestWorld scene(false, false, false);
  EXPECT_EQ(LobbySettings::GetSetting("difficulty"), -1);  // unset list
  auto list = std::make_shared<LobbySettings::SettingList>();
  LobbySetting difficulty;
  difficulty.SettingName = "Difficulty";
  difficulty.Choice = 2;
  // Same name, different choice: an answer of 3 would mean that the search ran past the first
  // match.
  LobbySetting twin = difficulty;
  twin.Choice = 3;
  list->push_back(difficulty);
  list->push_back(twin);
  LobbySettings::settinsGlobal = list;
  EXPECT_EQ(LobbySettings::GetSetting("DIFFICULTY"), 2);
  EXPECT_EQ(LobbySettings::GetSetting("difficulty"), 2);
  EXPECT_EQ(LobbySettings::GetSetting("Bots"), -1);
  // A later choice shows through the shared list.
  (*list)[0].Choice = 1;
  EXPECT_EQ(LobbySettings::GetSetting("difficulty"), 1);
}

TEST(MatchOptions, TheAuthoredListIsSharedAndOutlivesItsComponent) {
  PlayerTestWorld scene(false, false, false);
  LobbySettings& options = scene.World().CreateGameObject("Lobby").AddComponent<LobbySettings>();
  LobbySetting time;
  time.SettingName = "time";
  time.Choice = 1;
  options.Settings->push_back(time);
  // Both pointers share one list, so destroying the component drops one owner and GetSetting still
  // finds the option through the other.
  LobbySettings::settinsGlobal = options.Settings;
  scene.World().Destroy(options.gameObject());
  scene.Frames(1);
  EXPECT_EQ(LobbySettings::GetSetting("Time"), 1);
}

// Shows the same title in build index 0 and 1. SiegeSetTitle goes by the index and not by the
// scene's name, and at index 0 it returns before touching the line, so the text stays empty.
TEST(SiegeTitle, ShowsUpperCaseInAGameSceneAndNothingInTheMenu) {
  for (int index : {0, 1}) {
    PlayerTestWorld scene(false);
    scene.World().BeginScene(index == 0 ? "MainMenu" : "PlayerTest", index);
    UiButtons& hud = scene.World().CreateGameObject("Hud").AddComponent<UiButtons>();
    hud.SiegeText = &scene.World().CreateGameObject("Title").AddComponent<platform::Text>();
    GamemodeManager::CurrentGamemode = Gamemode::Siege;
    GamemodeManager::SiegeSetTitle("Protect the supplies");
    EXPECT_EQ(hud.SiegeText->text, index == 0 ? "" : "PROTECT THE SUPPLIES");
  }
}

// Follows PlayerReady on the host with an empty player list: MarkReady finds nothing, the loop in
// CheckForGameReady has no record to wait for, and Begin runs within the same call, so no frame is
// stepped before the final check.
TEST(SiegeGate, AloneTheSiegeBeginsAtOnce) {
  PlayerTestWorld scene(false, false, false);
  GamemodeManager::CurrentGamemode = Gamemode::Siege;
  platform::GameObject& holder = scene.World().CreateGameObject("NetworkManagerSinglePlayer");
  platform::NetworkManager& manager = holder.AddComponent<platform::NetworkManager>();
  manager.PlayerTemplate = "Network/Player";
  platform::Content::Instantiate(scene.World(), "Network/Networking");
  ASSERT_TRUE(manager.StartHost());
  platform::GameObject* modes = platform::Content::Instantiate(scene.World(), "Modes/GameMode");
  scene.Frames(1);
  EXPECT_TRUE(Networking::instance->GetPlayers().empty());
  modes->GetComponent<GamemodeManager>()->PlayerReady();
  EXPECT_TRUE(modes->GetComponent<SiegeManager>()->GameStarted);
}

TEST(MatchOptions, TheAuthoredListIsReadAndEachCopyHasItsOwn) {
  PlayerTestWorld scene(false, false, false);
  const std::filesystem::path root = platform::Content::Root();
  platform::TestFolder folder;
  std::filesystem::create_directories(folder / "templates");
  std::ofstream(folder / "templates" / "Options.json") << R"({"name": "Options", "components": [
      {"type": "LobbySettings", "fields": {"Settings": [
        {"SettingName": "Bots", "Choice": 1, "Gamemodes": ["deathmatch"], "Choices": ["On", "Off"],
         "CustomMapBehaviour": "onlyOnCustomMap"}]}}]})";
  platform::Content::SetRoot(folder.Path());
  // Cleared after each change of root, so that templates cached from one root are not served under
  // the other.
  platform::Content::ClearCache();
  platform::GameObject* first = platform::Content::Instantiate(scene.World(), "Options");
  platform::GameObject* second = platform::Content::Instantiate(scene.World(), "Options");
  // Restored before the assertions, since a failed ASSERT leaves the function at once and later
  // tests would inherit the temporary root.
  platform::Content::SetRoot(root);
  platform::Content::ClearCache();
  ASSERT_TRUE(first && second);
  LobbySettings& options = *first->GetComponent<LobbySettings>();
  ASSERT_EQ(options.Settings->size(), 1u);
  const LobbySetting& bots = options.Settings->front();
  EXPECT_EQ(bots.Choice, 1);
  EXPECT_EQ(bots.PcChoiceOverride, -1);
  EXPECT_EQ(bots.Gamemodes, std::vector<std::string>{"deathmatch"});
  EXPECT_EQ(bots.CustomMapBehaviour, LobbySetting::LobbySettingCustomMapBehaviour::onlyOnCustomMap);
  // Compares the pointers, not the contents: two instances of one template must not change each
  // other's choices.
  EXPECT_NE(options.Settings, second->GetComponent<LobbySettings>()->Settings);
}

// Each line of the file is one JSON object, of which only the event name is kept, in the order
// written. A missing file gives an empty list.
std::vector<std::string> AnalyticsEvents() {
  std::vector<std::string> events;
  std::ifstream file(platform::Analytics::FilePath());
  for (std::string line; std::getline(file, line);) events.push_back(nlohmann::json::parse(line)["event"]);
  return events;
}

TEST(GamemodeStart, SendsTheMapAndTheModeAndTheLKeyTellsTheMapKind) {
  DataFolder data;
  struct Case {
    Map map;
    Gamemode mode;
    const char* line;
  };
  for (const Case& c : {Case{Map("Village", 1, "", false), Gamemode::Siege, "Playing on map Village"},
                        Case{Map("mine", 1, "", true), Gamemode::Building, "Playing on custom map"}}) {
    // Both cases write to the same data folder, so the earlier case's lines have to go for the
    // exact comparison to hold.
    std::filesystem::remove(platform::Analytics::FilePath());
    PlayerTestWorld scene(false, false, false);
    MapSelectionScreen::selectedMap = c.map;
    MapSelectionScreen::PlayingOnCustomMap = c.map.Custom;
    GamemodeManager::CurrentGamemode = c.mode;
    scene.World().CreateGameObject("Modes").AddComponent<GamemodeManager>();
    scene.Frames(2);
    EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{
                                     c.line, "Playing on gamemode " + std::string(GamemodeManager::GamemodeName(c.mode))}));
    platform::LogCapture log;
    scene.Script().PressKey(platform::KeyCode::L);
    scene.Frames(1);
    EXPECT_EQ(log.Count(c.map.Custom ? "True" : "False"), 1);
  }
}

TEST(Encounter, PlacesTheApparitionOnTheGroundAndItLeavesOnceSeen) {
  DataFolder data;
  PlayerTestWorld scene;
  Networking::RunningSingleplayer = true;
  scene.AddPlayer();
  GamemodeManager& modes = scene.World().CreateGameObject("Modes").AddComponent<GamemodeManager>();
  scene.Frames(1);
  modes.nullply();
  platform::GameObject* ghost = scene.World().Find("nullPly");
  ASSERT_NE(ghost, nullptr);
  const Vector3 at = ghost->transform().Position();
  EXPECT_NEAR(at.y, 0, 0.01);  // on the floor's top
  const Vector3 from = scene.player->transform().Position();
  // Offsets are whole numbers from 10 to 29 on each axis; the margin of 0.1 absorbs float
  // rounding.
  for (float d : {std::abs(at.x - from.x), std::abs(at.z - from.z)}) {
    EXPECT_GE(d, 9.9f);
    EXPECT_LE(d, 29.1f);
  }
  EXPECT_EQ(AnalyticsEvents().back(), "Encounter");
  // Out of view it stays however long; in view it leaves after a little more than a second.
  platform::Camera& camera = scene.Camera();
  // The target is the apparition mirrored through the camera: with the camera at x 0 and the
  // apparition at x 10 it is 10 - 20 = -10, directly behind.
  camera.transform().LookAt(at - (at - camera.transform().Position()) * 2.0f);
  scene.Frames(100);
  ASSERT_NE(scene.World().Find("nullPly"), nullptr);
  EXPECT_EQ(ghost->GetComponent<nullPly>()->tm, 0);
  ghost->transform().SetPosition(camera.transform().Position() + camera.transform().Forward() * 5.0f);
  scene.Frames(45);
  EXPECT_NE(scene.World().Find("nullPly"), nullptr);
  scene.Frames(10);
  EXPECT_EQ(scene.World().Find("nullPly"), nullptr);
}

TEST(Encounter, AMissPlacesItHighUp) {
  DataFolder data;
  PlayerTestWorld scene(false);
  scene.AddPlayer();
  GamemodeManager& modes = scene.World().CreateGameObject("Modes").AddComponent<GamemodeManager>();
  // The downward ray finds nothing in this scene, so the position keeps the starting height of
  // 1000.
  modes.nullply();
  ASSERT_NE(scene.World().Find("nullPly"), nullptr);
  EXPECT_EQ(scene.World().Find("nullPly")->transform().Position().y, 1000);
}

// A seed whose first draw from 0 to 899 is the winning 1.
std::uint64_t WinningSeed() {
  // Tries seeds in order until one wins, about 900 tries on average, so no seed is tied to one
  // particular generator.
  for (std::uint64_t seed = 0;; ++seed) {
    platform::Random random(seed);
    if (random.Range(0, 900) == 1) return seed;
  }
}

TEST(Encounter, IsFirstPossibleAfterThirtySecondsAndOnlyInSinglePlayer) {
  for (bool single : {true, false}) {
    SCOPED_TRACE(single ? "single player" : "multiplayer");
    DataFolder data;
    PlayerTestWorld scene;
    // Set before the controller is added, because Awake reads it once to decide whether npl
    // starts.
    Networking::RunningSingleplayer = single;
    scene.AddPlayer();
    scene.World().CreateGameObject("Modes").AddComponent<GamemodeManager>();
    // Seeded after the set-up, so the routine's draw can be the first from this seed; that holds
    // only while nothing else in the scene draws from the same generator before it.
    scene.World().GetRandom().Seed(WinningSeed());
    // The cast rounds down, so these frames end no later than 29.9 seconds; the ten that follow
    // carry the scene past 30.
    scene.World().StepFrames(static_cast<int>(29.9f / PlayerTestWorld::kFrame), PlayerTestWorld::kFrame);
    EXPECT_EQ(scene.World().Find("nullPly"), nullptr);
    scene.Frames(10);
    EXPECT_EQ(scene.World().Find("nullPly") != nullptr, single);
  }
}

}  // namespace
