// The spawn menu with a single-player host: the grid, placing in front of the camera, the host's
// refusals, undo, clean-up and the switches, and the authored catalogue.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "combat/fire.h"
#include "combat/vehicle.h"
#include "combat/weapon_controller.h"
#include "core/language_manager.h"
#include "modes/gamemode_manager.h"
#include "modes/spawn_menu.h"
#include "modes/spawn_menu_item_button.h"
#include "modes/spawn_menu_switch.h"
#include "platform/base/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace {

using platform::GameObject;
using platform::Vector3;
using platform::World;
using Gamemode = GamemodeManager::Gamemode;
using Type = SpawnMenuItem::SpawnItemType;

// The name also builds the icon path: "Ragdoll" gives textures/Icons/Spawn/Ragdoll.png, the value
// the picture check expects.
SpawnMenuItem Item(const char* name, const char* prefab, Type type) {
  return {name, std::string("textures/Icons/Spawn/") + name + ".png", {prefab}, type};
}

class SpawnMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Types and the scene loader are set up once for the suite, before any test loads a scene.
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
  }
  void SetUp() override { platform::Log::SetEcho(false); }
  void TearDown() override {
    // The language is static and one test sets it to 1, so it goes back to 0 for the tests that
    // follow.
    LanguageManager::Language = 0;
    platform::Log::SetEcho(true);
  }
  // Starts the session before the scene loads, then runs two frames and checks that the menu
  // exists, since Menu() dereferences the instance without a check.
  void Load(const char* scene = "DestructionTest") {
    GamemodeManager::CurrentGamemode = Gamemode::Demolition;
    ASSERT_TRUE(StartSinglePlayerSession(world_));
    world_.LoadScene(scene);
    Frames(2);
    ASSERT_NE(SpawnMenu::instance.Get().Get(), nullptr);
  }
  // Each frame is 0.05 s, so the 40 frames given to the placed car are two seconds in which it can
  // settle.
  void Frames(int count) { world_.StepFrames(count, 0.05f); }
  SpawnMenu& Menu() { return *SpawnMenu::instance.Get(); }
  GamemodeManager& Rules() { return *GamemodeManager::instance.Get(); }
  // Keeps the order of the grid's children, which the tests rely on when they index or compare,
  // and passes over children without a button.
  std::vector<SpawnMenuItemButton*> Grid() {
    std::vector<SpawnMenuItemButton*> buttons;
    for (platform::Transform* child : Menu().GridViewParent->Children()) {
      if (auto* button = child->gameObject().GetComponent<SpawnMenuItemButton>()) buttons.push_back(button);
    }
    return buttons;
  }
  // Points the main camera from `from` along `forward`, high above the level.
  static void Aim(Vector3 from, Vector3 forward) {
    platform::Camera::Main()->transform().SetPosition(from);
    platform::Camera::Main()->transform().SetForward(forward);
  }
  // The undo list keeps items in the order they were placed, so index 0 is the oldest. at() throws
  // when nothing was placed there, which fails the test instead of reading past the end.
  GameObject* Placed(std::size_t index = 0) { return Menu().undoList.at(index).Get(); }

  World world_{"solo"};
  // Declared after world_, which it refers to, so that it is destroyed first.
  World::Scope scope_{world_};
  platform::LogCapture log_;
};

TEST_F(SpawnMenuTest, VehiclesShowOnlyWhereTheSceneAllowsThemAndAButtonShowsPictureAndLocalisedName) {
  Load();
  // The car borrows the crate's template, because showing or hiding depends here on the item's
  // type and not on what the template holds.
  Menu().itemsData.Items = {Item("Ragdoll", "Spawnables/Human", Type::Prop), Item("Car", "Props/WoodenCrate", Type::Vehicle)};
  for (const bool allowed : {false, true}) {
    Rules().allowVehicleSpawn = allowed;
    // The grid is rebuilt on both passes. The second expects exactly two buttons, so one left over
    // from the first pass would fail the count.
    Menu().LoadItems();
    Frames(1);
    EXPECT_EQ(Grid().size(), allowed ? 2u : 1u) << allowed;
  }
  LanguageManager::Language = 1;
  Menu().LoadItems();
  Frames(1);
  SpawnMenuItemButton& ragdoll = *Grid().at(0);
  // The children of a button have fixed places: the picture is child 0 and the label is child 2,
  // so reordering them in the template breaks these lookups.
  EXPECT_EQ(platform::ChildObject(ragdoll.transform(), 0)->GetComponent<platform::Image>()->sprite,
            "textures/Icons/Spawn/Ragdoll.png");
  EXPECT_EQ(platform::ChildObject(ragdoll.transform(), 2)->GetComponent<platform::Text>()->text,
            LanguageManager::GetLocalizedString("Ragdoll"));
  // Gives the check above its meaning: if the lookup returned the key itself, a label that was
  // never translated would pass too.
  EXPECT_NE(LanguageManager::GetLocalizedString("Ragdoll"), "Ragdoll");
}

TEST_F(SpawnMenuTest, VehicleTestOffersTheThreeVehiclesAndTheCarButtonPlacesACarOnItsWheels) {
  Load("VehicleTest");
  std::vector<std::string> vehicles;
  SpawnMenuItemButton* car = nullptr;
  for (SpawnMenuItemButton* button : Grid()) {
    if (button->item.ItemType != Type::Vehicle) continue;
    vehicles.push_back(button->item.Name);
    if (button->item.Name == "Car") car = button;
  }
  // Comparing whole vectors also fixes the order in which the vehicles appear in the grid.
  EXPECT_EQ(vehicles, (std::vector<std::string>{"Car", "Tank", "Helicopter"}));
  ASSERT_NE(car, nullptr);
  // The scene may hold vehicles of its own, so only the increase is checked.
  const std::size_t before = world_.FindObjectsOfType<Vehicle>().size();
  // The click passes no position, so the camera decides the spot. Looking straight down from x =
  // 20 should keep the car's x near 20.
  Aim({20, 3, 20}, {0, -1, 0});
  car->OnClicked();
  Frames(40);
  ASSERT_EQ(world_.FindObjectsOfType<Vehicle>().size(), before + 1);
  const GameObject& placed = *Placed();
  EXPECT_NEAR(placed.transform().Position().x, 20, 0.2f);
  EXPECT_NEAR(placed.transform().Position().y, 0.6f, 0.3f) << "standing on its wheels";
  // An up vector with y above 0.98 allows a tilt of less than about 11.5 degrees, so a car lying
  // on its side or roof fails.
  EXPECT_GT(placed.transform().Up().y, 0.98f);
}

TEST_F(SpawnMenuTest, TheMenuOpensAndClosesWithItsBackgroundAndShowsTheHostsControlsInSinglePlayer) {
  Load();
  EXPECT_FALSE(SpawnMenu::SpawnMenuOpened());
  Menu().ToggleSpawnMenu();
  EXPECT_TRUE(SpawnMenu::SpawnMenuOpened());
  EXPECT_TRUE(Menu().backGround->ActiveSelf());
  Menu().ToggleSpawnMenu();
  EXPECT_FALSE(SpawnMenu::SpawnMenuOpened());
  EXPECT_FALSE(Menu().backGround->ActiveSelf());
  // ActiveInHierarchy is true only while the parents are active too, so the menu is opened again
  // before the controls are checked.
  Menu().OpenSpawnMenu();
  // Five of the six controls carry a SpawnMenuSwitch, as the test of the switches counts.
  ASSERT_EQ(Menu().HostButtons.size(), 6u);
  for (const auto& control : Menu().HostButtons) EXPECT_TRUE(control->ActiveInHierarchy()) << control->Name();
}

TEST_F(SpawnMenuTest, AWallAheadTakesTheItemHalfAMetreOutAndTheSkyTenMetresAhead) {
  Load();
  GameObject& wall = world_.CreateGameObject("Wall");
  // The box is 0.2 thick around z = 3.1, so its near face is at z = 3. Half a metre before that
  // gives the expected 2.5.
  wall.transform().SetPosition({0, 100, 3.1f});
  wall.AddComponent<platform::BoxCollider>().size = {6, 6, 0.2f};
  Frames(1);
  const SpawnMenuItem crate = Item("Crate", "Props/WoodenCrate", Type::Prop);
  Aim({0, 100, 0}, {0, 0, 1});
  Menu().SpawnItem(crate, std::nullopt, 0);
  // Straight up from z = 0 misses the wall, so the item goes the full ten metres out: 100 + 10 =
  // 110.
  Aim({0, 100, 0}, {0, 1, 0});
  Menu().SpawnItem(crate, std::nullopt, 0);
  ASSERT_EQ(Menu().undoList.size(), 2u);
  const Vector3 onWall = Placed(0)->transform().Position();
  const Vector3 inSky = Placed(1)->transform().Position();
  EXPECT_NEAR(onWall.z, 2.5f, 1e-3f);
  EXPECT_NEAR(onWall.y, 100, 1e-3f);
  EXPECT_NEAR(inSky.y, 110, 1e-3f);
  EXPECT_NEAR(inSky.z, 0, 1e-3f);
}

TEST_F(SpawnMenuTest, APlacedNetworkItemIsSpawnedApartFromTheSceneAndOutlivesASceneChange) {
  Load();
  // An explicit position takes the place of the camera's aim, so the test needs no Aim call and
  // can compare the position exactly.
  Menu().SpawnItem(Item("Shotgun", "Items/Shotgun", Type::Weapon), Vector3{1, 2, 3}, 0);
  ASSERT_EQ(Menu().undoList.size(), 1u);
  // The reference turns false once its object is destroyed, so it can be tested after the scene
  // change, where a plain pointer could not.
  const platform::Ref<GameObject> shotgun = Menu().undoList[0];
  const platform::NetworkObject* identity = shotgun->GetComponent<platform::NetworkObject>();
  ASSERT_NE(identity, nullptr);
  EXPECT_TRUE(identity->IsSpawned());
  // This flag keeps the item out of the scene's own clean-up, and the load of another scene below
  // shows the effect.
  EXPECT_FALSE(identity->DestroyWithScene());
  EXPECT_EQ(shotgun->transform().Position(), (Vector3{1, 2, 3}));
  world_.LoadScene("PlayerTest");
  Frames(2);
  EXPECT_TRUE(shotgun);
}

TEST_F(SpawnMenuTest, ACharactersAgentIsWarpedWhereItIsPlaced) {
  Load("AiTest");
  // The rule is off by default, and the host would refuse the character without this.
  Rules().AllowNpcSpawn = true;
  const Vector3 spot{1, 0.05f, 1};
  Menu().SpawnItem(Item("Operator", "Ai/SiegeOperator", Type::Npc), spot, 0);
  ASSERT_EQ(Menu().undoList.size(), 1u);
  const platform::NavAgent* agent = Placed()->GetComponent<platform::NavAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->IsOnNavMesh());
  const Vector3 at = Placed()->transform().Position();
  // Only x and z are compared, since the agent's height may differ from the requested one where it
  // stands on the mesh.
  EXPECT_LT(std::hypot(at.x - spot.x, at.z - spot.z), 0.1f);
}

TEST_F(SpawnMenuTest, TheHostRefusesForbiddenCharactersAndVehiclesAndPointsNotFiniteAndAMissingTemplatePlacesNothing) {
  Load();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each row gives an item, an optional position, the two rules and the number of items expected.
  // The rules are crossed on purpose: the character is refused with only vehicles allowed and
  // placed with only characters allowed, and the car the other way round. The last two rows allow
  // both, so only the position or the template can stop the crate.
  const struct {
    SpawnMenuItem item;
    std::optional<Vector3> pos;
    bool npcs, vehicles;
    std::size_t placed;
  } rows[] = {
      {Item("Operator", "Ai/SiegeOperator", Type::Npc), std::nullopt, false, true, 0},
      {Item("Operator", "Ai/SiegeOperator", Type::Npc), std::nullopt, true, false, 1},
      {Item("Car", "Props/WoodenCrate", Type::Vehicle), Vector3{0, 1, 0}, true, false, 0},
      {Item("Car", "Props/WoodenCrate", Type::Vehicle), Vector3{0, 1, 0}, false, true, 1},
      {Item("Crate", "Props/WoodenCrate", Type::Prop), Vector3{nan, 1, 0}, true, true, 0},
      {Item("Crate", "Props/NoSuchThing", Type::Prop), Vector3{0, 1, 0}, true, true, 0},
  };
  for (const auto& row : rows) {
    // Empties the undo list, so the count below belongs to this row alone.
    Menu().Cleanup();
    Rules().AllowNpcSpawn = row.npcs;
    Rules().allowVehicleSpawn = row.vehicles;
    Menu().SpawnItem(row.item, row.pos, 4);
    EXPECT_EQ(Menu().undoList.size(), row.placed) << row.item.Name << " " << row.npcs << row.vehicles;
  }
  // Three rows are refused, the character, the car and the crate at NaN, yet one warning is
  // expected: repeated refusals of a client must not each add a line. The missing template is
  // reported as an error instead.
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "Refused a spawn request from client 4"), 1);
  EXPECT_GE(log_.Count(platform::LogLevel::Error, "Props/NoSuchThing"), 1);
}

TEST_F(SpawnMenuTest, UndoRemovesTheNewestStillPresentAndCleanupRemovesEverything) {
  Load();
  // Undo on an empty list must do nothing.
  Menu().Undo();
  const SpawnMenuItem crate = Item("Crate", "Props/WoodenCrate", Type::Prop);
  for (float x : {0.f, 2.f, 4.f, 6.f}) Menu().SpawnItem(crate, Vector3{x, 1, 5}, 0);
  // A copy, because Undo and Cleanup shorten the menu's own list while the test still has to ask
  // about each crate.
  std::vector<platform::Ref<GameObject>> crates = Menu().undoList;
  world_.Destroy(*crates[3]);  // blown up
  Frames(1);
  // Crate 3 is already gone, so the first Undo has to skip it and remove crate 2, and the second
  // removes crate 1. Counting the dead entry as a step would leave crate 1 standing.
  Menu().Undo();
  Menu().Undo();
  Frames(1);
  EXPECT_TRUE(crates[0]);
  EXPECT_FALSE(crates[1] || crates[2] || crates[3]);
  Menu().SpawnItem(crate, Vector3{8, 1, 5}, 0);
  // The fires are created directly and not through SpawnItem, yet Cleanup has to remove them as
  // well.
  const platform::Ref<GameObject> fires[] = {Fire::Create(world_, Vector3{0, 0, 5}), Fire::Create(world_, Vector3{3, 0, 5})};
  ASSERT_TRUE(fires[0] && fires[1]);
  Menu().Cleanup();
  Frames(1);
  EXPECT_TRUE(Menu().undoList.empty());
  EXPECT_FALSE(crates[0]);
  EXPECT_FALSE(fires[0] || fires[1]);
  // The shared list of fires must be emptied too, not only the objects destroyed.
  EXPECT_TRUE(Fire::fireBalls->empty());
}

TEST_F(SpawnMenuTest, TheSwitchesSetTheRulesFromTheirToggles) {
  Load();
  Menu().OpenSpawnMenu();
  // Pairs each setting with the rule it drives, held as a pointer to member so one loop can read
  // them all. The last column is the value that both the toggle and the rule start with.
  const struct {
    SpawnMenuSwitch::Setting setting;
    bool GamemodeManager::*rule;
    bool authored;
  } rows[] = {
      {SpawnMenuSwitch::Setting::Pvp, &GamemodeManager::PvpEnabled, true},
      {SpawnMenuSwitch::Setting::AiWalk, &GamemodeManager::ForceAiEnabled, true},
      {SpawnMenuSwitch::Setting::AiAttack, &GamemodeManager::AiCanShoot, true},
      {SpawnMenuSwitch::Setting::Fire, &GamemodeManager::FireEnabled, true},
      {SpawnMenuSwitch::Setting::NpcSpawn, &GamemodeManager::AllowNpcSpawn, false},
  };
  std::vector<SpawnMenuSwitch*> switches;
  for (const auto& control : Menu().HostButtons) {
    // The control without a switch component is passed over here.
    if (auto* s = control->GetComponent<SpawnMenuSwitch>()) switches.push_back(s);
  }
  ASSERT_EQ(switches.size(), std::size(rows));
  for (const auto& row : rows) {
    SpawnMenuSwitch* control = nullptr;
    for (SpawnMenuSwitch* s : switches) {
      if (s->Switch == row.setting) control = s;
    }
    ASSERT_NE(control, nullptr);
    platform::Toggle& toggle = *control->GetComponent<platform::Toggle>();
    EXPECT_EQ(toggle.IsOn(), row.authored);
    EXPECT_EQ(Rules().*row.rule, row.authored) << "the toggle is authored at the rule's default";
    // Setting the opposite of the starting value makes sure there is a real change to report, and
    // shows that the switch reaches its own rule.
    toggle.SetIsOn(!row.authored);
    Frames(1);
    EXPECT_EQ(Rules().*row.rule, !row.authored);
  }
}

TEST_F(SpawnMenuTest, TheCatalogueNamesWeaponsOfTheTableAndTemplatesThatExist) {
  Load();
  const std::vector<SpawnMenuItem>& items = Menu().itemsData.Items;
  const std::vector<std::string> names = {"Shotgun", "RPG",    "Operator", "Bot",       "Ragdoll",
                                          "Crate",   "Barrel", "Car",      "Tank",      "Helicopter"};
  // Stops the test before the loop below could index past the end. Further items may follow the
  // listed ones.
  ASSERT_GE(items.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(items[i].Name, names[i]) << "ids are append only";
  WeaponController& rig = *WeaponController::instance.Get();
  for (const SpawnMenuItem& item : items) {
    EXPECT_TRUE(platform::Content::TemplateExists(item.Prefab.path)) << item.Name;
    EXPECT_FALSE(item.Image.empty()) << item.Name;
    if (item.ItemType == Type::Weapon) {
      // A weapon's item name is also its key in the weapon table, so renaming the item alone
      // breaks the link.
      EXPECT_NE(rig.GetWeaponData(item.Name), nullptr) << item.Name;
    }
  }
}

}  // namespace
