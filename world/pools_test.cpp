// The effect pool: copies made at start, handed out in turn, the last template of a name wins.
#include "world/effect_pool.h"

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "world/structure_test_scene.h"

namespace {

// Builds an EffectPool from a list of templates and checks the copies it makes and how getEffect
// hands them out. Pool keeps the object inactive while it adds the component and fills in effects,
// and activates it last, so the pool finds its templates when it starts. The log capture lets a
// test check the warning for an unknown name.
struct EffectPoolTest : ::testing::Test {
  StructureTestScene scene;
  platform::LogCapture log;

  EffectPool& Pool(std::vector<platform::TemplateRef> effects) {
    platform::GameObject& object = scene.World().CreateGameObject("Pool");
    object.SetActive(false);
    EffectPool& pool = object.AddComponent<EffectPool>();
    pool.effects = std::move(effects);
    object.SetActive(true);
    return pool;
  }
};

TEST_F(EffectPoolTest, EachTemplateGetsItsBudgetOfInactiveCopiesAndHighQualityDebrisTwentyTimesAsMany) {
  EffectPool& pool = Pool({{"Effects/Debris"}, {"DebrisHQ"}});
  EXPECT_EQ(EffectPool::instance.Get().Get(), &pool);
  ASSERT_EQ(pool.pools.size(), 2u);
  EXPECT_EQ(pool.pools[0].name, "Debris");
  EXPECT_EQ(pool.pools[0].copies.size(), 5u);
  // The ordinary budget is 5 copies, so twenty times as many is 100.
  EXPECT_EQ(pool.pools[1].copies.size(), 100u);
  for (const auto& copy : pool.pools[0].copies) EXPECT_FALSE(copy->gameObject().ActiveSelf());
}

TEST_F(EffectPoolTest, CopiesAreHandedOutInTurnAndTheLastTemplateOfANameWins) {
  // The same template twice gives two pools with one name, which makes it visible which of them
  // answers.
  EffectPool& pool = Pool({{"Effects/Debris"}, {"Effects/Debris"}});
  ASSERT_EQ(pool.pools.size(), 2u);
  const platform::ParticleSystem* first = pool.pools[1].copies.front().Get();
  std::vector<const platform::ParticleSystem*> taken;
  // One request more than the budget of five, so the turn has to wrap round to the first copy.
  for (int i = 0; i < 6; ++i) taken.push_back(pool.getEffect("Debris"));
  EXPECT_EQ(taken[0], first);
  EXPECT_EQ(taken[5], first) << "the sixth request reuses the first copy of a budget of five";
  EXPECT_TRUE(taken[0]->gameObject().ActiveSelf());
  // The first pool's copies are still inactive, so all six requests were served by the second.
  for (const auto& copy : pool.pools[0].copies) EXPECT_FALSE(copy->gameObject().ActiveSelf());
}

TEST_F(EffectPoolTest, AnUnknownEffectIsNoneWithAWarning) {
  EffectPool& pool = Pool({{"Effects/Debris"}});
  EXPECT_EQ(pool.getEffect("Sparks"), nullptr);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "Effect Sparks was not found"), 1);
}

}  // namespace
