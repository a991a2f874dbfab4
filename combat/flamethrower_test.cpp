// The flamethrower on the local player's rig in a single-player session: which shots ask for a fire,
// and how its roar fades in and out.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "combat/fire.h"
#include "combat/flamethrower.h"
#include "combat/weapon_test_world.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/net/network_manager.h"
#include "platform/object/random.h"

namespace {

using platform::Vector3;

class FlamethrowerTest : public ::testing::Test {
 protected:
  FlamethrowerTest() {
    network_ = &scene_.World().CreateGameObject("NetworkManagerSinglePlayer").AddComponent<platform::NetworkManager>();
    network_->StartHost();
    scene_.Select("Flamethrower");
    scene_.Ready();
    scene_.Frames(1);
    // front() needs at least one Flamethrower in the world, so the weapon is selected and a frame
    // run first.
    flamethrower_ = scene_.World().FindObjectsOfType<Flamethrower>().front();
  }
  int Fires() { return static_cast<int>(scene_.World().FindObjectsOfType<Fire>().size()); }
  // The next draw of one in five comes out as `draw`.
  void ChanceDraw(int draw) {
    // Matching on the range leaves draws with other bounds alone; nullopt means no forced number.
    scene_.World().GetRandom().OverrideInts([draw](int, int range) -> std::optional<int> {
      if (range == Flamethrower::kFireChance) return draw;
      return std::nullopt;
    });
  }
  int Plays(const std::string& clip) {
    auto& audio = static_cast<platform::NullAudioBackend&>(scene_.World().GetSystem<platform::AudioSystem>().Backend());
    int n = 0;
    for (const auto& play : audio.Plays()) n += play.clip == clip;
    return n;
  }

  WeaponTestWorld scene_;
  platform::NetworkManager* network_ = nullptr;
  Flamethrower* flamethrower_ = nullptr;
};

TEST_F(FlamethrowerTest, OneShotInFiveThatHitsWithinReachAsksForAFire) {
  scene_.Block("Crate", scene_.View().Position() + scene_.View().Forward() * 3.0f, {2, 2, 0.4f});
  for (int draw = 0; draw < Flamethrower::kFireChance; ++draw) {
    SCOPED_TRACE(draw);
    ChanceDraw(draw);
    // The difference is compared, since a fire from an earlier draw may still be burning.
    const int before = Fires();
    scene_.Rig().onShot.Invoke();
    scene_.Frames(1);
    EXPECT_EQ(Fires() - before, draw == 0 ? 1 : 0);
  }
  EXPECT_TRUE(flamethrower_->Fire->IsPlaying()) << "every shot plays the flames";
}

TEST_F(FlamethrowerTest, AShotAtNothingWithinReachAsksForNoFire) {
  // Even with half of its 0.4 m thickness toward the viewer, the block's near face is 5.3 m away,
  // beyond kFireReach.
  scene_.Block("Far", scene_.View().Position() + scene_.View().Forward() * 5.5f, {2, 2, 0.4f});
  // The chance is forced to succeed, so only the reach can prevent the fire.
  ChanceDraw(0);
  scene_.Rig().onShot.Invoke();
  scene_.Frames(1);
  EXPECT_EQ(Fires(), 0);
}

TEST_F(FlamethrowerTest, TheRoarFadesInWhileFiringAndOutUntilSwitchedOff) {
  platform::AudioSource& roar = *flamethrower_->auSou;
  EXPECT_FALSE(roar.Enabled()) << "silent until it fires";
  scene_.Rig().Shooting = true;
  // FadeSound runs before `started` is set, so this frame switches the source on but leaves the
  // volume at 0. The next three frames each close a tenth of the gap to 1.
  scene_.Frames(1);
  ASSERT_TRUE(scene_.Rig().CanShoot());
  EXPECT_TRUE(roar.Enabled());
  for (float expected : {0.1f, 0.19f, 0.271f}) {
    scene_.Frames(1);
    EXPECT_NEAR(roar.volume, expected, 1e-5f);
  }
  scene_.Frames(20);
  EXPECT_EQ(Plays(flamethrower_->fadein), 1) << "once per start";
  scene_.Rig().Shooting = false;
  // After 23 rises the volume is about 0.91. The first frame after release still raises it, to
  // 0.92, because `started` is cleared after FadeSound; the second lowers it to about 0.83.
  scene_.Frames(2);
  EXPECT_TRUE(roar.Enabled());
  EXPECT_LT(roar.volume, 0.99f);
  // From 0.83 the volume needs about 64 frames to fall below kSilentVolume, so 200 leave ample
  // room.
  scene_.Frames(200);
  EXPECT_FALSE(roar.Enabled()) << "the fall toward silence ends";
  scene_.Rig().Shooting = true;
  // Release cleared `started`, so firing again counts as a new start and plays the clip a second
  // time.
  scene_.Frames(2);
  EXPECT_EQ(Plays(flamethrower_->fadein), 2);
}

}  // namespace
