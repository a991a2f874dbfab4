// A custom map on a host alone: what a save puts into the current map, writing and replacing its
// file, the refusals, and building a saved map's blocks back when the level starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "modes/gamemode_manager.h"
#include "platform/base/log.h"
#include "platform/net/network_manager.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"
#include "platform/store/files.h"
#include "platform/store/test_folder.h"
#include "world/build_menu.h"
#include "world/building.h"
#include "world/map_creator.h"
#include "world/structure_test_scene.h"

namespace {

// Runs Building, BuildMenu and MapCreator together in one test world with a started host. Blocks
// built from the menu's selection are kept in building->mapBlocks; OnSave records them in
// MapCreator::CurrentSaveFile, SaveMap writes that record into the maps folder, and LoadMapSave
// turns records back into blocks. SetUp has to supply a current map and a selected material before
// a test can build and save. The current map is static and outlives a fixture, so TearDown clears
// it for the next test.
struct MapSaveTest : ::testing::Test {
  platform::TestFolder data;
  // Declared after data because its initializer reads data's path; members are built in
  // declaration order and destroyed in reverse.
  platform::ScopedEnv dataEnv{"RUBBLE_DATA_DIR", data.Path().string()};
  // Declared before scene, so the transport handed to the NetworkManager is still there while the
  // scene's world is torn down.
  platform::PeerTestHarness peers{false};
  StructureTestScene scene;
  Building* building = nullptr;
  BuildMenu* menu = nullptr;

  void SetUp() override {
    GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Building;
    scene.AddManager();
    building = platform::Content::Instantiate(scene.World(), "World/Building")->GetComponent<Building>();
    menu = platform::Content::Instantiate(scene.World(), "Ui/BuildMenu")->GetComponent<BuildMenu>();
    auto& net = scene.World().CreateGameObject("NetworkManager").AddComponent<platform::NetworkManager>();
    net.SetTransport(peers.HostTransport());
    ASSERT_TRUE(net.StartHost());
    MapCreator::CurrentSaveFile = std::make_shared<MapSaveFile>("Yard");
    MapCreator::CurrentSaveFile.Get()->sceneid = 5;
    // Build adds no block while no material is selected, so a default is chosen here for the tests
    // that build.
    menu->SelectMaterial(&menu->materials.Items[1]);
  }
  void TearDown() override { MapCreator::CurrentSaveFile = nullptr; }

  // Finds a block's row by name. The row number is also the id a save records, so tests need not
  // fix catalogue positions.
  int Row(const std::string& name) const {
    for (std::size_t i = 0; i < menu->blocks.Items.size(); ++i) {
      if (menu->blocks.Items[i].Name == name) return static_cast<int>(i);
    }
    // An ASSERT cannot be used in a function that returns a value, so a missing name is recorded
    // as a failure and row 0 lets the test go on.
    ADD_FAILURE() << "no row " << name;
    return 0;
  }
  // Selects the row, builds it turned 45 degrees and returns the newest entry of mapBlocks. This
  // relies on Build having added a block: with an empty list, back() would be undefined.
  platform::GameObject& BuildRow(int row, platform::Vector3 at) {
    menu->Select(&menu->blocks.Items[static_cast<std::size_t>(row)]);
    building->Build(at, {0, 45, 0});
    return *building->mapBlocks.back().first;
  }
  MapSaveFile& Current() { return *MapCreator::CurrentSaveFile.Get(); }
};

TEST_F(MapSaveTest, ASaveTakesTheStandingBlocksInOrderTheirSpawnMarkersAndBothSiegeBlocks) {
  BuildRow(0, {1, 0.5f, 1});
  // A marked block: one of its children (not the first) holds the tagged marker as its first child.
  platform::GameObject& marked = BuildRow(1, {2, 0.5f, 4});
  // Moved to the front so that the holder is the second child; a search that looked at the first
  // child alone would miss the marker.
  scene.World().CreateGameObject("Before", &marked.transform()).transform().SetAsFirstSibling();
  platform::GameObject& holder = scene.World().CreateGameObject("Holder", &marked.transform());
  // The raised holder makes its height differ from the block's, so the check below can tell which
  // of the two positions was saved.
  holder.transform().SetLocalPosition({0, 1, 0});
  scene.World().CreateGameObject("Marker", &holder.transform()).SetTag("Spawnpoint");
  // Not marked: the tag on a child itself, or on a child's second child.
  platform::GameObject& tagged = BuildRow(1, {6, 0.5f, 4});
  scene.World().CreateGameObject("Tagged", &tagged.transform()).SetTag("Spawnpoint");
  platform::GameObject& second = scene.World().CreateGameObject("Second", &tagged.transform());
  scene.World().CreateGameObject("Plain", &second.transform());
  scene.World().CreateGameObject("Late", &second.transform()).SetTag("Spawnpoint");
  platform::GameObject& lost = BuildRow(0, {8, 0.5f, 8});
  BuildRow(Row("Siege Supplies"), {10, 0.5f, 10});

  // The first save runs while the map has supplies but no operator spawn point, so the flag must
  // stay false. It also fills the record once, which the later save has to replace.
  building->OnSave();
  EXPECT_FALSE(Current().SupportsSiege) << "supplies without an operator spawn point";
  // Destroyed directly and not through RemoveBlock, so the save itself has to leave out a block
  // that no longer exists.
  scene.World().DestroyImmediate(lost);
  BuildRow(Row("Siege op. spawnpoint"), {12, 0.5f, 12});
  building->OnSave();

  // Six blocks were built and one destroyed, which leaves five. Had the second save appended to
  // the first, there would be more.
  ASSERT_EQ(Current().blockSaves.size(), 5u) << "the broken block is not saved";
  const std::vector<int> ids = {0, 1, 1, Row("Siege Supplies"), Row("Siege op. spawnpoint")};
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(Current().blockSaves[i].id, ids[i]) << i;
  EXPECT_NEAR(Current().blockSaves[1].position.z, 4, 1e-5f);
  ASSERT_EQ(Current().spawnPoints.size(), 1u) << "only a child whose first child is tagged";
  // The block stands at x = 2 and the holder is offset along Y alone, so the block's 45 degree
  // turn about Y does not move it sideways.
  EXPECT_NEAR(Current().spawnPoints[0].x, 2, 1e-4f);
  EXPECT_NEAR(Current().spawnPoints[0].y, holder.transform().Position().y, 1e-4f) << "the holder's position";
  EXPECT_GT(holder.transform().Position().y, marked.transform().Position().y);
  EXPECT_TRUE(Current().SupportsSiege);
}

TEST_F(MapSaveTest, SavingWritesTheFileAndASecondSaveReplacesIt) {
  BuildRow(0, {1, 0.5f, 1});
  BuildRow(1, {3, 0.5f, 1});
  // The test never calls OnSave, so SaveMap has to collect the standing blocks itself before it
  // writes.
  ASSERT_EQ(MapCreator::SaveMap(), MapCreator::SaveOutcome::Saved);
  const std::filesystem::path path = MapCreator::GetMapsFolder() / "Yard.lwk";
  std::string error;
  std::optional<MapSaveFile> read = MapSaveFile::Read(path, "Yard", error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->Serialize(), Current().Serialize());
  EXPECT_EQ(read->blockSaves.size(), 2u);

  // Removes the block of row 0, so the one record left in the new file must have id 1.
  building->RemoveBlock(*building->mapBlocks.front().first);
  ASSERT_EQ(MapCreator::SaveMap(), MapCreator::SaveOutcome::Saved);
  read = MapSaveFile::Read(path, "Yard", error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->blockSaves.size(), 1u);
  EXPECT_EQ(read->blockSaves[0].id, 1);
  // Comparing the whole listing also proves that replacing the file leaves no temporary file
  // beside it.
  EXPECT_EQ(platform::ListFiles(MapCreator::GetMapsFolder()), std::vector<std::string>{"Yard.lwk"});
}

TEST_F(MapSaveTest, ASaveThatCannotBeWrittenIsReportedAndLeavesTheFolderAlone) {
  platform::LogCapture log;
  // A directory standing at the file's path makes the write fail.
  std::filesystem::create_directories(MapCreator::GetMapsFolder() / "Yard.lwk");
  EXPECT_EQ(MapCreator::SaveMap(), MapCreator::SaveOutcome::Failed);
  EXPECT_GE(log.Count(platform::LogLevel::Error, "Yard.lwk"), 1);

  // The name climbs two folders up, so the path made from it falls outside the maps folder and the
  // save must be refused before anything is written.
  Current().FileName = "../../escape";
  EXPECT_EQ(MapCreator::SaveMap(), MapCreator::SaveOutcome::Failed);
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "is not in the maps folder"), 1);
  EXPECT_FALSE(std::filesystem::exists(data.Path() / ".." / "escape.lwk"));
  EXPECT_FALSE(std::filesystem::exists(MapCreator::GetMapsFolder() / ".." / ".." / "escape.lwk"));

  MapCreator::CurrentSaveFile = nullptr;
  // Drops the errors of the two failed saves, so the count below covers the save without a map.
  log.Clear();
  EXPECT_EQ(MapCreator::SaveMap(), MapCreator::SaveOutcome::NoMap);
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "No map to save"), 1);
}

TEST_F(MapSaveTest, LoadingBuildsEveryGoodRecordAndSkipsBadRowsAndPaintsWithTheirLines) {
  // Valid rows and paints run from 0 to the count less one, so the counts themselves serve below
  // as the first numbers out of range.
  const int rows = static_cast<int>(menu->blocks.Items.size());
  const int paints = static_cast<int>(menu->materials.Items.size());
  std::vector<MapBlockSave> saves;
  int x = 0;
  // Places the records 2 apart along X in the order they are added: 0, 2, 4 and so on. A block's
  // position therefore tells which record it came from.
  auto add = [&](int id, int materialId) {
    MapBlockSave save;
    save.id = id;
    save.materialId = materialId;
    save.position = Vector3D(platform::Vector3(static_cast<float>(2 * x++), 0.5f, 3));
    save.rotation = Vector3D(platform::Vector3(0, 90, 0));
    saves.push_back(save);
  };
  add(0, 1);
  // Four bad records, each with one bad number: an id below and above the range, then a paint
  // below and above it.
  for (const auto& [id, materialId] : std::vector<std::pair<int, int>>{{-1, 0}, {rows, 0}, {0, -1}, {1, paints}}) {
    add(id, materialId);
  }
  add(1, 2);
  platform::LogCapture log;
  menu->LoadMapSave(saves);
  // Six records went in and the four bad ones were skipped; the good record after them must still
  // be built.
  ASSERT_EQ(building->mapBlocks.size(), 2u);
  EXPECT_EQ(building->mapBlocks[0].second.id, 0);
  EXPECT_EQ(building->mapBlocks[1].second.id, 1);
  // The last good record was the sixth added, so x was 5 when it was placed: 2 * 5 = 10.
  EXPECT_NEAR(building->mapBlocks[1].first->transform().Position().x, 2 * 5, 1e-4f);
  EXPECT_NEAR(building->mapBlocks[1].first->transform().EulerAngles().y, 90, 1e-3f);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "No block with id -1"), 1);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "No block with id " + std::to_string(rows)), 1);
  // A bad paint is logged as an error holding the block id and then the material id, while a bad
  // block id gives a warning.
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "0 -1"), 1);
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "1 " + std::to_string(paints)), 1);
}

TEST_F(MapSaveTest, WhatASaveWritesLoadsBackWholeWithTheCataloguesPlayerSpawnMarker) {
  BuildRow(0, {1, 0.5f, 1});
  BuildRow(Row("Crate"), {3, 0.4f, 1});
  BuildRow(Row("Player spawnpoint"), {5, 0, 1});
  ASSERT_EQ(MapCreator::SaveMap(), MapCreator::SaveOutcome::Saved);
  std::string error;
  const std::optional<MapSaveFile> read = MapSaveFile::Read(MapCreator::GetMapsFolder() / "Yard.lwk", "Yard", error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->spawnPoints.size(), 1u) << "the marker's spawn child";
  EXPECT_NEAR(read->spawnPoints[0].x, 5, 1e-4f);
  // The block was built at y = 0, so the 1.05 comes from the height of the spawn child inside the
  // catalogue's template.
  EXPECT_NEAR(read->spawnPoints[0].y, 1.05f, 1e-4f);

  while (!building->mapBlocks.empty()) building->RemoveBlock(*building->mapBlocks.front().first);
  // Capture starts after the old blocks are gone, so the messages counted are those of the load.
  platform::LogCapture log;
  menu->LoadMapSave(read->blockSaves);
  // The building was emptied first, so these three blocks come from the saved records alone.
  EXPECT_EQ(building->mapBlocks.size(), 3u);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, ""), 0);
  EXPECT_EQ(log.Count(platform::LogLevel::Error, ""), 0);
}

TEST_F(MapSaveTest, NoBlockIsBuiltWithoutAPaintSoNoRecordNamesOneTheMapCannotLoad) {
  // Undoes the selection made in SetUp. A block built now would have no material row to record,
  // and LoadMapSave skips a record whose paint is out of range.
  menu->SelectMaterial(nullptr);
  menu->Select(&menu->blocks.Items[0]);
  building->Build({1, 0.5f, 1}, {0, 0, 0});
  EXPECT_TRUE(building->mapBlocks.empty());
}

}  // namespace
