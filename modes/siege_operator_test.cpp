// The siege operator from its template on a headless host: health by difficulty, hits and the
// helmet, death with its body and the killer's credit, the fight, and one breacher at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "combat/damagable.h"
#include "combat/destroy_timer.h"
#include "core/human_ragdoll.h"
#include "core/settings_manager.h"
#include "modes/ai_test_world.h"
#include "modes/ai_wall.h"
#include "modes/dead_operator.h"
#include "modes/lobby_settings.h"
#include "modes/siege_manager.h"
#include "modes/siege_operator_ai.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"

namespace {

using platform::Vector3;

// Each test gets a fresh fixture and world, but the lobby settings are static and would carry
// over, so TearDown clears them.
class SiegeOperatorTest : public ::testing::Test {
 protected:
  void TearDown() override { LobbySettings::settinsGlobal = nullptr; }

  // Replaces the whole settings list with this one option. Call it before Operator, because health
  // is scaled in Awake and a later change has no effect.
  static void SetDifficulty(int choice) {
    LobbySetting difficulty;
    difficulty.SettingName = "difficulty";
    difficulty.Choice = choice;
    LobbySettings::settinsGlobal = std::make_shared<LobbySettings::SettingList>(LobbySettings::SettingList{difficulty});
  }
  // Goes through the template and a network spawn, so death takes the despawn path rather than a
  // plain destroy. The template must exist, as the result is not checked.
  SiegeOperatorAi& Operator(Vector3 feet) {
    platform::GameObject* made = platform::Content::Instantiate("Ai/SiegeOperator", feet, platform::Identity());
    made->GetComponent<platform::NetworkObject>()->Spawn();
    return *made->GetComponent<SiegeOperatorAi>();
  }
  // Sends the hit through Damagable instead of calling the operator, so the subscription made in
  // Awake is exercised too. The tag "Head" selects the head rules.
  static void Hit(SiegeOperatorAi& op, float force, const char* tag = "") {
    op.GetComponent<Damagable>()->Damage(
        DamageData(platform::RaycastHit(), 0, force, nullptr, nullptr, std::string(tag), DamageData::DamageType::Default));
  }
  int Bodies() { return static_cast<int>(scene.World().FindObjectsOfType<DeadOperator>().size()); }

  AiTestWorld scene;
  platform::LogCapture log;
};

TEST_F(SiegeOperatorTest, HealthFollowsTheDifficultyAndAMissingOptionIsLogged) {
  SetDifficulty(3);
  SiegeOperatorAi& hardy = Operator({0, 0, 0});
  EXPECT_FLOAT_EQ(hardy.health, 150);
  // Seven hits of 20 take 140 of the 150 and leave 10, so the operator must still be alive here.
  for (int hit = 1; hit <= 7; ++hit) Hit(hardy, 20);
  EXPECT_FALSE(hardy.died);
  Hit(hardy, 20);
  EXPECT_TRUE(hardy.died) << "the eighth hit of 20 kills";
  LobbySettings::settinsGlobal = nullptr;
  // Emptied so that the message checked below can only come from the second operator.
  log.Clear();
  SiegeOperatorAi& plain = Operator({3, 0, 0});
  EXPECT_FLOAT_EQ(plain.health, 100);
  EXPECT_TRUE(log.Has("setting not working"));
}

TEST_F(SiegeOperatorTest, TheFirstHeadHitKnocksTheHelmetOffAndLaterOnesCountMore) {
  SiegeOperatorAi& op = Operator({0, 0, 0});
  platform::GameObject* helmet = op.Helmet.Get();
  ASSERT_NE(helmet, nullptr);
  Hit(op, 10, "Head");
  EXPECT_FLOAT_EQ(op.health, 90);
  scene.Frames(1);
  EXPECT_TRUE(op.helmetDeattached);
  EXPECT_FALSE(op.Helmet);
  EXPECT_EQ(helmet->transform().Parent(), nullptr);
  EXPECT_FALSE(helmet->GetComponent<platform::Rigidbody>()->isKinematic);
  EXPECT_TRUE(helmet->GetComponent<platform::Collider>()->Enabled());
  ASSERT_NE(helmet->GetComponent<DestroyTimer>(), nullptr);
  EXPECT_FLOAT_EQ(helmet->GetComponent<DestroyTimer>()->seconds, 10);
  Hit(op, 10, "Head");
  // The helmet is gone, so 10 is multiplied by 1.75. The body hit that follows costs the plain 10
  // again.
  EXPECT_FLOAT_EQ(op.health, 90 - 17.5f);
  Hit(op, 10);
  EXPECT_FLOAT_EQ(op.health, 90 - 17.5f - 10);

  SiegeOperatorAi& bare = Operator({3, 0, 0});
  // Takes the helmet away without a hit. The helmet handler then finds nothing and leaves the flag
  // unset, so two head hits cost 10 each.
  scene.World().Destroy(*bare.Helmet);
  bare.Helmet = nullptr;
  for (int hit = 0; hit < 2; ++hit) Hit(bare, 10, "Head");
  scene.Frames(1);
  EXPECT_FLOAT_EQ(bare.health, 80) << "without a helmet a head hit counts once";
  EXPECT_FALSE(bare.helmetDeattached);
}

TEST_F(SiegeOperatorTest, DeathLeavesOneBodyWithTheHelmetAsItWasAndIgnoresLaterHits) {
  SiegeOperatorAi& helmeted = Operator({0, 0, 0});
  SiegeOperatorAi& bare = Operator({3, 0, 0});
  Hit(bare, 10, "Head");
  scene.Frames(1);
  Hit(helmeted, 200);
  Hit(bare, 200);
  // A hit on an operator that is already dead must not produce a third body.
  Hit(helmeted, 200);
  scene.Frames(2);
  std::vector<DeadOperator*> bodies = scene.World().FindObjectsOfType<DeadOperator>(true);
  ASSERT_EQ(bodies.size(), 2u);
  int withHelmet = 0;
  for (DeadOperator* body : bodies) {
    ASSERT_TRUE(body->Helmet);
    // Both bodies have a helmet object and differ only in whether it is active. Adding up the
    // active ones avoids relying on the order in which the bodies are found.
    withHelmet += body->Helmet->ActiveSelf();
    EXPECT_NE(body->GetComponent<HumanRagdoll>(), nullptr);
  }
  EXPECT_EQ(withHelmet, 1);
  EXPECT_TRUE(SiegeOperatorAi::Operators.Get().empty()) << "both despawned";
}

TEST_F(SiegeOperatorTest, WithBodiesOffNoBodyIsLeft) {
  const float before = SettingsManager::BodyDespawnTime.Get();
  // The setting is static, so the old value is put back before the checks and later tests are not
  // affected.
  SettingsManager::BodyDespawnTime = -1;
  Hit(Operator({0, 0, 0}), 200);
  scene.Frames(2);
  SettingsManager::BodyDespawnTime = before;
  EXPECT_EQ(Bodies(), 0);
  EXPECT_TRUE(SiegeOperatorAi::Operators.Get().empty());
}

TEST_F(SiegeOperatorTest, ItChasesAPlayerJustSeenShootsInRangeAndStopsInsideAThird) {
  struct Case {
    float distance;
    int frames;
    const char* label;
    bool stops;
  };
  // The pistol reaches 12 m: a third of it is 4 m.
  const Case cases[] = {{3, 1, "Waiting", true}, {3, 20, "Attacking Player", true}, {8, 20, "Attacking Player", false}};
  scene.Frames(160);  // past a player's respawn grace
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " m, " << c.frames << " frames");
    SiegeOperatorAi& op = Operator({0, 0, 0});
    AiTarget& player = scene.PlayerTarget({0, 0, c.distance});
    scene.Frames(c.frames);
    EXPECT_EQ(op.DebugText, c.label);
    // Distance still to go: stopping is done by making the operator's own position its
    // destination, which brings this close to zero.
    const float walked = platform::Distance(op.ai->nma->Destination(), op.transform().Position());
    if (c.stops) {
      EXPECT_LT(walked, 0.5f);
    } else {
      EXPECT_NEAR(op.ai->nma->Destination().z, c.distance, 0.6f);
    }
    // Both are removed so that the next case has just its own operator and player.
    scene.World().Destroy(op.gameObject());
    scene.World().Destroy(player.gameObject());
    scene.Frames(1);
  }
}

TEST_F(SiegeOperatorTest, OneOperatorAtATimePlantsAChargeBacksOffAndTheNextGoesAfterTheBlast) {
  // The wall is 0.4 thick and centred on z 0, with the operators at z -6 and their goal at z 6.
  // The marker covers nearly the same box and gives the breach search its place.
  scene.Block("Structure", {0, 1, 0}, {4.1f, 2, 0.4f}).SetTag("QuadTreeParent");
  platform::GameObject* marker = platform::Content::Instantiate("Ai/AiWall");
  marker->transform().SetPosition({0, 1, 0});
  marker->transform().SetLocalScale({4, 2, 0.4f});
  SiegeOperatorAi& first = Operator({0, 0, -6});
  SiegeOperatorAi& second = Operator({3, 0, -6});
  scene.Frames(2);
  for (SiegeOperatorAi* op : {&first, &second}) {
    op->PointOfInterest = Vector3(0, 0, 6);
    // The flag is drawn at random in Awake; clearing it means that the explicit StartBreaching
    // call below decides who breaches.
    op->WantToBreachAnyway = false;
  }
  ASSERT_TRUE(first.CanBreach());
  first.StartBreaching();
  ASSERT_TRUE(first.BreachPoint);
  EXPECT_NEAR(first.BreachPoint->z, -1, 1e-4f) << "on the operator's side";
  EXPECT_FALSE(second.CanBreach()) << "one breacher at a time";
  // Walking time is not fixed, so the loop waits for the charge but gives up after 400 frames
  // rather than hanging.
  for (int frame = 0; frame < 400 && !first.BreachPlaced; ++frame) scene.Frames(1);
  ASSERT_TRUE(first.BreachPlaced);
  platform::GameObject* charge = first.BreachCharge.Get();
  ASSERT_NE(charge, nullptr);
  EXPECT_EQ(first.DebugText, "Breaching");
  EXPECT_NEAR(charge->transform().Position().z, -0.18f, 1e-3f) << "0.18 m off the wall, toward the operator";
  EXPECT_NEAR(charge->transform().Position().y, 1, 0.05f);
  EXPECT_GT(glm::dot(charge->transform().Forward(), Vector3(0, 0, -1)), 0.99f) << "facing the operator";
  const platform::Light* lamp = charge->GetComponentInChildren<platform::Light>(true);
  ASSERT_NE(lamp, nullptr);
  // The wide limits, between 10 and 50 lit frames out of 60, prove that the lamp goes both on and
  // off without fixing its rhythm.
  int litFrames = 0;
  for (int frame = 0; frame < 60; ++frame) {
    scene.Frames(1);
    litFrames += lamp->IsActiveAndEnabled() ? 1 : 0;
  }
  EXPECT_GT(litFrames, 10) << "the lamp blinks";
  EXPECT_LT(litFrames, 50) << "the lamp blinks";
  // The retreat aims 5 m from the charge; half of that is enough to show that it is under way.
  EXPECT_GT(platform::Distance(first.transform().Position(), charge->transform().Position()), 2.5f) << "backing off";
  EXPECT_FALSE(second.CanBreach());
  // BreachPoint is released only after the charge is gone, so this waits for the blast.
  for (int frame = 0; frame < 300 && first.BreachPoint; ++frame) scene.Frames(1);
  EXPECT_FALSE(first.BreachPoint) << "the charge has gone off";
  EXPECT_FALSE(first.BreachPlaced);
  EXPECT_FLOAT_EQ(first.health, 100) << "the blast spares operators";
  EXPECT_TRUE(second.CanBreach());
}

TEST_F(SiegeOperatorTest, APlaceIsForgottenFiveSecondsAfterArrivalAndALateSearchPointOnArrival) {
  SiegeOperatorAi& op = Operator({5, 0, 5});
  scene.Frames(2);
  op.WantToBreachAnyway = false;
  // The operator's own position counts as reached at once, so the countdown starts with the first
  // frame.
  const Vector3 place = op.transform().Position();
  op.PointOfInterest = place;
  op.PointOfInterestPriority = 1;
  op.ForgetPointOfInterest = 5;
  const int second = static_cast<int>(std::lround(1 / PlayerTestWorld::kFrame));
  // Checks at 4.5 s and, one second later, at 5.5 s lie half a second either side of the limit, so
  // frame rounding cannot decide the result.
  scene.Frames(4 * second + second / 2);
  EXPECT_EQ(op.DebugText, "Investigating");
  EXPECT_EQ(op.PointOfInterest, place);
  scene.Frames(second);
  // Forgotten 5 s after arrival; the operator has gone back to searching.
  EXPECT_EQ(op.PointOfInterest, Vector3(0));
  EXPECT_EQ(op.PointOfInterestPriority, 2);
  op.PointOfInterest = op.transform().Position();
  op.PointOfInterestPriority = 2;
  // Search points arrive with no waiting time, so a single frame at the place is enough to drop
  // this one.
  op.ForgetPointOfInterest = 0;
  scene.Frames(1);
  EXPECT_FALSE(op.PointOfInterest) << "a point reached after the countdown ran out";
}

// The first frame has no point of interest and chooses one; standing about 7 m from the origin,
// the operator cannot have reached and dropped it by the second.
TEST_F(SiegeOperatorTest, WithNoCrateAndNoRoamPointTheSearchGoesToTheOrigin) {
  SiegeOperatorAi& op = Operator({5, 0, 5});
  scene.Frames(2);
  EXPECT_EQ(op.PointOfInterestPriority, 2);
  ASSERT_TRUE(op.PointOfInterest);
  EXPECT_EQ(*op.PointOfInterest, Vector3(0));
  EXPECT_FALSE(SiegeManager::SuppliesFound());
}

TEST_F(SiegeOperatorTest, TwoSecondsOfAReachablePlayerEndTheBreach) {
  scene.Block("Structure", {0, 1, 0}, {4.1f, 2, 0.4f}).SetTag("QuadTreeParent");
  platform::GameObject* marker = platform::Content::Instantiate("Ai/AiWall");
  marker->transform().SetPosition({0, 1, 0});
  marker->transform().SetLocalScale({4, 2, 0.4f});
  // The player will stand 10 m behind the operator, on the same side of the wall and inside the
  // pistol's 12 m, so a path to it is open.
  SiegeOperatorAi& op = Operator({0, 0, -12});
  scene.Frames(160);  // past a player's respawn grace
  op.PointOfInterest = Vector3(0, 0, 6);
  op.StartBreaching();
  ASSERT_TRUE(op.BreachPoint);
  scene.PlayerTarget({0, 0, -22}).transform().SetRotation(platform::Identity());
  // Turned away from the wall to face the player, because only a visible target advances the
  // timer.
  op.transform().SetRotation(platform::LookRotation({0, 0, -1}));
  scene.Frames(60);
  ASSERT_GT(op.TargetVisibleFor, 0.5f);
  EXPECT_TRUE(op.BreachPoint) << "after 1 s";
  // Together with the first 60 frames this makes 130, a little over the 2 s limit.
  scene.Frames(70);
  EXPECT_FALSE(op.BreachPoint) << "after 2 s of a player it can walk to";
}

TEST_F(SiegeOperatorTest, ABreachWhosePathTurnsInvalidIsDropped) {
  SiegeOperatorAi& op = Operator({0, 0, -6});
  scene.Frames(2);
  // Set directly, far from any ground the scene has. The operator sets its destination and reads
  // the path status in the same call, so one frame settles it.
  op.BreachPoint = Vector3(500, 0, 500);
  // With priority 1 the breach branch would be skipped and the point never tried.
  op.PointOfInterestPriority = 2;
  scene.Frames(1);
  EXPECT_FALSE(op.BreachPoint);
  EXPECT_EQ(op.DebugText, "Breaching");
}

TEST_F(SiegeOperatorTest, AboutOneOperatorInThreeTriesAForcedBreachAndOnlyOnce) {
  // A fixed seed makes the count repeatable. About 10 of 30 are expected, and 5 to 16 are
  // accepted.
  scene.World().GetRandom().Seed(3);
  int forced = 0;
  for (int i = 0; i < 30; ++i) {
    SiegeOperatorAi& op = Operator({static_cast<float>(i), 0, 20});
    // The choice is made in Awake, so it can be read without running a frame.
    forced += op.WantToBreachAnyway;
    scene.World().Destroy(op.gameObject());
  }
  EXPECT_GT(forced, 4);
  EXPECT_LT(forced, 17);
  scene.Frames(1);
  SiegeOperatorAi& op = Operator({5, 0, 5});
  op.WantToBreachAnyway = false;
  scene.Frames(2);
  // Open ground lies between the operator and this point, so only the flag can lead it to try a
  // breach.
  op.PointOfInterest = Vector3(5, 0, 15);
  op.PointOfInterestPriority = 2;
  op.WantToBreachAnyway = true;
  log.Clear();
  scene.Frames(1);
  EXPECT_EQ(log.Count("ForcedBreach"), 1);
  // There is no wall marker in this scene, so the search fails; the flag must be cleared all the
  // same.
  EXPECT_TRUE(log.Has("Not found breaching point!"));
  EXPECT_FALSE(op.WantToBreachAnyway);
  // Further frames show that the failed attempt is not repeated and that the operator walks to its
  // point as usual.
  scene.Frames(5);
  EXPECT_EQ(log.Count("ForcedBreach"), 1) << "tried once";
  EXPECT_EQ(op.DebugText, "Going to investigate");
}

}  // namespace
