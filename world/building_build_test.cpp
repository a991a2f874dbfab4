// Building a block on a host alone: where it lands, its scale, paint, registration, AI wall and record.
#include <gtest/gtest.h>

#include "modes/ai_wall.h"
#include "modes/gamemode_manager.h"
#include "platform/net/network_manager.h"
#include "platform/net/peer_test_harness.h"
#include "platform/object/content.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "world/build_menu.h"
#include "world/building.h"
#include "world/destruction_manager.h"
#include "world/structure_data.h"
#include "world/structure_test_scene.h"

namespace {

// Runs a lone host with a structure manager, a building and a menu. The tests call Build or the
// menu directly and step the world only where something has to finish over time.
struct BuildingBuildTest : ::testing::Test {
  platform::PeerTestHarness peers{false};
  StructureTestScene scene;
  Building* building = nullptr;
  BuildMenu* menu = nullptr;

  void Start(GamemodeManager::Gamemode mode) {
    // The mode is set first, because both the building and the menu read it while they are being
    // created.
    GamemodeManager::CurrentGamemode = mode;
    scene.AddManager();
    building = platform::Content::Instantiate(scene.World(), "World/Building")->GetComponent<Building>();
    // Created after the building, so that the menu's first selection already finds one to give its
    // ghost to.
    menu = platform::Content::Instantiate(scene.World(), "Ui/BuildMenu")->GetComponent<BuildMenu>();
    auto& net = scene.World().CreateGameObject("NetworkManager").AddComponent<platform::NetworkManager>();
    net.SetTransport(peers.HostTransport());
    ASSERT_TRUE(net.StartHost());
  }
  void SetUp() override { Start(GamemodeManager::Gamemode::Building); }

  // Goes through Select and Build as a player would, then returns the block of the newest record.
  // It expects the build to succeed: with no record at all, back() would have nothing to return.
  platform::GameObject& BuildRow(int row, platform::Vector3 at, platform::Vector3 angles = {0, 30, 0}) {
    menu->Select(&menu->blocks.Items[static_cast<std::size_t>(row)]);
    building->Build(at, angles);
    return *building->mapBlocks.back().first;
  }
};

TEST_F(BuildingBuildTest, ABlockLandsAtTheGivenPoseOrTheGhostsAndIsRecordedAsBuilt) {
  menu->SelectMaterial(&menu->materials.Items[2]);
  // 5 on the slider is a thickness of 0.5, which the floor in row 1 takes as its Y scale.
  menu->SetThickness(5);
  platform::GameObject& block = BuildRow(1, {1, 2, 3});
  EXPECT_EQ(building->mapBlocks.size(), 1u);
  ASSERT_EQ(building->UndoList.size(), 1u);
  EXPECT_EQ(building->UndoList[0].Get(), &block);
  const MapBlockSave& save = building->mapBlocks[0].second;
  EXPECT_EQ(save.id, 1);
  EXPECT_EQ(save.materialId, 2);
  EXPECT_NEAR(save.position.GetVector3().z, 3, 1e-5f);
  EXPECT_NEAR(save.rotation.y, 30, 1e-3f);
  EXPECT_FLOAT_EQ(save.scale.y, 0.5f) << "the thickness";
  EXPECT_FLOAT_EQ(save.scale.x, 1.0f) << "the template's own";

  // The ghost is posed by hand, as no frame runs here to make it follow an aim. Two zero vectors
  // then tell Build to use this pose.
  building->BuildGhost->transform().SetPosition({4, 0, 4});
  building->BuildGhost->transform().SetEulerAngles({0, 90, 0});
  building->Build(platform::Vector3(0), platform::Vector3(0));
  const MapBlockSave& atGhost = building->mapBlocks.back().second;
  EXPECT_NEAR(atGhost.position.x, 4, 1e-5f);
  EXPECT_NEAR(atGhost.rotation.y, 90, 1e-3f);
}

TEST_F(BuildingBuildTest, APlateBlockIsPaintedAndRegisteredWithItsPaint) {
  menu->SelectMaterial(&menu->materials.Items[2]);
  platform::GameObject& block = BuildRow(0, {0, 0.5f, 2});
  const platform::MaterialPtr paint = menu->materials.Items[2].material;
  EXPECT_EQ(block.GetComponent<platform::MeshRenderer>()->SharedMaterial(), paint);
  const structureData* data = DestructionManager::FindStructure(block);
  ASSERT_NE(data, nullptr);
  // The paint is held twice, by the renderer and by the destruction data. Both must agree, or a
  // rebuilt mesh would come back in another material.
  EXPECT_EQ(data->mat, paint);

  menu->PaintBlock(block, 4);
  const platform::MaterialPtr repaint = menu->materials.Items[4].material;
  EXPECT_EQ(DestructionManager::FindStructure(block)->mat, repaint) << "it then burns and breaks as its new paint";
  // The rebuild after a hit keeps the new paint.
  const int plates = StructureTestScene::PlateCount(block);
  // The hit is aimed at z 1.5, half a metre in front of the block's centre at z 2.
  DestructionManager::instance.Get()->DoDamage(StructureTestScene::At({0, 0.5f, 1.5f}), 0.25f, 0.3f, std::nullopt,
                                               false, false);
  // Half a second of frames gives the damage time to be worked through before the plates are
  // counted again.
  for (int i = 0; i < 30; ++i) scene.World().Step(1.0f / 60);
  EXPECT_NE(StructureTestScene::PlateCount(block), plates) << "the hit split plates";
  // Only meaningful once the plate count has changed, since that shows that the mesh was really
  // rebuilt.
  EXPECT_EQ(block.GetComponent<platform::MeshRenderer>()->SharedMaterial(), repaint);
}

TEST_F(BuildingBuildTest, AWallKeepsItsScaleAndACrateKeepsItsLookIsTaggedAndHeldStill) {
  menu->SetThickness(3);
  platform::GameObject& wall = BuildRow(2, {0, 1, 2});
  // The thickness is 0.3 at this point, yet the wall stays at 1, because its row opts out.
  EXPECT_FLOAT_EQ(wall.transform().LocalScale().y, 1.0f);
  platform::GameObject& crate = BuildRow(4, {3, 0.4f, 2});
  EXPECT_TRUE(crate.CompareTag("Structure"));
  // The selected paint must not reach a crate, whose row keeps its own look.
  EXPECT_NE(crate.GetComponent<platform::MeshRenderer>()->SharedMaterial(), menu->SelectedMaterial->material);
  // A crate without a rigidbody passes as well; one that has a body must have it kinematic, so
  // that physics does not move it.
  if (auto* body = crate.GetComponent<platform::Rigidbody>()) {
    EXPECT_TRUE(body->isKinematic.Get());
  }
}

TEST_F(BuildingBuildTest, WithoutASelectedRowNothingIsBuilt) {
  menu->Selected = nullptr;
  building->Build({1, 0, 1}, {0, 0, 0});
  EXPECT_TRUE(building->mapBlocks.empty());
}

TEST_F(BuildingBuildTest, BlocksAMicrometreApartBothMatchTheFirst) {
  platform::GameObject& first = BuildRow(0, {1, 0.5f, 1});
  // One micrometre is well within the lookup tolerance of 1e-5 m, so the search stops at the older
  // record even when given the newer block's exact position.
  BuildRow(0, {1.000001f, 0.5f, 1});
  EXPECT_EQ(building->GetBlockSave(0, {1.000001f, 0.5f, 1}), &building->mapBlocks[0].second);
  EXPECT_EQ(building->FindBlock(0, {1, 0.5f, 1}), &first);
  platform::LogCapture log;
  // The place matches but the row id does not, and both are needed for a match.
  EXPECT_EQ(building->FindBlock(1, {1, 0.5f, 1}), nullptr) << "another row";
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "NO STRUCTURE FOUND"), 1);
}

struct BuildingAiWallTest : BuildingBuildTest {
  // Empty on purpose: the test calls Start itself, with Siege, and the base version would already
  // have created everything in Building mode.
  void SetUp() override {}
};

TEST_F(BuildingAiWallTest, InSiegeAPlateBlockGetsItsAiWallBoxAtTheTopOfTheScene) {
  Start(GamemodeManager::Gamemode::Siege);
  BuildItem& wallRow = menu->blocks.Items[2];
  platform::GameObject* block =
      menu->BuildBlock(wallRow, nullptr, {2, 1, 5}, platform::Euler({0, 90, 0}), platform::Vector3(0));
  ASSERT_NE(block, nullptr);
  AiWall* wall = scene.World().FindObjectOfType<AiWall>();
  ASSERT_NE(wall, nullptr);
  // The box is not a child of the block, so its position, angles and scale below are world values
  // and the block's scale does not distort them.
  EXPECT_EQ(wall->transform().Parent(), nullptr);
  EXPECT_NEAR(wall->transform().Position().x, 2, 1e-4f);
  EXPECT_NEAR(wall->transform().EulerAngles().y, 90, 1e-3f);
  EXPECT_NEAR(wall->transform().LocalScale().z, wallRow.AiWall.scl.z, 1e-4f);
}

}  // namespace

namespace {

TEST_F(BuildingBuildTest, UndoRemovesTheNewestStandingBlockOnceAFrame) {
  platform::GameObject& first = BuildRow(0, {1, 0.5f, 1});
  BuildRow(0, {3, 0.5f, 1});
  BuildRow(0, {5, 0.5f, 1});
  menu->Undo();
  // Both presses fall before the step, so they pick the same newest block: three blocks become
  // two, not one. The press after the step takes the next, and the oldest remains.
  menu->Undo();
  scene.World().Step(1.0f / 60);
  EXPECT_EQ(building->mapBlocks.size(), 2u) << "two presses in one frame remove one block";
  menu->Undo();
  scene.World().Step(1.0f / 60);
  ASSERT_EQ(building->mapBlocks.size(), 1u);
  EXPECT_EQ(building->mapBlocks[0].first.Get(), &first);
}

TEST_F(BuildingBuildTest, DestroyAndPaintActOnTheBlockUnderTheAimAndPaintSparesARowThatKeepsItsLook) {
  platform::GameObject& block = BuildRow(0, {1, 0.5f, 1});
  platform::GameObject& crate = BuildRow(4, {3, 0.4f, 1});
  const platform::MaterialPtr crateLook = crate.GetComponent<platform::MeshRenderer>()->SharedMaterial();
  menu->SelectMaterial(&menu->materials.Items[5]);
  // Set by hand in place of the aim ray, which no frame casts here.
  building->LookingAt = &block;
  menu->PaintLookingAt();
  EXPECT_EQ(block.GetComponent<platform::MeshRenderer>()->SharedMaterial(), menu->materials.Items[5].material);
  // The record has to change along with the renderer, since a saved map takes its paint from the
  // record.
  EXPECT_EQ(building->RecordOf(&block)->materialId, 5);
  building->LookingAt = &crate;
  menu->PaintLookingAt();
  EXPECT_EQ(crate.GetComponent<platform::MeshRenderer>()->SharedMaterial(), crateLook);

  building->LookingAt = &block;
  menu->DestroylookingAt();
  scene.World().Step(1.0f / 60);
  ASSERT_EQ(building->mapBlocks.size(), 1u);
  // The crate's record is the one left, so the destroy call removed the block under the aim and
  // not simply the newest one.
  EXPECT_EQ(building->mapBlocks[0].first.Get(), &crate);
}

TEST_F(BuildingBuildTest, APaintOutsideTheCatalogueIsRefused) {
  platform::GameObject& block = BuildRow(0, {1, 0.5f, 1});
  const platform::MaterialPtr before = block.GetComponent<platform::MeshRenderer>()->SharedMaterial();
  platform::LogCapture log;
  // The valid paints are 0 to 5, so 6 is the first one past the end. -1 and the huge value check
  // both sides of the range, and each refusal logs one error.
  for (int bad : {-1, 6, 1 << 30}) menu->PaintBlock(block, bad);
  EXPECT_EQ(block.GetComponent<platform::MeshRenderer>()->SharedMaterial(), before);
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "in the material catalogue"), 3);
}

}  // namespace
