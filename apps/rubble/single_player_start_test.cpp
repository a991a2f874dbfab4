// A scene opened from the command line runs inside a single-player session, as a match from the menu does.
#include "apps/rubble/single_player_start.h"

#include <gtest/gtest.h>

#include "apps/rubble/game_types.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "frontend/main_menu.h"
#include "platform/app/platform_types.h"
#include "platform/net/network_manager.h"
#include "platform/net/network_object.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"

namespace {

class SinglePlayerStartTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite: the types and the scene loader are in place
  // before any test creates a template or loads a scene.
  static void SetUpTestSuite() {
    platform::RegisterPlatformTypes(platform::TypeRegistry::Instance());
    RegisterGameTypes(platform::TypeRegistry::Instance());
    platform::Content::InstallSceneLoader();
  }

  platform::World world{"solo"};
};

TEST_F(SinglePlayerStartTest, TheSceneRunsAsHostWithTheLocalAvatar) {
  // The session has to exist before the scene loads, because its host is what spawns the scene's
  // network objects.
  ASSERT_TRUE(StartSinglePlayerSession(world));
  world.LoadScene("DestructionTest");
  world.StepFrames(3);
  // The static accessors below take no world, so they are read with this world's scope open.
  platform::World::Scope scope(world);
  EXPECT_TRUE(Networking::RunningSingleplayer.Get());
  EXPECT_TRUE(Networking::isHost());
  ASSERT_NE(Networking::instance.Get().Get(), nullptr);
  platform::NetworkManager* manager = platform::NetworkManager::Singleton();
  ASSERT_NE(manager, nullptr);
  // The running manager must be the very object published to the menu, not a second one brought in
  // by the scene.
  EXPECT_EQ(manager, MainMenu::networkManagerSinglePlayer.Get().Get());
  EXPECT_EQ(manager->gameObject().Name(), "NetworkManagerSinglePlayer");
  // The avatar and the session survived the scene load; the scene's own network objects are spawned.
  platform::NetworkObject* avatar = manager->LocalPlayerObject();
  ASSERT_NE(avatar, nullptr);
  EXPECT_NE(avatar->GetComponent<NetworkPlayer>(), nullptr);
  EXPECT_TRUE(avatar->IsSpawned());
  EXPECT_TRUE(Networking::instance.Get()->GetComponent<platform::NetworkObject>()->IsSpawned());
  platform::GameObject* destruction = world.Find("DestructionManager");
  ASSERT_NE(destruction, nullptr);
  // This object comes from the scene and not from the session, so it shows that the host also
  // spawned what was loaded after it started.
  EXPECT_TRUE(destruction->GetComponent<platform::NetworkObject>()->IsSpawned());
  EXPECT_EQ(world.ActiveScene().name, "DestructionTest");
}

}  // namespace
