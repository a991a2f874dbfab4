// The build menu: its catalogues as authored, the placement options, the tabs, the two menus and the
// ghost it hands to building.
#include "world/build_menu.h"

#include <gtest/gtest.h>

#include "combat/damagable.h"
#include "modes/gamemode_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/base/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "world/build_menu_item.h"
#include "world/building.h"
#include "world/structure_test_scene.h"

namespace {

using Type = BuildItem::BuildItemType;

// Sets Building mode before each test body. The mode has to be in place before AddMenu, since the
// menu reads it while it is being created; tests that want an unfilled menu switch to Siege first.
struct BuildMenuTest : ::testing::Test {
  StructureTestScene scene;

  void SetUp() override { GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Building; }

  Building& AddBuilding() {
    return *platform::Content::Instantiate(scene.World(), "World/Building")->GetComponent<Building>();
  }
  BuildMenu& AddMenu() {
    return *platform::Content::Instantiate(scene.World(), "Ui/BuildMenu")->GetComponent<BuildMenu>();
  }
};

TEST_F(BuildMenuTest, TheBlockCatalogueListsItsRowsInIdOrderAndEveryPaintHasItsPictureAndTint) {
  BuildMenu& menu = AddMenu();
  // The position in this list is the row id that saves and network calls use, so a row moved or
  // inserted in the middle would change what existing maps build.
  const std::vector<std::string> names = {"Block", "Floor", "Wall", "Pillar", "Crate", "Siege Supplies",
                                          "Siege op. spawnpoint", "Car", "Tank", "Helicopter", "Player spawnpoint"};
  ASSERT_EQ(menu.blocks.Items.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const BuildItem& row = menu.blocks.Items[i];
    EXPECT_EQ(row.Name, names[i]);
    EXPECT_TRUE(platform::Content::TemplateExists(row.prefab.path)) << row.Name;
    // An AI wall goes with the Block type and with no other: props, vehicles and the rest must
    // have the flag off.
    EXPECT_EQ(row.GenerateAiWall, row.ItemType == Type::Block) << row.Name;
    if (row.GenerateAiWall) {
      // At least one side of the AI wall box has to be 0.4 or less, whichever axis that is, so the
      // box stays a thin slab.
      EXPECT_LE(std::min({row.AiWall.scl.x, row.AiWall.scl.y, row.AiWall.scl.z}), 0.4f) << row.Name;
    }
  }
  // Row 2 is the wall and row 1 the floor. The thickness test below relies on this difference
  // between them.
  EXPECT_TRUE(menu.blocks.Items[2].DontApplyThickness);
  EXPECT_FALSE(menu.blocks.Items[1].DontApplyThickness);
  ASSERT_EQ(menu.materials.Items.size(), 6u);
  int withoutIcon = 0;
  for (const BuildItem& paint : menu.materials.Items) {
    ASSERT_TRUE(paint.material) << paint.Name;
    EXPECT_TRUE(paint.material->GetTexture(BuildMenuItem::kPaintTexture)) << paint.Name;
    EXPECT_EQ(paint.material->GetColor(BuildMenuItem::kPaintColor), paint.material->color) << paint.Name;
    withoutIcon += paint.Icon.empty();
  }
  // Three of the six paints lack an icon, so the entry test below goes through both the icon and
  // the texture branch.
  EXPECT_EQ(withoutIcon, 3);
}

TEST_F(BuildMenuTest, FillingMakesOneEntryPerRowAndSelectsTheFirstRows) {
  BuildMenu& menu = AddMenu();
  EXPECT_EQ(BuildMenu::instance.Get().Get(), &menu);
  EXPECT_EQ(menu.Content->ChildCount(), static_cast<int>(menu.blocks.Items.size()));
  EXPECT_EQ(menu.MaterialContent->ChildCount(), static_cast<int>(menu.materials.Items.size()));
  EXPECT_EQ(menu.Selected, &menu.blocks.Items[0]);
  EXPECT_EQ(menu.SelectedMaterial, &menu.materials.Items[0]);
  // Exactly one of these two outlines may show, which proves that filling selected the first row
  // and did not merely create its entry.
  EXPECT_TRUE(menu.blocks.Items[0].instance->Outline->ActiveSelf());
  EXPECT_FALSE(menu.blocks.Items[1].instance->Outline->ActiveSelf());
  EXPECT_EQ(menu.blocks.Items[1].instance->Name->text, "Floor");

  // Blocks and paints are selected independently. Each press must move the outline within its own
  // list: off at row 0, on at the pressed row.
  menu.blocks.Items[2].instance->OnClicked();
  menu.materials.Items[3].instance->OnClickedMaterial();
  EXPECT_EQ(menu.Selected, &menu.blocks.Items[2]);
  EXPECT_EQ(menu.SelectedMaterial, &menu.materials.Items[3]);
  EXPECT_FALSE(menu.blocks.Items[0].instance->Outline->ActiveSelf());
  EXPECT_TRUE(menu.blocks.Items[2].instance->Outline->ActiveSelf());
  EXPECT_FALSE(menu.materials.Items[0].instance->Outline->ActiveSelf());
  EXPECT_TRUE(menu.materials.Items[3].instance->Outline->ActiveSelf());
}

TEST_F(BuildMenuTest, AnEntryShowsTheIconOrElseThePaintTextureTinted) {
  BuildMenu& menu = AddMenu();
  for (const BuildItem& paint : menu.materials.Items) {
    // Setup puts the picture on the entry's first child, so that is where the test looks for it.
    platform::GameObject& picture = paint.instance->transform().GetChild(0)->gameObject();
    if (!paint.Icon.empty()) {
      ASSERT_TRUE(picture.GetComponent<platform::Image>()) << paint.Name;
      EXPECT_EQ(picture.GetComponent<platform::Image>()->sprite, paint.Icon);
      continue;
    }
    const auto* raw = picture.GetComponent<platform::RawImage>();
    ASSERT_TRUE(raw) << paint.Name;
    // The raw image refers to its texture by name, so names are compared here and not texture
    // objects.
    EXPECT_EQ(raw->texture, paint.material->GetTexture(BuildMenuItem::kPaintTexture)->name);
    EXPECT_EQ(raw->color, paint.material->GetColor(BuildMenuItem::kPaintColor));
  }
}

TEST_F(BuildMenuTest, OutsideBuildingModeTheMenusStayEmptyAndTheGhostTurnsWithThePlayer) {
  // Set before AddMenu, because the menu decides at its creation whether to fill its lists.
  // Changing it afterwards would leave the entries in place.
  GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Siege;
  BuildMenu& menu = AddMenu();
  EXPECT_EQ(menu.Content->ChildCount(), 0);
  EXPECT_EQ(menu.Selected, nullptr);
  EXPECT_TRUE(menu.RotateWithPlayer);
}

TEST_F(BuildMenuTest, AnEmptyCatalogueSelectsNothingWithAWarning) {
  // Creating the menu in Siege leaves it unfilled. The mode then goes back to Building and the
  // rows are cleared, so the explicit FillMenus call is the first fill and meets an empty
  // catalogue.
  GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Siege;
  BuildMenu& menu = AddMenu();
  GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Building;
  menu.blocks.Items.clear();
  // Capture starts after the menu exists, so the single expected warning comes from the FillMenus
  // call below.
  platform::LogCapture log;
  menu.FillMenus();
  EXPECT_EQ(menu.Selected, nullptr);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "The block catalogue is empty"), 1);
}

TEST(BuildMenuRotation, StepsWrapBelowZeroAndAbove360ButKeep360) {
  struct Case {
    float from;
    int rightPresses;  // negative presses go left
    float to;
  };
  // One press is 22.5 degrees. From 0 a left press gives -22.5, which wraps to 337.5. Sixteen
  // right presses from 0 make exactly 360, which is kept, and one more gives 382.5, which wraps to
  // 22.5. So 0 and 360 are both reachable values for the same direction.
  for (const Case& c : {Case{22.5f, -1, 0}, Case{0, -1, 337.5f}, Case{22.5f, -2, 337.5f}, Case{0, 16, 360},
                        Case{360, 1, 22.5f}, Case{337.5f, 1, 360}}) {
    // A bare menu outside a world is enough, since the rotation buttons need no scene. A fresh one
    // for each case keeps the cases independent.
    BuildMenu menu;
    menu.Rotation = c.from;
    for (int i = 0; i < c.rightPresses; ++i) menu.RotateRight();
    for (int i = 0; i < -c.rightPresses; ++i) menu.RotateLeft();
    EXPECT_FLOAT_EQ(menu.Rotation, c.to) << c.from << " with " << c.rightPresses << " presses";
  }
}

TEST_F(BuildMenuTest, TheSliderSetsTheThicknessAndTheGhostsHeightUnlessTheRowKeepsItsOwn) {
  // The building has to exist before the menu selects a row, or there would be no ghost to
  // measure.
  AddBuilding();
  BuildMenu& menu = AddMenu();
  for (std::size_t row : {std::size_t{1}, std::size_t{2}}) {
    menu.Select(&menu.blocks.Items[row]);
    menu.SetThickness(3);
    // The slider counts in tenths: 3 becomes 0.3. The menu stores that value for both rows, even
    // for the wall, whose ghost ignores it.
    EXPECT_FLOAT_EQ(menu.BlockThickness, 0.3f);
    const platform::Vector3 scale = Building::instance.Get()->BuildGhost->transform().LocalScale();
    // The floor's ghost is squashed to 0.3 while the wall's keeps 1. Selecting the row replaces
    // the ghost, so the floor's scale cannot carry over to the wall.
    EXPECT_FLOAT_EQ(scale.y, menu.blocks.Items[row].DontApplyThickness ? 1.0f : 0.3f) << menu.blocks.Items[row].Name;
    EXPECT_FLOAT_EQ(scale.x, 1.0f);
  }
}

TEST_F(BuildMenuTest, ATabShowsOnlyTheEntriesOfItsType) {
  // As in the empty catalogue test, Siege keeps the menu unfilled until its rows have been
  // replaced. Entries made from the authored rows would otherwise upset the child indices used
  // below.
  GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Siege;
  BuildMenu& menu = AddMenu();
  GamemodeManager::CurrentGamemode = GamemodeManager::Gamemode::Building;
  menu.blocks.Items.clear();
  // The types are listed in tab order, 0 to 3, so child i belongs to tab i and the check can
  // simply compare the two numbers.
  for (Type type : {Type::Block, Type::Prop, Type::Other, Type::Vehicle}) {
    BuildItem row;
    row.Name = "Row";
    row.ItemType = type;
    menu.blocks.Items.push_back(row);
  }
  menu.FillMenus();
  for (int tab = 0; tab < 4; ++tab) {
    menu.SortBlocks(tab);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(menu.Content->GetChild(i)->gameObject().ActiveSelf(), i == tab) << tab;
  }
}

TEST_F(BuildMenuTest, TheMaterialMenuClosesTheBlockMenuAndTheyReportWhichIsOpen) {
  BuildMenu& menu = AddMenu();
  EXPECT_FALSE(menu.BuildMenuOpened());
  menu.ToggleMenu();
  EXPECT_TRUE(menu.BuildMenuOpened());
  // Opening the material menu must close the block menu by itself, with no second ToggleMenu call.
  // The last toggle then leaves neither open.
  menu.ToggleMaterialMenu();
  EXPECT_TRUE(menu.MaterialMenuOpened());
  EXPECT_FALSE(menu.BuildMenuOpened());
  menu.ToggleMaterialMenu();
  EXPECT_FALSE(menu.MaterialMenuOpened());
}

TEST_F(BuildMenuTest, TheGhostKeepsSnapTagsAndLosesCollidersDamageAndNetworking) {
  Building& building = AddBuilding();
  BuildMenu& menu = AddMenu();
  menu.Select(&menu.blocks.Items[0]);
  platform::GameObject& ghost = *building.BuildGhost;
  int snaps = 0, faces = 0;
  for (int i = 0; i < ghost.transform().ChildCount(); ++i) {
    const platform::GameObject& child = ghost.transform().GetChild(i)->gameObject();
    // CompareTag yields a bool that adds 0 or 1, so both kinds of snap point are counted in one
    // pass.
    snaps += child.CompareTag(Building::kSnapPointTag);
    faces += child.CompareTag(Building::kSnapPointFaceTag);
    // A ghost's plates must lose their tag, or code that searches by tag could take the preview
    // for part of a built structure.
    EXPECT_FALSE(child.CompareTag("QuadTreePlate"));
  }
  EXPECT_EQ(snaps, 12);
  EXPECT_EQ(faces, 6);
  const auto renderers = ghost.GetComponentsInChildren<platform::MeshRenderer>(true);
  // The plate brings no renderer of its own. SetBuildGhost adds one, and it must do so before
  // painting for both renderers to carry the ghost's material.
  EXPECT_EQ(renderers.size(), 2u) << "the root's and the drawn plate's";
  for (auto* renderer : renderers) {
    for (const auto& slot : renderer->sharedMaterials) EXPECT_EQ(slot, building.BuildAllow);
  }

  // Held as a Ref and not as a reference, because the next Select destroys this object and a Ref
  // then reads as null.
  const platform::Ref<platform::GameObject> blockGhost = building.BuildGhost;
  menu.Select(&menu.blocks.Items[4]);
  // Destruction is completed by the step. The crate checks below depend on it too, since the
  // stripped components are still listed until then.
  scene.World().Step(0.02f);
  EXPECT_EQ(blockGhost.Get(), nullptr) << "the old ghost is replaced";
  const platform::GameObject& crateGhost = *building.BuildGhost;
  EXPECT_TRUE(crateGhost.GetComponentsInChildren<platform::Collider>(true).empty());
  EXPECT_TRUE(crateGhost.GetComponentsInChildren<Damagable>(true).empty());
  EXPECT_TRUE(crateGhost.GetComponentsInChildren<platform::NetworkObject>(true).empty());
}

// The tabs, rotation buttons, toggles, slider and undo button of the menu's template, and its entries'
// buttons, reach the menu through the names they are wired with.
TEST_F(BuildMenuTest, TheMenusOwnControlsAreWiredToIt) {
  AddBuilding();
  BuildMenu& menu = AddMenu();
  platform::LogCapture log;
  // A missing path is recorded as a failure and names itself. The menu's own object is returned
  // only because the lambda has to return some reference.
  auto control = [&](const char* path) -> platform::GameObject& {
    platform::Transform* found = menu.transform().Find(path);
    if (!found) ADD_FAILURE() << path;
    return found ? found->gameObject() : menu.gameObject();
  };
  auto press = [&](const char* path) { control(path).GetComponent<platform::Button>()->Press(); };

  menu.ToggleMenu();
  press("BlockMenu/Tabs/PropsTab");
  for (const BuildItem& row : menu.blocks.Items) {
    // Each tab is checked through its button here, so a wrong index in the template shows up even
    // when SortBlocks itself works.
    EXPECT_EQ(row.instance->gameObject().ActiveSelf(), row.ItemType == Type::Prop) << row.Name;
  }
  press("BlockMenu/Tabs/BlocksTab");
  EXPECT_TRUE(menu.blocks.Items[0].instance->gameObject().ActiveSelf());
  press("BlockMenu/Tabs/OtherTab");
  // Row 5 is the siege supplies, a row of the Other type, while row 0 is a block.
  EXPECT_TRUE(menu.blocks.Items[5].instance->gameObject().ActiveSelf());
  press("BlockMenu/Tabs/VehiclesTab");
  EXPECT_FALSE(menu.blocks.Items[0].instance->gameObject().ActiveSelf());

  press("BlockMenu/Tools/RotateLeft");
  EXPECT_FLOAT_EQ(menu.Rotation, 337.5f);
  press("BlockMenu/Tools/RotateRight");
  // Left from 0 wraps to 337.5, and right again adds 22.5. The result is 360 and not 0, because
  // 360 is not wrapped.
  EXPECT_FLOAT_EQ(menu.Rotation, 360.0f);
  control("BlockMenu/Tools/Snap").GetComponent<platform::Toggle>()->SetIsOn(true);
  control("BlockMenu/Tools/RotateWithPlayer").GetComponent<platform::Toggle>()->SetIsOn(true);
  EXPECT_TRUE(menu.Snapping);
  EXPECT_TRUE(menu.RotateWithPlayer);
  control("BlockMenu/Tools/Thickness").GetComponent<platform::Slider>()->SetValue(3);
  EXPECT_FLOAT_EQ(menu.BlockThickness, 0.3f);

  // The vehicles tab was the last one pressed and hid the floor's entry, so the blocks tab comes
  // back before that entry is pressed.
  press("BlockMenu/Tabs/BlocksTab");
  menu.blocks.Items[1].instance->GetComponent<platform::Button>()->Press();
  menu.ToggleMaterialMenu();
  menu.materials.Items[2].instance->GetComponent<platform::Button>()->Press();
  EXPECT_EQ(menu.Selected, &menu.blocks.Items[1]);
  EXPECT_EQ(menu.SelectedMaterial, &menu.materials.Items[2]);
  menu.ToggleMenu();
  press("BlockMenu/Tools/Undo");
  // A control wired to a method name that its target lacks logs this warning when used. Zero
  // warnings after all the presses means that the names resolved, including Undo, whose effect is
  // not checked here.
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "has a method named"), 0);
}

}  // namespace
