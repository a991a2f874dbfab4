// Deathmatch on its test scene in a single-player session: the bot budget and its spawn cadence, the
// silent death at the start that opens the weapon choice, the choice's rows, and the loadout that a
// respawn turns the choice into.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "combat/player_inventory.h"
#include "combat/weapon_controller.h"
#include "modes/deathmatch_test_world.h"
#include "modes/weapon_selection_ui.h"
#include "platform/object/method_registry.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;

// A bot's place is either in use by a living bot or waiting in the budget, so this sum must stay
// constant through deaths and respawns.
int AliveAndBudget(DeathmatchWorld& scene) {
  return static_cast<int>(scene.Bots().size()) + scene.Manager().BotBudget;
}

TEST(DeathmatchBudget, FiveBotsAtOnceAndTwoKilledTogetherReturnOneIntervalApart) {
  DeathmatchWorld scene(BotsOn(4, 1));  // five bots, a tick every 2 s
  ASSERT_TRUE(scene.Started());
  ASSERT_EQ(scene.Bots().size(), 5u);
  EXPECT_EQ(scene.Manager().BotBudget, 0);
  // Both pointers are taken before the first hit. Bots() leaves out the dead, so indexing it again
  // after a kill would pick a different bot.
  for (PvPBotAi* bot : std::vector<PvPBotAi*>{scene.Bots()[0], scene.Bots()[1]}) DeathmatchWorld::Hit(*bot, 200);
  scene.Frames(1);
  EXPECT_EQ(scene.Bots().size(), 3u);
  std::vector<double> returns;
  // At most 300 frames of 0.02 s, 6 s in all, which leaves room for the two ticks needed and still
  // ends if no bot returns.
  for (int frame = 0; frame < 300 && returns.size() < 2; ++frame) {
    const std::size_t before = scene.Bots().size();
    scene.Frames(1);
    EXPECT_EQ(AliveAndBudget(scene), 5);
    // One tick may bring back one bot, even with two places free.
    EXPECT_LE(scene.Bots().size(), before + 1);
    if (scene.Bots().size() > before) returns.push_back(platform::Time::GameTime());
  }
  ASSERT_EQ(returns.size(), 2u);
  // A tick can land only on a frame, so the gap may be off by up to a frame and a half, 0.03 s.
  EXPECT_NEAR(returns[1] - returns[0], 2.0, DeathmatchWorld::kFrame * 1.5);
}

TEST(DeathmatchBudget, WithBotsOffOrUnsetNoneIsEverSpawned) {
  // The first case turns bots off by index 1; the second sets no option at all.
  for (const Options& options : {Options{{"Bots", 1}, {"Number of bots", 4}}, Options{}}) {
    DeathmatchWorld scene(options);
    scene.Seconds(6);
    EXPECT_TRUE(scene.Bots().empty());
    scene.Manager().BotDied();
    // The count index 4 gives a budget of 5, and an unset count reads as -1 and gives 0. BotDied
    // must leave both as they are.
    EXPECT_EQ(scene.Manager().BotBudget, options.empty() ? 0 : 5) << "the budget grows only while bots are on";
  }
}

TEST(DeathmatchBudget, WithoutARespawnTimeTheRoutineTicksOnceAFrame) {
  // The unset respawn time gives an interval of 0 seconds, so the wait ends at the next frame.
  DeathmatchWorld scene({{"Bots", 0}, {"Number of bots", 4}});
  ASSERT_EQ(scene.Bots().size(), 5u);
  for (PvPBotAi* bot : scene.Bots()) DeathmatchWorld::Hit(*bot, 200);
  scene.Frames(1);
  // The frame just stepped may already have brought one bot back.
  ASSERT_LE(scene.Bots().size(), 1u);
  while (scene.Bots().size() < 5) {
    const std::size_t before = scene.Bots().size();
    scene.Frames(1);
    ASSERT_EQ(scene.Bots().size(), before + 1);
  }
  // With the budget at 0 the routine still ticks every frame, and these extra frames show that it
  // adds no sixth bot.
  scene.Frames(5);
  EXPECT_EQ(scene.Bots().size(), 5u);
}

// Goes through a whole cycle: the silent death at the start, a choice, a respawn, then an ordinary
// death that must reopen the window with the earlier row still selected.
TEST(DeathmatchStart, ThePlayerBeginsSilentlyDeadAtTheChoiceAndEachDeathReopensItWithTheChoiceKept) {
  DeathmatchWorld scene({});
  EXPECT_FALSE(scene.Player().Alive);
  EXPECT_TRUE(scene.Hud().DeathmatchWeaponSelectionOpened());
  EXPECT_EQ(scene.World().Find("Human"), nullptr) << "no body was left";
  const PlayerData record = NetworkPlayer::ClientPlayer.Get()->GetData();
  EXPECT_EQ(record.deaths, 0) << "a silent death counts nothing";
  ASSERT_NE(scene.Window(), nullptr);
  scene.Window()->PrimaryWeaponSelected(2);
  scene.Hud().OnRespawnButtonClicked();
  scene.Frames(1);
  EXPECT_TRUE(scene.Player().Alive);
  EXPECT_FALSE(scene.Hud().DeathmatchWeaponSelectionOpened());
  EXPECT_EQ(PlayerInventory::instance.Get()->GetWeaponInHands(), "SMG");
  // False makes this an ordinary death, unlike the silent one with which the match began.
  scene.Player().OnDeath(false);
  scene.Frames(1);
  EXPECT_TRUE(scene.Hud().DeathmatchWeaponSelectionOpened());
  EXPECT_EQ(scene.Window()->SelectedPrimary, 2);
  const auto rows = scene.Window()->PrimaryWeaponsList->Children();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->gameObject().GetComponent<WeaponSelectionUi>()->SelectionOutline->ActiveSelf(), i == 2);
  }
}

TEST(DeathmatchStart, OutsideDeathmatchNothingIsSubscribedOrStarted) {
  // The options ask for five bots, so it is the mode alone that keeps them away.
  DeathmatchWorld scene(BotsOn(4), Gamemode::Demolition);
  EXPECT_TRUE(scene.Player().Alive);
  scene.Player().OnDeath(false);
  scene.Seconds(3);
  EXPECT_FALSE(scene.Hud().DeathmatchWeaponSelectionOpened());
  EXPECT_TRUE(scene.Bots().empty());
}

// A window of its own beside the HUD's, with the given lists, woken in the scene.
DeathmatchWeaponSelection& Window(DeathmatchWorld& scene, std::vector<std::string> primary,
                                  std::vector<std::string> secondary) {
  platform::World& world = scene.World();
  platform::GameObject& root = world.CreateGameObject("Window", &scene.Hud().transform());
  {
    // The build scope holds back waking until Activate, so the window already has its lists and
    // their parents when it wakes.
    platform::World::BuildScope build(world);
    auto& window = root.AddComponent<DeathmatchWeaponSelection>();
    window.PrimaryWeaponsList = &world.CreateGameObject("Primary", &root.transform()).transform();
    window.SecondaryWeaponsList = &world.CreateGameObject("Secondary", &root.transform()).transform();
    window.PrimaryWeapons = std::move(primary);
    window.SecondaryWeapons = std::move(secondary);
  }
  world.Activate(root);
  return *root.GetComponent<DeathmatchWeaponSelection>();
}

// Collects the shown names in order and checks on the way that each row's id equals its position,
// since a click selects by that number.
std::vector<std::string> Names(const platform::Transform& rows) {
  std::vector<std::string> names;
  for (platform::Transform* row : rows.Children()) {
    const auto& ui = *row->gameObject().GetComponent<WeaponSelectionUi>();
    EXPECT_EQ(ui.id, static_cast<int>(names.size()));
    names.push_back(ui.NameText->text);
  }
  return names;
}

// One choice of the explosives option, the names the rows then show, and the weapon that row 1
// stands for.
struct ExplosiveCase {
  int explosive;
  std::vector<std::string> rows;
  std::string rowOne;
};

TEST(DeathmatchWeaponChoice, TheExplosivesOptionDecidesTheRowsAndWhatARowGives) {
  // Row numbers count the rows that remain: with C4 listed row 1 is the rifle, without it row 1 is
  // the SMG. The rifle is shown as "Assault rifle", but PrimaryName must give the table's name,
  // "Rifle".
  const ExplosiveCase cases[] = {{0, {"C4", "Assault rifle", "SMG"}, "Rifle"}, {1, {"Assault rifle", "SMG"}, "SMG"}};
  for (const ExplosiveCase& c : cases) {
    SCOPED_TRACE(c.explosive);
    DeathmatchWorld scene({{"Explosive", c.explosive}});
    DeathmatchWeaponSelection& window = Window(scene, {"C4", "Rifle", "SMG"}, {"M1911"});
    scene.Frames(1);
    EXPECT_EQ(Names(*window.PrimaryWeaponsList), c.rows);
    const auto rows = window.PrimaryWeaponsList->Children();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& ui = *rows[i]->gameObject().GetComponent<WeaponSelectionUi>();
      EXPECT_TRUE(ui.Primary);
      EXPECT_EQ(ui.SelectionOutline->ActiveSelf(), i == 0);
      EXPECT_FALSE(ui.Icon->sprite.empty());
    }
    rows[1]->gameObject().GetComponent<WeaponSelectionUi>()->OnClicked();
    EXPECT_EQ(window.SelectedPrimary, 1);
    EXPECT_FALSE(rows[0]->gameObject().GetComponent<WeaponSelectionUi>()->SelectionOutline->ActiveSelf());
    EXPECT_TRUE(rows[1]->gameObject().GetComponent<WeaponSelectionUi>()->SelectionOutline->ActiveSelf());
    EXPECT_EQ(window.PrimaryName(), c.rowOne);
  }
}

// The names offered in the two lists, and the items and held weapon that a respawn must make of
// their first rows.
struct LoadoutCase {
  const char* name;
  std::vector<std::string> primary;
  std::vector<std::string> secondary;
  std::vector<std::string> items;
  std::string held;
};

TEST(DeathmatchLoadout, TheChoiceBecomesTheInventoryInTableOrder) {
  // M1911 stands before Rifle in the weapon table, hence the order of the pair. If the primary
  // matches nothing, the first item is held; if nothing matches, the hands stay empty.
  const LoadoutCase cases[] = {
      {"pair", {"Rifle"}, {"M1911"}, {"M1911", "Rifle"}, "Rifle"},
      {"unmatched primary", {"Laser"}, {"M1911"}, {"M1911"}, "M1911"},
      {"no secondary row", {"Shotgun"}, {}, {"Shotgun"}, "Shotgun"},
      {"nothing matches", {}, {"Laser"}, {}, ""},
  };
  for (const LoadoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    DeathmatchWorld scene({});
    Window(scene, c.primary, c.secondary);
    // No frame is stepped after the click, so the inventory has to be replaced within the call
    // itself.
    scene.Hud().OnRespawnButtonClicked();
    const PlayerInventory& inventory = *PlayerInventory::instance.Get();
    std::vector<std::string> items;
    for (const auto& item : inventory.items) {
      items.push_back(item->WeaponData->name);
      EXPECT_EQ(item->Ammo, item->WeaponData->MaxAmmo);
      EXPECT_EQ(item->ReserveAmmo, item->WeaponData->StartReserveAmmo);
    }
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(inventory.GetWeaponInHands(), c.held);
    // With no items selctedWeaponid is 0, and indexing the empty list with it would read out of
    // bounds.
    if (!c.items.empty()) {
      EXPECT_EQ(inventory.WeaponInHands, inventory.items[static_cast<std::size_t>(inventory.selctedWeaponid)]);
    }
  }
}

TEST(DeathmatchContent, TheWindowNamesOnlyWeaponsOfTheTableAndItsRowsAnswerClicks) {
  DeathmatchWorld scene({});
  ASSERT_NE(scene.Window(), nullptr);
  const WeaponController& rig = *WeaponController::instance.Get();
  auto inTable = [&rig](const std::string& name) {
    for (const WeaponData& row : rig.weapons) {
      if (row.name == name) return true;
    }
    return false;
  };
  EXPECT_EQ(scene.Window()->PrimaryWeapons.size(), 7u);
  EXPECT_EQ(scene.Window()->SecondaryWeapons.size(), 3u);
  for (const auto* list : {&scene.Window()->PrimaryWeapons, &scene.Window()->SecondaryWeapons}) {
    // A name missing from the table would be skipped by SetLoadout, and the player would respawn
    // without that weapon.
    for (const std::string& name : *list) EXPECT_TRUE(inTable(name)) << name;
  }
  // The method is looked up by its name as text, so renaming it would still compile but fails
  // here.
  EXPECT_TRUE(platform::MethodRegistry::Instance().Has<WeaponSelectionUi>("OnClicked"));
}

// A bot reads a point at the world origin as none, so no level may put a spawn or roam point there.
void ExpectNoPointAtTheOrigin(const nlohmann::json& object, platform::Vector3 parent, const std::string& scene) {
  // Positions are added down the tree, leaving rotation and scale aside: a child at (-1, 0, 0)
  // under a parent at (1, 0, 0) counts as being at the origin. An object without a three-part
  // position stays at its parent's.
  platform::Vector3 at = parent;
  if (const auto position = object.find("position"); position != object.end() && position->size() == 3) {
    at += platform::Vector3((*position)[0].get<float>(), (*position)[1].get<float>(), (*position)[2].get<float>());
  }
  const std::string tag = object.value("tag", "");
  if (tag == "Spawnpoint" || tag == "AiRoamPoint") {
    EXPECT_FALSE(PvPBotAi::IsZero(at)) << scene << ": " << object.value("name", tag);
  }
  for (const nlohmann::json& child : object.value("children", nlohmann::json::array())) {
    ExpectNoPointAtTheOrigin(child, at, scene);
  }
}

TEST(DeathmatchContent, NoLevelPutsASpawnOrRoamPointAtTheOrigin) {
  RegisterAllTypesOnce();
  const std::vector<std::string> scenes = platform::Content::BuildList();
  // Makes sure that the build list was really read and includes the deathmatch scene, since an
  // empty list would let the loop pass without checking anything.
  ASSERT_NE(std::find(scenes.begin(), scenes.end(), "DeathmatchTest"), scenes.end());
  for (const std::string& scene : scenes) {
    const std::optional<nlohmann::json> file = platform::Content::ReadJson("scenes/" + scene + ".json");
    ASSERT_TRUE(file) << scene;
    for (const nlohmann::json& object : file->value("objects", nlohmann::json::array())) {
      ExpectNoPointAtTheOrigin(object, platform::Vector3(0), scene);
    }
  }
}

}  // namespace
