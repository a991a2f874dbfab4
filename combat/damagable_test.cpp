// The damage event on one peer: who is remembered as the attacker, and silence without sounds.
#include "combat/damagable.h"

#include <gtest/gtest.h>

#include "core/network_player.h"
#include "world/structure_test_scene.h"

namespace {

// Sends three hits through Damage directly, without the network: 20 from Alice, 35 from Bob and 1
// from nobody. The last case matters most, since it shows that a hit without an attacker replaces
// Bob instead of leaving him credited.
TEST(Damagable, EveryHitOverwritesTheAttackerAndRaisesTheEvent) {
  StructureTestScene scene;
  auto& world = scene.World();
  Damagable& target = world.CreateGameObject("Target").AddComponent<Damagable>();
  NetworkPlayer& alice = world.CreateGameObject("Alice").AddComponent<NetworkPlayer>();
  NetworkPlayer& bob = world.CreateGameObject("Bob").AddComponent<NetworkPlayer>();
  std::vector<DamageData> seen;
  target.onDamaged.Subscribe([&](const DamageData& d) { seen.push_back(d); });
  struct Case {
    NetworkPlayer* attacker;
    float force;
    DamageData::DamageType type;
  } cases[] = {{&alice, 20, DamageData::DamageType::Default},
               {&bob, 35, DamageData::DamageType::Explosion},
               {nullptr, 1, DamageData::DamageType::Default}};
  for (const Case& c : cases) {
    target.Damage(DamageData({}, 0, c.force, nullptr, c.attacker, std::string(), c.type));
    EXPECT_EQ(target.DamagedBy.Get(), c.attacker);
  }
  // Three events for three hits: none was merged or dropped, even the one without an attacker.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FLOAT_EQ(seen[1].force, 35);
  EXPECT_EQ(seen[1].damageType, DamageData::DamageType::Explosion);
  EXPECT_FALSE(target.IsPlayer());
  // IsPlayer looks for a NetworkPlayer on the same object, so it takes an object carrying both
  // components to get true.
  EXPECT_TRUE(world.CreateGameObject("Avatar").AddComponent<NetworkPlayer>().gameObject().AddComponent<Damagable>().IsPlayer());
}

}  // namespace
