/*
 * Registers the network components, sets a few of their fields on one object and checks what an
 * instantiated copy takes over.
 */
#include <gtest/gtest.h>

#include "platform/net/net_components.h"
#include "platform/net/network_object.h"
#include "platform/net/network_transform.h"
#include "platform/object/game_object.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"

namespace platform {
namespace {

TEST(NetComponentsTest, CopiesKeepTheirNetworkSettingsButNotTheirSpawnedState) {
  // This has to come before Instantiate, which relies on the registered fields to fill the copy.
  RegisterNetComponents(TypeRegistry::Instance());
  World world("copies");
  GameObject& original = world.CreateGameObject("Rocket");
  auto& object = original.AddComponent<NetworkObject>();
  object.Template = "Weapons/Rocket";
  object.DontDestroyWithOwner = true;
  original.AddComponent<NetworkTransform>().Interpolate = false;
  GameObject& copy = world.Instantiate(original);
  ASSERT_NE(copy.GetComponent<NetworkObject>(), nullptr);
  EXPECT_EQ(copy.GetComponent<NetworkObject>()->Template, "Weapons/Rocket");
  EXPECT_TRUE(copy.GetComponent<NetworkObject>()->DontDestroyWithOwner);
  // The copy has its settings but has not been spawned itself, so it must not report that it is.
  EXPECT_FALSE(copy.GetComponent<NetworkObject>()->IsSpawned());
  EXPECT_FALSE(copy.GetComponent<NetworkTransform>()->Interpolate);
}

}  // namespace
}  // namespace platform
