// A Deathmatch bot on the test scene, on the host: what it does about what it sees, where it roams,
// and how it takes hits, dies, leaves its body and credits its killer.
#include <gtest/gtest.h>

#include "combat/player_inventory.h"
#include "modes/deathmatch_test_world.h"

namespace {

using platform::Vector3;
using Gamemode = GamemodeManager::Gamemode;

// A line along +X at z = 2, clear of the scene's cover from x = -8 to x = 8.
constexpr Vector3 kBotFeet{-8, 0, 2};

// Gives each test a fresh started scene with the local player out of the way, so a bot sees just
// the targets the test places. The log capture lets a test count warnings.
class PvPBotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scene_.Started());
    // The local player, dead since the start, waits far out of sight.
    scene_.Player().transform().SetPosition({22, 1, 22});
    scene_.Frames(1);
  }
  platform::NavAgent& Agent(PvPBotAi& bot) { return *bot.GetComponent<platform::NavAgent>(); }

  DeathmatchWorld scene_{{}};
  platform::LogCapture log_;
};

// One distance to a target, with the DebugText expected after a frame and whether the destination
// moves to the target.
struct RangeCase {
  float distance;
  const char* label;
  bool towardTarget;
};

// The three distances cover the three outcomes of Engage. Standing still at 3 needs a range of at
// least 9, and holding fire at 14 needs one below 14.
TEST_F(PvPBotTest, InsideItsRangeItStandsOrClosesInAndFiresBeyondItKeepsItsWay) {
  const RangeCase cases[] = {{3, "Not moving", false}, {8, "Going towards target", true}, {14, "", false}};
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.distance);
    PvPBotAi& bot = scene_.Bot(kBotFeet);
    // A destination off the line to the target, so the test can tell an untouched destination from
    // one that Engage has set.
    const Vector3 away = kBotFeet + Vector3(0, 0, -4);
    Agent(bot).SetDestination(away);
    AiTarget& target = scene_.Target(kBotFeet + Vector3(c.distance, 0, 0), false);
    scene_.Frames(1);
    EXPECT_EQ(bot.target.Get(), &target);
    // The bot is new in each case, so an empty label shows that Engage returned before choosing a
    // behaviour.
    EXPECT_EQ(bot.DebugText, c.label);
    const Vector3 destination = Agent(bot).Destination();
    if (c.towardTarget) {
      EXPECT_LT(platform::Distance(destination, target.transform().Position()), 1.0f);
    } else if (c.distance > 12) {
      EXPECT_LT(platform::Distance(destination, away), 0.2f) << "it keeps where it was going";
    } else {
      EXPECT_LT(platform::Distance(destination, bot.transform().Position()), 0.2f);
    }
    // The interval serves as the trace of a shot: it is above zero after one frame only if the
    // weapon was fired.
    EXPECT_EQ(bot.GetComponent<AiWeapons>()->WeaponInterval > 0, c.distance <= 12) << "it fired at once";
    // Both objects go, and a frame passes, before the next case; a leftover target or bot could be
    // seen by the next bot.
    scene_.World().Destroy(bot.gameObject());
    scene_.World().Destroy(target.gameObject());
    scene_.Frames(1);
  }
}

// Bots are targets to each other. At 6 apart both are within range, so each must have lost Health
// after two seconds.
TEST_F(PvPBotTest, TwoBotsShootEachOther) {
  PvPBotAi& left = scene_.Bot(kBotFeet);
  PvPBotAi& right = scene_.Bot(kBotFeet + Vector3(6, 0, 0));
  scene_.Seconds(2);
  EXPECT_LT(left.Health, 100);
  EXPECT_LT(right.Health, 100);
}

// Follows one bot through engaging, going to the last seen place and roaming. The player first
// dies and is then destroyed, and both must lead to the same search.
TEST_F(PvPBotTest, ADeadPlayerOrNoneSendsItToWhereItLastSawOne) {
  PvPBotAi& bot = scene_.Bot(kBotFeet);
  AiTarget& player = scene_.Target(kBotFeet + Vector3(8, 0, 0), true);
  scene_.Frames(1);
  ASSERT_EQ(bot.DebugText, "Going towards target");
  const Vector3 seen = player.transform().Position();
  player.GetComponent<NetworkPlayer>()->Alive = false;
  scene_.Frames(1);
  EXPECT_EQ(bot.DebugText, "Going to last seen pos");
  // The player stood 8 away, more than kArrived, so the remembered place becomes the destination.
  EXPECT_LT(platform::Distance(Agent(bot).Destination(), seen), 1.0f);
  scene_.World().Destroy(player.gameObject());
  scene_.Frames(1);
  EXPECT_EQ(bot.DebugText, "Going to last seen pos");
  // Time enough to come within 3 of the place, which clears LastSeenPos and starts the roaming.
  scene_.Seconds(4);
  EXPECT_EQ(bot.DebugText, "Roaming");
  EXPECT_TRUE(PvPBotAi::IsZero(bot.LastSeenPos));
}

// Compares with a small tolerance, since a picked point is a copy of an object's position.
bool AtOneOf(Vector3 point, const std::vector<platform::GameObject*>& objects) {
  for (platform::GameObject* object : objects) {
    if (platform::Distance(point, object->transform().Position()) < 1e-3f) return true;
  }
  return false;
}

// Removes the roam points and then the spawn points, checking after each step where PickRoamPoint
// turns next.
TEST_F(PvPBotTest, ItRoamsToRoamPointsThenToSpawnPointsAndWithNeitherStaysAndWarnsOnce) {
  platform::World& world = scene_.World();
  const auto roam = world.FindGameObjectsWithTag("AiRoamPoint");
  const auto spawns = world.FindGameObjectsWithTag("Spawnpoint");
  // Without points of both kinds in the scene the later steps would prove nothing.
  ASSERT_EQ(roam.size(), 3u);
  ASSERT_EQ(spawns.size(), 4u);
  PvPBotAi& bot = scene_.Bot(kBotFeet);
  scene_.Frames(1);
  EXPECT_EQ(bot.DebugText, "Roaming");
  EXPECT_TRUE(AtOneOf(bot.RandomPoint, roam));
  for (platform::GameObject* point : roam) world.Destroy(*point);
  // Clearing the point forces a new pick in the next frame; otherwise the bot would first walk to
  // the old one.
  bot.RandomPoint = Vector3(0);
  scene_.Frames(1);
  EXPECT_TRUE(AtOneOf(bot.RandomPoint, spawns));
  for (platform::GameObject* point : spawns) world.Destroy(*point);
  bot.RandomPoint = Vector3(0);
  // Each of the 30 frames finds no point and tries again, yet a single warning may appear.
  scene_.Frames(30);
  EXPECT_TRUE(PvPBotAi::IsZero(bot.RandomPoint));
  EXPECT_LT(platform::Distance(Agent(bot).Destination(), bot.transform().Position()), 0.5f);
  EXPECT_EQ(log_.Count(platform::LogLevel::Warning, "no roam point"), 1);
}

TEST_F(PvPBotTest, WithoutWeaponsItWalksOnAndNeverFires) {
  PvPBotAi& bot = scene_.Bot(kBotFeet);
  AiWeapons& weapons = *bot.GetComponent<AiWeapons>();
  weapons.Weapons.clear();
  // Awake has already selected a weapon, so emptying the list is not enough; the selection must go
  // too for the range to read 0.
  weapons.SelectedWeapon.reset();
  const Vector3 away = kBotFeet + Vector3(0, 0, -4);
  Agent(bot).SetDestination(away);
  // Even a target only 2 away lies beyond a range of 0, so the bot keeps its destination and does
  // not fire.
  scene_.Target(kBotFeet + Vector3(2, 0, 0), false);
  scene_.Frames(10);
  EXPECT_LT(platform::Distance(Agent(bot).Destination(), away), 0.2f);
  EXPECT_EQ(weapons.WeaponInterval, 0);
}

// Health goes from 100 to 82.5 by a head hit of 10 times 1.75, then to 80, then to exactly 0.
TEST_F(PvPBotTest, HeadHitsCountMoreExactlyZeroKillsAndLaterHitsAreIgnored) {
  PvPBotAi& bot = scene_.Bot(kBotFeet);
  DeathmatchWorld::Hit(bot, 10, nullptr, "Head");
  EXPECT_FLOAT_EQ(bot.Health, 82.5f);
  DeathmatchWorld::Hit(bot, 2.5f);
  EXPECT_FLOAT_EQ(bot.Health, 80);
  DeathmatchWorld::Hit(bot, 80);
  EXPECT_TRUE(bot.died);
  DeathmatchWorld::Hit(bot, 50);
  // Still 0 and not -50: the hit after the death was ignored. The bot can be read here because it
  // leaves the world only with the next frame.
  EXPECT_FLOAT_EQ(bot.Health, 0);
  scene_.Frames(1);
  EXPECT_TRUE(scene_.Bots().empty());
  EXPECT_EQ(scene_.Bodies(), 1);
}

// A negative body time makes the death skip LeaveBody. The hit of 200 exceeds the full Health of
// 100, so one is enough.
TEST(PvPBotBody, NoBodyWhenBodiesAreSwitchedOff) {
  DeathmatchWorld scene({}, Gamemode::Deathmatch, -1);
  DeathmatchWorld::Hit(scene.Bot(kBotFeet), 200);
  scene.Frames(1);
  EXPECT_TRUE(scene.Bots().empty());
  EXPECT_EQ(scene.Bodies(), 0);
}

// A mode and whether the hit names the player as its source, with the kills and the reward
// expected from it.
struct CreditCase {
  Gamemode mode;
  bool byPlayer;
  int kills;
  bool rewarded;
};

TEST(PvPBotCredit, TheKillerGetsTheKillInEveryModeAndTheRewardInDeathmatch) {
  const CreditCase cases[] = {{Gamemode::Deathmatch, true, 1, true},
                              {Gamemode::Demolition, true, 1, false},
                              {Gamemode::Deathmatch, false, 0, false}};
  for (const CreditCase& c : cases) {
    // The tens show the mode's number and the units whether a player did it, so a failure names
    // its case.
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.byPlayer);
    DeathmatchWorld scene({}, c.mode);
    PlayerInventory& inventory = *PlayerInventory::instance.Get();
    // The player needs a weapon in hand for the reward to show. In Deathmatch the respawn supplies
    // one; otherwise an item is given and selected as the last in the list, at size - 1.
    if (c.mode == Gamemode::Deathmatch) {
      scene.Hud().OnRespawnButtonClicked();
    } else {
      inventory.GiveItem("M1911");
      inventory.SelectWeapon(static_cast<std::int32_t>(inventory.items.size()) - 1, false);
    }
    ASSERT_NE(inventory.WeaponInHands, nullptr);
    // Taken before the kill, so that a reward shows as a rise in reserve ammunition.
    const int reserve = inventory.WeaponInHands->ReserveAmmo;
    NetworkPlayer* avatar = NetworkPlayer::ClientPlayer.Get().Get();
    // A single-player session approves nobody, so the local player's record is put in by hand.
    Networking::instance.Get()->PlayersN.Add(PlayerData("host", avatar->OwnerClientId()));
    DeathmatchWorld::Hit(scene.Bot(kBotFeet), 200, c.byPlayer ? avatar : nullptr);
    scene.Frames(2);
    EXPECT_EQ(avatar->GetData().kills, c.kills);
    EXPECT_EQ(inventory.WeaponInHands->ReserveAmmo > reserve, c.rewarded);
  }
}

}  // namespace
