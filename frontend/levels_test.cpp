// The ten built-in levels, one table over the map list's entries and their modes: what each scene
// holds, and a headless single-player start in each of its modes that puts the player at a spawn
// point and logs no error.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/player_controller.h"
#include "frontend/menu_test_world.h"
#include "modes/gamemode_object.h"
#include "platform/base/log.h"
#include "platform/nav/nav_world.h"
#include "platform/object/content.h"
#include "platform/object/layers.h"
#include "platform/physics/sphere_collider.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;
using Json = nlohmann::json;

// The list is copied out by value, so it stays usable after the temporary menu world is gone.
std::vector<Map> BuiltInMaps() {
  MenuTestWorld menu;
  return menu.Screen().Maps;
}

// Gives the modes a map is listed in, in the fixed order of the loop. A new mode has to be added
// to that loop before the start test covers it.
std::vector<Gamemode> ModesOf(const Map& map) {
  std::vector<Gamemode> modes;
  for (Gamemode mode : {Gamemode::Demolition, Gamemode::Siege, Gamemode::Building, Gamemode::Deathmatch}) {
    if (map.ListedIn(mode)) modes.push_back(mode);
  }
  return modes;
}

// An entry without a position reads as (0, 0, 0), so a spawn point that lacks one fails the check
// against standing at the origin.
platform::Vector3 PositionOf(const Json& entry) {
  const Json& p = entry.value("position", Json::array({0, 0, 0}));
  return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

// The crate's id as the siege rules derive it from its position.
std::int32_t CrateId(platform::Vector3 at) {
  // Coordinates are rounded to whole numbers, then combined as unsigned so that negative values
  // and the multiplications wrap instead of overflowing. For x = 3, z = 5 the id is 3 ^ 20 ^ 6 =
  // 17; for x = 4, z = 3 it is 4 ^ 12 ^ 8 = 0, so zero can occur away from the origin too.
  const auto x = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::nearbyint(at.x)));
  const auto z = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::nearbyint(at.z)));
  return static_cast<std::int32_t>(x ^ (4 * z) ^ (2 * x));
}

// Counts only the entries of the given array; templates nested under `children` are not visited.
int CountTemplate(const Json& objects, std::string_view path) {
  int count = 0;
  for (const Json& o : objects) count += o.value("template", "") == path ? 1 : 0;
  return count;
}

TEST(Levels, TheMenuPreselectsEntriesThatSuitTheirModes) {
  const std::vector<Map> maps = BuiltInMaps();
  // Stops the test here on a wrong size, because the fixed indices below would otherwise read past
  // the end.
  ASSERT_EQ(maps.size(), 10u);
  // Indices 0, 5 and 9 are the ones MainMenu::PreselectedMapEntry returns, so reordering the map
  // list means changing that function as well.
  EXPECT_TRUE(maps[0].gm_Siege && maps[0].gm_Demolition);
  EXPECT_TRUE(maps[5].gm_Building);
  EXPECT_TRUE(maps[9].gm_Deathmatch);
  std::set<std::string> names;
  for (std::size_t i = 0; i < maps.size(); ++i) {
    // Scene ids are one higher than list indices: entry 0 has id 1 and matches slot 1 of the build
    // list.
    EXPECT_EQ(maps[i].MapSceneId, static_cast<int>(i) + 1) << maps[i].MapName;
    EXPECT_EQ(platform::Content::BuildList()[i + 1], maps[i].MapName);
    EXPECT_FALSE(maps[i].MapIcon.empty());
    EXPECT_TRUE(std::filesystem::exists(platform::Content::Root() / maps[i].MapIcon)) << maps[i].MapIcon;
    names.insert(maps[i].MapName);
  }
  EXPECT_EQ(names.size(), maps.size());
}

TEST(Levels, EveryLevelHoldsWhatItsModesNeed) {
  for (const Map& map : BuiltInMaps()) {
    SCOPED_TRACE(map.MapName);
    const std::optional<Json> scene = platform::Content::ReadJson("scenes/" + map.MapName + ".json");
    // A scene that cannot be read ends the whole test, so the levels after it go unchecked in that
    // run.
    ASSERT_TRUE(scene);
    const Json& objects = (*scene)["objects"];
    for (const char* path : {"World/DestructionManager", "Modes/GameMode", "Player/LocalPlayer", "Ui/Hud",
                             "World/Building", "Ui/BuildMenu"}) {
      EXPECT_EQ(CountTemplate(objects, path), 1) << path;
    }
    int navmesh = 0, levelSettings = 0, structures = 0, spawns = 0, roams = 0, sun = 0;
    bool aiEnabled = false;
    std::vector<platform::Vector3> crates, operators;
    for (const Json& o : objects) {
      const std::string name = o.value("name", ""), tag = o.value("tag", "");
      for (const Json& c : o.value("components", Json::array())) {
        navmesh += c["type"] == "NavSurface" && name == "Navmesh" ? 1 : 0;
        if (c["type"] == "LevelSettings") {
          ++levelSettings;
          // A level that does not mention `AiEnabled` counts as having it on.
          aiEnabled = c["fields"].value("AiEnabled", true);
        }
        sun += c["type"] == "Light" ? 1 : 0;
      }
      if (tag == "QuadTreeParent") {
        ++structures;
        for (const Json& plate : o["children"]) EXPECT_EQ(plate.value("tag", ""), "QuadTreePlate");
      }
      if (tag == "Spawnpoint" || tag == "AiRoamPoint") {
        // Multiplying by (1, 0, 1) drops the height, so (0, 5, 0) still counts as the origin,
        // while (0.8, 0, 0.8) passes at about 1.13.
        EXPECT_GT(platform::Magnitude(PositionOf(o) * platform::Vector3(1, 0, 1)), 1.0f) << name << " at the origin";
        (tag == "Spawnpoint" ? spawns : roams)++;
      }
      if (o.value("template", "") == "World/SupplyCrate") {
        crates.push_back(PositionOf(o));
        int siegeSpawns = 0;
        // Siege spawn points are children of a crate, so they are counted per crate and do not add
        // to the level's `spawns`.
        for (const Json& child : o.value("children", Json::array())) siegeSpawns += child.value("tag", "") == "SiegeSpawnpoint";
        EXPECT_GE(siegeSpawns, 2) << name;
      }
      if (tag == "OperatorSpawnpoint") {
        operators.push_back(PositionOf(o));
        EXPECT_EQ(o.value("layer", ""), "Ignore Raycast");
        EXPECT_TRUE(o["components"][0]["fields"].value("isTrigger", false));
      }
      if (name == "Ground") {
        EXPECT_TRUE(tag.empty() || tag == "Grass") << tag;
        // The key's mere presence fails, even if it were to name the default layer.
        EXPECT_FALSE(o.contains("layer")) << "the ground is on Default";
      }
    }
    EXPECT_EQ(navmesh, 1);
    EXPECT_EQ(levelSettings, 1);
    EXPECT_EQ(sun, 1);
    EXPECT_GE(spawns, 4);
    EXPECT_GE(roams, 6);
    if (map.gm_Siege) {
      EXPECT_GE(crates.size(), 2u);
      EXPECT_LE(crates.size(), 3u);
      std::set<std::int32_t> ids;
      // Ids come from rounded positions, so moving a crate can make its id zero or equal to
      // another's; the set drops duplicates and its size reveals them.
      for (platform::Vector3 crate : crates) {
        EXPECT_NE(CrateId(crate), 0);
        ids.insert(CrateId(crate));
      }
      EXPECT_EQ(ids.size(), crates.size()) << "two crates share an id";
      EXPECT_GE(operators.size(), 2u);
      for (platform::Vector3 op : operators) {
        // Every operator point is held against every crate. An offset of (18, 0, 24) is exactly 30
        // and passes.
        for (platform::Vector3 crate : crates) EXPECT_GE(platform::Distance(op, crate), 30.0f);
      }
    }
    if (map.gm_Deathmatch) {
      EXPECT_TRUE(aiEnabled);
    }
    // The building flag decides this even for a map that is listed in other modes as well.
    if (map.gm_Building) {
      EXPECT_EQ(structures, 0) << "Building levels are open ground";
    } else {
      EXPECT_GE(structures, 8);
    }
  }
}

// The spawn point nearest to the player, of the tag the mode spawns at.
float DistanceToNearestSpawn(platform::World& world, platform::Vector3 at, const char* tag) {
  // With no object of the tag, this large start value is returned and the caller's distance check
  // fails.
  float nearest = 1e9f;
  for (platform::GameObject* spawn : world.FindGameObjectsWithTag(tag)) {
    nearest = std::min(nearest, platform::Distance(spawn->transform().Position(), at));
  }
  return nearest;
}

TEST(Levels, ASinglePlayerStartInEachModePutsThePlayerAtASpawnPointOnTheMesh) {
  for (const Map& map : BuiltInMaps()) {
    for (Gamemode mode : ModesOf(map)) {
      SCOPED_TRACE(map.MapName + " in " + std::string(GamemodeManager::GamemodeName(mode)));
      // Each map and mode pair gets a fresh menu world, so one start does not run in the world of
      // another.
      MenuTestWorld menu;
      platform::LogCapture log;
      // Opens the screen directly instead of through a mode button, because the buttons choose a
      // fixed entry and this test needs each map in turn.
      menu.Menu().OpenMapSelectionScreen(mode, true, false);
      menu.Screen().OnMapSelected(map);
      menu.Screen().OnPlayButtonPressed();
      // Pressing Play does not finish the scene change at once; time and frames must pass before
      // the level can be the active scene.
      menu.Seconds(1.2f);
      menu.Frames(5);
      platform::World& world = menu.World();
      ASSERT_EQ(world.ActiveScene().name, map.MapName);
      PlayerController* player = PlayerController::instance.Get().Get();
      ASSERT_NE(player, nullptr);
      const platform::Vector3 at = player->transform().Position();
      EXPECT_GT(platform::Magnitude(at * platform::Vector3(1, 0, 1)), 1.0f) << "the player stands at the origin";
      const char* tag = mode == Gamemode::Siege ? "SiegeSpawnpoint" : "Spawnpoint";
      EXPECT_LT(DistanceToNearestSpawn(world, at, tag), 1.5f);
      platform::NavWorld& nav = world.GetSystem<platform::NavWorld>();
      for (const char* pointTag : {"Spawnpoint", "AiRoamPoint", "SiegeSpawnpoint", "OperatorSpawnpoint"}) {
        for (platform::GameObject* point : world.FindGameObjectsWithTag(pointTag)) {
          // The tolerance is tight sideways at 0.3 but 1.3 in height, so a point may sit somewhat
          // above or below the mesh.
          EXPECT_TRUE(nav.Snap(point->transform().Position(), {0.3f, 1.3f, 0.3f}))
              << point->Name() << " is off the mesh";
        }
      }
      EXPECT_EQ(log.Count(platform::LogLevel::Error, ""), 0) << (log.Lines().empty() ? "" : log.Lines().back().text);
    }
  }
}

}  // namespace
