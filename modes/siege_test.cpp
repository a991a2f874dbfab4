// The Siege rules as plain functions, the authored wave table and crates, and the round on the
// SiegeTest scene with a single-player host: waves, the spawner, money, medkits and broken content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "apps/rubble/game_types.h"
#include "apps/rubble/single_player_start.h"
#include "combat/damagable.h"
#include "combat/player_inventory.h"
#include "combat/weapon_controller.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/ui_buttons.h"
#include "frontend/map_selection_screen.h"
#include "modes/ai_base.h"
#include "modes/ai_weapons.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "modes/siege_manager.h"
#include "modes/siege_operator_ai.h"
#include "modes/siege_supply.h"
#include "platform/base/log.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/world.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"
#include "world/build_menu.h"
#include "world/map_creator.h"

namespace {

using platform::Vector3;
using platform::World;
using Gamemode = GamemodeManager::Gamemode;
using Choice = SiegeSupply::ClientChoice;

// Halves go to the even number: 14.5 gives 14 and 13.5 gives 14 too, while 2.5 gives 2. A timer
// just below zero must read "0s" without a minus sign. The wave passed in counts from 0, so 1 is
// announced as wave 2.
TEST(SiegeRules, CountdownTitlesRoundHalvesToEven) {
  const struct {
    std::int32_t wave;
    float seconds;
    const char* title;
  } rows[] = {
      {0, 14.99f, "Get ready! Game starting in 15s"}, {0, 14.5f, "Get ready! Game starting in 14s"},
      {0, 13.5f, "Get ready! Game starting in 14s"},  {0, -0.01f, "Get ready! Game starting in 0s"},
      {1, 29.99f, "Get ready! wave 2 starting in 30s"}, {4, 2.5f, "Get ready! wave 5 starting in 2s"},
  };
  for (const auto& row : rows) EXPECT_EQ(SiegeManager::CountdownTitle(row.wave, row.seconds), row.title);
}

// Choices 0 to 3 multiply by one more than their number, and others fall back to 1. Of these rows
// only -1 is reported as an error; 4 and -2 fall back silently.
TEST(SiegeRules, DifficultyMultipliesTheCountAndAMissingOptionIsLogged) {
  platform::LogCapture log;
  const std::pair<std::int32_t, std::int32_t> rows[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {-2, 1}, {-1, 1}};
  for (const auto& [difficulty, multiplier] : rows) {
    // Cleared for each row, so that the count below belongs to this difficulty alone.
    log.Clear();
    EXPECT_EQ(SiegeManager::DifficultyMultiplier(difficulty), multiplier) << difficulty;
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "setting not working"), difficulty == -1 ? 1 : 0) << difficulty;
  }
}

// An empty table gives null instead of an entry, so callers have to check. With three entries,
// waves 3 and 4 (counted from 0) get the third one again.
TEST(SiegeRules, ATableOfThreeEntriesRepeatsItsLast) {
  SiegeWavesData table;
  EXPECT_EQ(table.ForWave(0), nullptr);
  table.waves = {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}};
  std::vector<std::int32_t> played;
  for (std::int32_t wave = 0; wave < 5; ++wave) played.push_back(table.ForWave(wave)->OperatorsCount);
  EXPECT_EQ(played, (std::vector<std::int32_t>{1, 2, 3, 3, 3}));
}

// The height plays no part: the first row has y = 3 and still gives 8, from x rounded to 0 and z
// rounded to 2. A coordinate that is not a number or is infinite counts as 0, so the last row's id
// is 0, which clients would read as no choice.
TEST(SiegeRules, CrateIdsComeFromTheRoundedPositionAndNeverOverflow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    Vector3 position;
    std::int32_t id;
  } rows[] = {
      {{0.5f, 3, 1.5f}, 8},
      {{-2.5f, 0, 0}, 2},
      // X = 2^31 - 1 saturated: X xor 2X = 0x80000001.
      {{1e12f, 0, 0}, std::numeric_limits<std::int32_t>::min() + 1},
      // Z saturated: 4Z wraps in unsigned arithmetic to 0xFFFFFFFC.
      {{0, 0, 1e12f}, -4},
      {{nan, 0, 1.5f}, 8},
      {{-inf, 0, nan}, 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(SiegeSupply::IdAt(row.position), row.id) << row.position.x << ", " << row.position.z;
  }
}

// The second case is the telling one: crate 0 equals the chosen 0, but it must be kept and not
// defended.
TEST(SiegeRules, AClientKeepsEveryCrateWhileTheChoiceReadsZero) {
  EXPECT_EQ(SiegeSupply::ChoiceFor(8, 0), Choice::Keep);
  EXPECT_EQ(SiegeSupply::ChoiceFor(0, 0), Choice::Keep);
  EXPECT_EQ(SiegeSupply::ChoiceFor(8, 8), Choice::Defend);
  EXPECT_EQ(SiegeSupply::ChoiceFor(2, 8), Choice::Remove);
}

// The reach is 3 times 2 = 6, so the offset (0.5, -1) moves the centre by 3 in x and -6 in z: 10
// becomes 13 and -4 becomes -10. The height of 2 stays.
TEST(SiegeRules, ASpawnPointLiesInTheScaledSphereAtItsCentresHeight) {
  const Vector3 point = SiegeManager::PointInSpawnSphere({10, 2, -4}, 3, 2, {0.5f, -1});
  EXPECT_EQ(point, Vector3(13, 2, -10));
}

// ---- Authored content

class SiegeContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterAllTypesOnce(); }
};

// Reads the authored objects directly, with no scene or round. The operator's weapon names are
// gathered first, and each name in the wave table must be among them.
TEST_F(SiegeContent, EveryWaveHasOperatorsAndNamesWeaponsTheOperatorCarries) {
  World world("content");
  World::Scope scope(world);
  platform::GameObject* modes = platform::Content::Instantiate("Modes/GameMode");
  platform::GameObject* op = platform::Content::Instantiate("Ai/SiegeOperator");
  ASSERT_TRUE(modes && op);
  const SiegeWavesData& table = modes->GetComponent<SiegeManager>()->WaveData;
  ASSERT_FALSE(table.waves.empty());
  std::set<std::string> rows;
  for (const AiWeapon& row : op->GetComponent<AiWeapons>()->Weapons) rows.insert(row.WeaponName);
  for (std::size_t i = 0; i < table.waves.size(); ++i) {
    EXPECT_GT(table.waves[i].OperatorsCount, 0) << "wave " << i + 1;
    EXPECT_FALSE(table.waves[i].Weapons.empty()) << "wave " << i + 1;
    for (const std::string& name : table.waves[i].Weapons) EXPECT_TRUE(rows.count(name)) << name;
  }
  // This is the wait that later titles show as "WAVE 2 STARTING IN 30S".
  EXPECT_EQ(modes->GetComponent<SiegeManager>()->WaveStartTimer, 30);
}

// A client tells crates apart by their ids, so every level's crates need distinct ids other than 0.
TEST_F(SiegeContent, TheCratesOfEveryLevelHaveDistinctIdsOtherThanZero) {
  // Counts the levels that were really checked, so that the test cannot pass by finding none.
  int levels = 0;
  for (const std::string& scene : platform::Content::BuildList()) {
    const auto json = platform::Content::ReadJson("scenes/" + scene + ".json");
    // A plain text search in the scene's data passes over levels without crates before the cost of
    // loading them.
    if (!json || json->dump().find("World/SupplyCrate") == std::string::npos) continue;
    ++levels;
    World world(scene);
    World::Scope scope(world);
    // In Building mode the crates keep still, so all of them can be read.
    GamemodeManager::CurrentGamemode = Gamemode::Building;
    platform::Content::InstallSceneLoader();
    world.LoadScene(scene);
    world.StepFrames(1);
    std::set<std::int32_t> ids;
    const auto crates = world.FindObjectsOfType<SiegeSupply>();
    for (const SiegeSupply* crate : crates) {
      // Worked out from the position here, because in Building mode Awake returns before it sets
      // the crate's own id.
      const std::int32_t id = SiegeSupply::IdAt(crate->transform().Position());
      EXPECT_NE(id, 0) << scene;
      // The insertion fails when the id is already in the set, which means two crates share it.
      EXPECT_TRUE(ids.insert(id).second) << scene << " has two crates of id " << id;
    }
    // The scene's text named a crate, so one must also exist once it is loaded.
    EXPECT_GE(crates.size(), 1u) << scene;
  }
  EXPECT_GE(levels, 1);
}

// ---- The round with a single-player host on SiegeTest

class SiegeHostTest : public ::testing::Test {
 protected:
  // Two such frames take 0.1 s, little enough for a fresh countdown of 15 s still to read 15 after
  // Load.
  static constexpr float kFrame = 0.05f;

  static void SetUpTestSuite() {
    RegisterAllTypesOnce();
    platform::Content::InstallSceneLoader();
  }
  void SetUp() override {
    platform::Log::SetEcho(false);
    GamemodeManager::CurrentGamemode = Gamemode::Siege;
  }
  void TearDown() override { platform::Log::SetEcho(true); }

  // Loads the level as a single-player match; in Siege the local player's report begins the siege.
  void Load(Gamemode mode = Gamemode::Siege) {
    // Comes before the scene, since the crates decide in Awake by the mode whether to choose and
    // which of them to remove.
    GamemodeManager::CurrentGamemode = mode;
    ASSERT_TRUE(StartSinglePlayerSession(world_));
    world_.LoadScene("SiegeTest");
    Frames(2);
  }
  void Frames(int count) { world_.StepFrames(count, kFrame); }
  // Long stretches in coarser frames; physics still steps 0.02 s at a time.
  void Seconds(float seconds) { world_.StepSeconds(seconds, 0.1f); }
  SiegeManager& Siege() { return *SiegeManager::instance.Get(); }
  // Counts the AIs alive in the world, which the tests use apart from the siege's own list of
  // operators.
  std::size_t Soldiers() { return AiBase::AllAis->size(); }
  std::string Title() { return UiButtons::instance->SiegeText->text; }
  // Skips the countdown: the wave begins in the next frame.
  void StartNow(std::vector<SiegeWave> waves) {
    // Replaces the whole table, so a later wave number also gets the last of the entries given
    // here.
    Siege().WaveData.waves = std::move(waves);
    Siege().StartingTimer = 0;
  }
  void RemoveOperators() {
    for (const auto& op : Siege().Operators) {
      // An operator that is already gone leaves a null entry in the list.
      if (op) world_.Destroy(*op);
    }
  }
  // Puts a list with this one setting in place of the lobby's settings. The test that needs it
  // calls it before Load, so that the siege finds the choice from the start.
  static void SetDifficulty(std::int32_t choice) {
    LobbySetting row;
    row.SettingName = "difficulty";
    row.Choice = choice;
    LobbySettings::settinsGlobal = std::make_shared<LobbySettings::SettingList>(LobbySettings::SettingList{row});
  }

  // The order of these members matters: the scope is destroyed before the world it makes current.
  World world_{"host"};
  World::Scope scope_{world_};
  platform::LogCapture log_;
};

TEST_F(SiegeHostTest, TheSiegeBeginsWithTheFirstCountdownAndNoMoney) {
  Load();
  ASSERT_TRUE(Siege().GameStarted);
  EXPECT_EQ(Title(), "GET READY! GAME STARTING IN 15S");
  EXPECT_EQ(UiButtons::instance->CurrencyText->text, "$0");
  EXPECT_EQ(Siege().currency, 0);
  // A second report changes nothing.
  Siege().StartingTimer = 3;
  // Without the guard in Begin this call would set the countdown back from 3 to its full length.
  Siege().Begin();
  EXPECT_EQ(Siege().StartingTimer, 3);
}

// Ties the host's choice together: one crate survives, MainSupplies points to it at full health,
// and NetworkSupply carries its id to the clients.
TEST_F(SiegeHostTest, TheHostKeepsOneCrateAndRemembersBothPlacesAndTheRoamPoints) {
  Load();
  const auto crates = world_.FindObjectsOfType<SiegeSupply>();
  ASSERT_EQ(crates.size(), 1u);
  SiegeSupply& crate = *crates.front();
  EXPECT_EQ(SiegeSupply::MainSupplies.Get().Get(), &crate);
  EXPECT_EQ(crate.Health, 600);
  EXPECT_EQ(Siege().NetworkSupply.Value(), crate.id);
  // The first two places are the crates' and the last two the roam points'. The removed crate's
  // place is still there because the list is made before the crates are destroyed.
  EXPECT_EQ(SiegeManager::PossibleSupplyPoints.Get(),
            (std::vector<Vector3>{{-4, 0.4f, 4}, {4, 0.4f, 4}, {-6, 0, -6}, {6, 0, -6}}));
  // The player stands at a spawn point of the defended crate.
  const Vector3 feet = PlayerController::instance->transform().Position();
  // The expected spot is 2.5 in front of the crate, and 0.3 of leeway covers small movement while
  // the two frames run.
  EXPECT_LT(std::abs(feet.z - (crate.transform().Position().z - 2.5f)), 0.3f);
}

TEST_F(SiegeHostTest, AnOperatorThatSeesTheCrateSharesItAndShootsItUntilItIsBroken) {
  Load();
  SiegeSupply& crate = *SiegeSupply::MainSupplies.Get();
  // The player stays out of the fight, far behind the south wall.
  PlayerController::instance->MoveTo({0, 1, -40});
  // Four units in front of the crate, and lowered by 0.4 because the crate's position is that far
  // above the floor.
  const Vector3 near = crate.transform().Position() + Vector3(0, -0.4f, -4);
  platform::GameObject* op = platform::Content::Instantiate("Ai/SiegeOperator", near, platform::Identity());
  // The wave spawner is not used here, so the test itself has to bring the operator onto the
  // network.
  op->GetComponent<platform::NetworkObject>()->Spawn();
  op->GetComponent<AiWeapons>()->SwitchWeapon_ClientRpc("Pistol");
  Frames(2);
  EXPECT_TRUE(SiegeManager::SuppliesFound());
  EXPECT_TRUE(log_.Has("Supplies found!"));
  Seconds(3);
  EXPECT_EQ(op->GetComponent<SiegeOperatorAi>()->DebugText, "Attacking Supplies");
  EXPECT_LT(crate.Health, 600);
  // Written straight to the field, so no damage event runs and the siege is not lost. An operator
  // that went on shooting would take the value below 0 within the two seconds.
  crate.Health = 0;
  Seconds(2);
  EXPECT_EQ(crate.Health, 0) << "a broken crate is left alone";
}

// SetSupplyPoints adds the roam points to the crates' places, so both sources have to be empty
// before the list is. The search then gets the origin instead of picking from nothing.
TEST_F(SiegeHostTest, WithoutCratesOrRoamPointsTheSearchGoesToTheOrigin) {
  Load();
  for (platform::GameObject* roam : world_.FindGameObjectsWithTag("AiRoamPoint")) world_.Destroy(*roam);
  // Gives the removals a frame to take effect before the roam points are looked up again.
  Frames(1);
  SiegeManager::SetSupplyPoints({});
  EXPECT_TRUE(SiegeManager::PossibleSupplyPoints->empty());
  EXPECT_EQ(Siege().GetRandomSupplyPoint(), Vector3(0));
}

// The crate that runs the set-up destroys itself and returns before the choice. That leaves the
// east crate standing, with no defended crate and no siege.
TEST_F(SiegeHostTest, OutsideSiegeTheFirstCrateRemovesItselfAndTheOtherStays) {
  Load(Gamemode::Demolition);
  const auto crates = world_.FindObjectsOfType<SiegeSupply>();
  ASSERT_EQ(crates.size(), 1u);
  EXPECT_EQ(crates.front()->gameObject().Name(), "SupplyCrateEast");
  EXPECT_FALSE(SiegeSupply::MainSupplies.Get());
  EXPECT_FALSE(SiegeManager::instance->GameStarted);
}

// A wave of two shows the spacing: the first operator is there after a single frame and the second
// is not. The countdown's title is empty by then.
TEST_F(SiegeHostTest, TheFirstOperatorComesInTheWavesFirstFrameWithItsWeapon) {
  Load();
  StartNow({{2, {"SMG"}}});
  Frames(1);
  EXPECT_TRUE(Siege().WaveStarted);
  EXPECT_EQ(Title(), "");
  ASSERT_EQ(Siege().Operators.size(), 1u);
  const AiWeapons& weapons = *Siege().Operators[0]->GetComponent<AiWeapons>();
  ASSERT_NE(weapons.Selected(), nullptr);
  EXPECT_EQ(weapons.Selected()->WeaponName, "SMG");
  // It stands in one of the two spheres.
  const Vector3 at = Siege().Operators[0]->transform().Position();
  // Heights are flattened to 0, so the distance to the two centres is measured on the ground
  // alone.
  const float north = glm::distance(Vector3(at.x, 0, at.z), Vector3(0, 0, 30));
  const float west = glm::distance(Vector3(at.x, 0, at.z), Vector3(-30, 0, 0));
  // The nearer of the two centres has to be within 3.2, because either sphere may have been
  // picked.
  EXPECT_LT(std::min(north, west), 3.2f);
  EXPECT_TRUE(Siege().Operators[0]->GetComponent<platform::NetworkObject>()->IsSpawned());
}

// Difficulty 3 multiplies by 4, so six operators become 24. The spawner stops at 20 alive;
// removing four lets the last four in, which makes 20 again. After those are removed as well
// nobody follows, which proves that exactly 24 were due.
TEST_F(SiegeHostTest, AtDifficulty3SixOperatorsBecome24AndAt20TheSpawnerWaits) {
  SetDifficulty(3);
  Load();
  StartNow({{6, {"Pistol"}}});
  // Long enough for far more than 20 to arrive if nothing held the spawner back.
  Seconds(90);
  EXPECT_EQ(Siege().Operators.size(), 20u);
  EXPECT_EQ(Soldiers(), 20u);
  for (int i = 0; i < 4; ++i) world_.Destroy(*Siege().Operators[static_cast<std::size_t>(i)]);
  Seconds(30);
  EXPECT_EQ(Soldiers(), 20u) << "each one gone makes room for one more";
  // The setting was supplied, so the fallback for a missing one must not have been used.
  EXPECT_EQ(log_.Count("setting not working"), 0);
  RemoveOperators();
  Seconds(20);
  EXPECT_EQ(Soldiers(), 0u) << "all 24 came";
}

// A wave ends when no operator is left of those that have come, even if others are still due. Here
// one of three has arrived; removing it pays 10, revives the player and starts the next countdown,
// and the other two come in while it runs.
TEST_F(SiegeHostTest, RemovingEveryOperatorSoFarEndsTheWavePaysRevivesAndTheRestStillCome) {
  Load();
  StartNow({{3, {"Pistol"}}, {1, {"Pistol"}}});
  // Killed before the wave ends, so that the revival can be seen.
  PlayerController::instance->OnDeath(false);
  Frames(1);
  ASSERT_EQ(Soldiers(), 1u);
  ASSERT_FALSE(PlayerController::instance->Alive);
  RemoveOperators();
  Frames(2);
  EXPECT_FALSE(Siege().WaveStarted);
  EXPECT_EQ(Siege().wave, 1);
  EXPECT_EQ(Siege().currency, 10);
  EXPECT_EQ(UiButtons::instance->CurrencyText->text, "$10");
  EXPECT_TRUE(PlayerController::instance->Alive);
  EXPECT_EQ(Title(), "GET READY! WAVE 2 STARTING IN 30S");
  // Ten of the 30 seconds, so the second wave cannot have begun and the two soldiers must belong
  // to the first.
  Seconds(10);
  EXPECT_EQ(Soldiers(), 2u) << "the rest of the first wave arrive during the countdown";
  EXPECT_FALSE(Siege().WaveStarted);
}

// A hit of 150 leaves 450 of 600, a bar of 0.75. Two waves pay 10 and 20, together 30, and the
// crate ends at full health.
TEST_F(SiegeHostTest, WaveEndsPay10Then20AndRestoreTheCrate) {
  Load();
  SiegeSupply& crate = *SiegeSupply::MainSupplies.Get();
  crate.GetComponent<Damagable>()->Damage(DamageData({}, 0, 150, {}, {}, std::string(), DamageData::DamageType::Default));
  EXPECT_EQ(crate.Health, 450);
  EXPECT_FLOAT_EQ(crate.HealthBar->fillAmount, 0.75f);
  for (int wave = 0; wave < 2; ++wave) {
    // Also cuts short the 30 second wait that the first pass leaves behind.
    StartNow({{1, {"Pistol"}}});
    Frames(1);
    RemoveOperators();
    Frames(2);
  }
  EXPECT_EQ(Siege().currency, 30);
  EXPECT_EQ(crate.Health, 600);
  EXPECT_FLOAT_EQ(crate.HealthBar->fillAmount, 1);
  // The count starts at 1, so with two waves over it gives 3.
  EXPECT_EQ(Siege().GetWaveCount(), 3);
}

// Follows a real blow from the weapon to the crate, where the other tests call the Damagable
// directly.
TEST_F(SiegeHostTest, AHammerBlowLowersTheCratesBar) {
  Load();
  SiegeSupply& crate = *SiegeSupply::MainSupplies.Get();
  const Vector3 centre = crate.transform().Position();
  PlayerController::instance->MoveTo({centre.x, 1.05f, centre.z - 1.3f});
  PlayerInventory& inventory = *PlayerInventory::instance.Get();
  // SelectWeapon takes a position in the inventory, so the hammer's is looked up by name.
  for (std::size_t i = 0; i < inventory.items.size(); ++i) {
    if (inventory.items[i]->WeaponData->name == "SledgeHammer") inventory.SelectWeapon(static_cast<std::int32_t>(i), false);
  }
  Frames(2);
  // The camera is turned to the crate right before the blow, so that no frame can turn it away in
  // between.
  platform::Camera::Main()->transform().LookAt(centre);
  WeaponController::instance->OnHit();
  EXPECT_LT(crate.Health, 600);
  EXPECT_LT(crate.HealthBar->fillAmount, 1);
}

// The first hit takes the health to exactly 0, which already counts as a loss. The second takes it
// to -10: damage still lands, but the end of the game has been recorded and no new loss is
// reported.
TEST_F(SiegeHostTest, BreakingTheCrateLosesOnceAndTheWavesGoOn) {
  Load();
  SiegeSupply& crate = *SiegeSupply::MainSupplies.Get();
  const auto hit = [&](float force) {
    crate.GetComponent<Damagable>()->Damage(DamageData({}, 0, force, {}, {}, std::string(), DamageData::DamageType::Default));
  };
  hit(600);
  UiButtons& hud = *UiButtons::instance.Get();
  EXPECT_TRUE(hud.SiegeLossScreen->ActiveSelf());
  EXPECT_EQ(hud.SiegeLossReason->text, "Supplies were destroyed!");
  EXPECT_EQ(hud.SiegeLossWave->text, "Wave: 1");
  // Emptied as a marker: a second loss would write the wave here again.
  hud.SiegeLossWave->text.clear();
  hit(10);
  EXPECT_EQ(crate.Health, -10);
  EXPECT_EQ(hud.SiegeLossWave->text, "") << "no second loss";
  // A lost siege does not stop the spawner, so a new wave still brings its operator.
  StartNow({{1, {"Pistol"}}});
  Frames(1);
  EXPECT_EQ(Soldiers(), 1u);
}

// With the single host alive, one survivor is logged. Once the avatars are marked dead the same
// check finds nobody and reports the loss.
TEST_F(SiegeHostTest, SurvivorsAreNamedAndWithNoneTheSiegeIsLost) {
  Load();
  Siege().CheckAlivePlayers();
  EXPECT_EQ(log_.Count(" is alive"), 1);
  for (const auto& avatar : NetworkPlayer::players.Get()) avatar->Alive = false;
  Siege().CheckAlivePlayers();
  EXPECT_EQ(UiButtons::instance->SiegeLossReason->text, "All players died!");
}

// From 50 a medkit gives 85 and uses up the only one. The first OnHeal, with none in hand, must
// leave the health alone.
TEST_F(SiegeHostTest, AMedkitHeals35AndWithoutOneNothingHappens) {
  Load();
  PlayerController& player = *PlayerController::instance.Get();
  player.Health = 50;
  Siege().OnHeal();
  EXPECT_EQ(player.Health, 50);
  Siege().AddMedkits(1);
  EXPECT_EQ(UiButtons::instance->HealButton->GetComponentInChildren<platform::Text>()->text, "x1");
  Siege().OnHeal();
  EXPECT_EQ(player.Health, 85);
  EXPECT_EQ(Siege().MedKits, 0);
  EXPECT_EQ(UiButtons::instance->HealButton->GetComponentInChildren<platform::Text>()->text, "x0");
  ASSERT_FALSE(Siege().CanAfford(1));
  Siege().currency = 40;
  // A price equal to the purse can be paid; taking 15 from the 40 then shows "$25".
  EXPECT_TRUE(Siege().CanAfford(40));
  Siege().RemoveCurrency(15);
  EXPECT_EQ(UiButtons::instance->CurrencyText->text, "$25");
}

// The save mixes two spawn blocks with an ordinary block and two ids outside the block table. Just
// the two spawn blocks may reach the list, in the order of the save, and the bad ids must not be
// used as indices.
TEST_F(SiegeHostTest, ACustomMapsSpawnBlocksFeedTheSpawnListAndOthersAreSkipped) {
  Load();
  world_.CreateGameObject("BuildMenu").AddComponent<BuildMenu>();
  const BuildItemsData& blocks = BuildMenu::instance->blocks;
  // Saved blocks name their kind by its index in the table, so the index is found by name here and
  // stays -1 if the block is missing.
  std::int32_t spawnRow = -1;
  for (std::size_t i = 0; i < blocks.Items.size(); ++i) {
    if (blocks.Items[i].Name == "Siege op. spawnpoint") spawnRow = static_cast<std::int32_t>(i);
  }
  ASSERT_GE(spawnRow, 0);
  auto save = std::make_shared<MapSaveFile>();
  const auto block = [](std::int32_t id, Vector3 at) {
    MapBlockSave record;
    record.id = id;
    record.position = Vector3D(at);
    return record;
  };
  // The table's size is the first index past its end.
  const std::int32_t past = static_cast<std::int32_t>(blocks.Items.size());
  save->blockSaves = {block(spawnRow, {12, 0, 0}), block(-1, {1, 0, 1}), block(past, {2, 0, 2}),
                      block(0, {3, 0, 3}), block(spawnRow, {-12, 0, 0})};
  MapCreator::CurrentSaveFile = save;
  MapSelectionScreen::PlayingOnCustomMap = true;
  // Begin does nothing while this is set, and Load has already begun the siege once without the
  // custom map.
  Siege().GameStarted = false;
  Siege().Begin();
  EXPECT_EQ(Siege().CustmOperatorSpawnpoints, (std::vector<Vector3>{{12, 0, 0}, {-12, 0, 0}}));
  StartNow({{1, {"Pistol"}}});
  Frames(1);
  ASSERT_EQ(Siege().Operators.size(), 1u);
  // Either of the two points at x = 12 and x = -12 may be picked, so the sign is dropped.
  EXPECT_NEAR(std::abs(Siege().Operators[0]->transform().Position().x), 12, 0.5f);
}

// Takes three kinds of broken content in turn. An empty table logs an error and the wave ends by
// itself; a wave without weapon names still brings its operator, unarmed and with a warning;
// without a spawn place nobody comes.
TEST_F(SiegeHostTest, BrokenContentLogsAndSpawnsNothingOrNoWeapon) {
  Load();
  StartNow({});
  Frames(2);
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, "wave table is empty"), 1);
  EXPECT_EQ(Soldiers(), 0u);
  EXPECT_EQ(Siege().wave, 1) << "the empty wave ended";

  StartNow({{1, {}}});
  Frames(1);
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "names no weapon"), 1);
  ASSERT_EQ(Soldiers(), 1u);
  EXPECT_EQ(AiBase::AllAis->front()->GetComponent<AiWeapons>()->Selected(), nullptr);
  // Ends the unarmed operator's wave, so that the next StartNow begins a new one with no soldiers
  // left over.
  RemoveOperators();
  Frames(2);

  // Removes the authored spawn areas. No custom map is in play here, so no other spawn place
  // remains.
  for (platform::GameObject* area : world_.FindGameObjectsWithTag("OperatorSpawnpoint")) world_.Destroy(*area);
  StartNow({{2, {"Pistol"}}});
  Frames(2);
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, "no operator spawn place"), 1);
  EXPECT_EQ(Soldiers(), 0u);
}

}  // namespace
