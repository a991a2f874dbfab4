// The authored scene PlayerTest with the player's template: it loads cleanly, the player starts at
// a spawn point, runs up the ramp, climbs the ladder by jumping and carries a box.
#include <gtest/gtest.h>

#include "core/object_grabbing.h"
#include "core/player_test_world.h"

namespace {

using platform::Vector3;

class PlayerTestSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Content::InstallSceneLoader();
    world().LoadScene("PlayerTest");
    scene_.Frames(2);
    player_ = PlayerController::instance.Get().Get();
    ASSERT_NE(player_, nullptr);
    ASSERT_NE(Joystick::instance.Get().Get(), nullptr);
  }

  platform::World& world() { return scene_.World(); }
  // Puts the player's feet at `feet`, looking along the yaw and pitch given in degrees.
  void Place(Vector3 feet, float yaw, float pitch = 0) {
    // The rig's origin sits 1 above its feet, so feet at y = 0 put it at y = 1; Feet() takes the
    // same 1 off again.
    player_->transform().SetPosition(feet + Vector3(0, 1, 0));
    // Clears the speed left from before the move, which would otherwise carry the player off the
    // chosen spot.
    player_->rb->SetVelocity(Vector3(0));
    PlayerCameraControl::instance.Get()->rot = {pitch, yaw, 0};
    scene_.Frames(2);
  }
  float Feet() const { return player_->transform().Position().y - 1; }

  // Floor, HUD and stick are all turned off here, so they have to come from the loaded scene;
  // SetUp checks this for the stick.
  PlayerTestWorld scene_{false, false, false};
  // Built before SetUp runs, so errors logged while the scene loads are counted too.
  platform::LogCapture log_;
  PlayerController* player_ = nullptr;
};

TEST_F(PlayerTestSceneTest, ThePlayerStartsAtASpawnPointWithoutErrors) {
  EXPECT_EQ(log_.Count(platform::LogLevel::Error, ""), 0);
  bool atSpawn = false;
  for (platform::GameObject* spawn : world().FindGameObjectsWithTag("Spawnpoint")) {
    atSpawn = atSpawn || platform::Distance(spawn->transform().Position(), player_->transform().Position()) < 0.1f;
  }
  EXPECT_TRUE(atSpawn);
  EXPECT_TRUE(player_->isGrounded());
}

TEST_F(PlayerTestSceneTest, RunningUpTheRampReachesTheDeck) {
  const Vector3 ramp = world().Find("Ramp")->transform().Position();
  Place({ramp.x, 0, ramp.z - 6}, 0);
  Joystick::instance.Get()->input = {0, 1};  // 8 m/s
  // 65 frames are 1.3 s, at 8 m/s about 10.4 m at most; the 40 frames without input below let the
  // player come to rest.
  scene_.Frames(65);
  Joystick::instance.Get()->input = {0, 0};
  scene_.Frames(40);
  const platform::Transform& deck = world().Find("Deck")->transform();
  // The deck's position is its centre, so half its height is added to get the surface.
  EXPECT_NEAR(Feet(), deck.Position().y + deck.LocalScale().y / 2, 0.05f);
  EXPECT_NEAR(player_->transform().Position().z, deck.Position().z, deck.LocalScale().z / 2);
}

TEST_F(PlayerTestSceneTest, JumpingAgainstTheLadderClimbsOntoTheRoof) {
  const Vector3 ladder = world().Find("Ladder")->transform().Position();
  Place({ladder.x, 0, ladder.z - 2}, 0);
  Joystick::instance.Get()->input = {0, 1};
  // One tap every 12 frames, or 0.24 s, for at most 40 taps; the loop ends early once the feet
  // reach 6.
  for (int jump = 0; jump < 40 && Feet() < 6; ++jump) {
    scene_.Script().TapKey(platform::KeyCode::Space);
    scene_.Frames(12);
  }
  // The stick is still pushed forward, which takes the player past the ladder and onto the roof.
  scene_.Frames(50);
  EXPECT_GT(Feet(), 6);
  EXPECT_GT(player_->transform().Position().z, ladder.z);
}

TEST_F(PlayerTestSceneTest, TheMiddleButtonCarriesABox) {
  platform::GameObject& box = *world().Find("Box4");
  const Vector3 at = box.transform().Position();
  Place({at.x, 0, at.z - 1.5f}, 0, 44);  // looking down at the box
  scene_.Script().PressMouse(2);
  scene_.Frames(2);
  ASSERT_EQ(player_->GetComponent<ObjectGrabbing>()->GrabbedObject.Get(), &box);
  // A level view raises the held box, which is checked below by its height.
  PlayerCameraControl::instance.Get()->rot.x = 0;
  Joystick::instance.Get()->input = {0.5f, 0};
  scene_.Frames(60);
  const Vector3 held = box.transform().Position();
  EXPECT_GT(held.y, 1);
  EXPECT_GT(held.x, at.x + 1.2f);  // strafed 1.8 m
  scene_.Script().ReleaseMouse(2);
  Joystick::instance.Get()->input = {0, 0};
  // After the release the box gets 1.2 s to fall back down.
  scene_.Frames(60);
  EXPECT_LT(box.transform().Position().y, 0.5f);
}

}  // namespace
