/*
 * Drives AudioSource through a real World and AudioSystem, mostly with a backend that records
 * voices instead of sounding them. Stepping the world moves the voices on in time and passes
 * changed positions and volumes to the backend. Plays() keeps the parameters each voice started
 * with, while Playing() shows the current ones, and the tests compare the two. One test opens an
 * OpenAL device instead, and the last checks the distance curve without a world.
 */
#include "platform/audio/audio_source.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/base/log.h"
#include "platform/object/world.h"

namespace platform {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Beep lasts 0.5 seconds and Shot 0.25; the times in the tests below depend on these lengths.
    audio.Clips().Load(nlohmann::json::parse(R"({"sampleRate": 22050, "sounds": {
      "Beep": {"layers": [{"frequency": 880, "duration": 0.5}]},
      "Shot": {"layers": [{"source": "noise", "duration": 0.25}]}}})"));
  }
  // The cast throws std::bad_cast if another backend is in place, so this is not for use once
  // OpenDevice has succeeded.
  NullAudioBackend& backend() { return dynamic_cast<NullAudioBackend&>(audio.Backend()); }
  AudioSource& MakeSource(Vector3 position) {
    GameObject& o = world.CreateGameObject("Speaker");
    o.transform().SetPosition(position);
    return o.AddComponent<AudioSource>();
  }

  // The order of these members matters: the scope and the audio reference both need the world,
  // which is built first and destroyed last.
  World world{"audio"};
  World::Scope scope{world};
  AudioSystem& audio = world.GetSystem<AudioSystem>();
};

TEST_F(AudioSourceTest, PositionedOneShotIsRecordedWithPitchAndMasterVolume) {
  AudioSource& source = MakeSource({3, 1, -2});
  source.volume = 1.5f;  // louder than full scale is allowed
  source.pitch = 1.25f;
  source.spatialBlend = 1;
  source.minDistance = 2;
  audio.SetMasterVolume(0.5f);
  source.PlayOneShot("Shot", 0.8f);
  ASSERT_EQ(backend().Plays().size(), 1u);
  const AudioPlayRecord& play = backend().Plays()[0];
  EXPECT_EQ(play.clip, "Shot");
  EXPECT_EQ(play.params.position, Vector3(3, 1, -2));
  EXPECT_FLOAT_EQ(play.params.pitch, 1.25f);
  // Source volume, shot scale and master volume multiply: 1.5 * 0.8 * 0.5 = 0.6.
  EXPECT_FLOAT_EQ(play.params.volume, 1.5f * 0.8f * 0.5f);
  EXPECT_FLOAT_EQ(play.params.spatialBlend, 1);
  EXPECT_FLOAT_EQ(play.params.minDistance, 2);
  EXPECT_FALSE(play.params.loop);
  EXPECT_FALSE(source.IsPlaying());  // a one-shot is not the main clip
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndByThemselves) {
  AudioSource& source = MakeSource({0, 0, 0});
  source.PlayOneShot("Shot");
  world.StepSeconds(0.1f);
  source.PlayOneShot("Shot");
  EXPECT_EQ(backend().PlayingCount(), 2);
  // The first shot is now 0.3 seconds old, past its 0.25, and the second only 0.2.
  world.StepSeconds(0.2f);
  EXPECT_EQ(backend().PlayingCount(), 1);
  world.StepSeconds(0.2f);
  EXPECT_EQ(backend().PlayingCount(), 0);
}

TEST_F(AudioSourceTest, MainClipPlaysForItsLengthUnlessLooping) {
  AudioSource& source = MakeSource({0, 0, 0});
  source.clip = "Beep";
  struct Case {
    bool loop;
    float pitch;
    float after;
    bool playing;
  };
  // At pitch 2 the half-second Beep is over after 0.25 seconds, so it is silent at 0.3. The
  // looping one still plays at 2.3, after four full passes.
  const Case cases[] = {{false, 1, 0.4f, true}, {false, 1, 0.6f, false}, {false, 2, 0.3f, false},
                        {true, 1, 2.3f, true}};
  for (const Case& c : cases) {
    source.loop = c.loop;
    source.pitch = c.pitch;
    source.Play();
    world.StepSeconds(c.after, 0.05f);
    EXPECT_EQ(source.IsPlaying(), c.playing) << c.loop << " " << c.pitch << " " << c.after;
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
  }
  source.loop = true;
  source.Play();
  world.StepSeconds(0.2f, 0.05f);
  EXPECT_NEAR(source.Time(), 0.2f, 0.03f);
  // A looping voice does not end by itself; OnDisable has to stop it.
  source.SetEnabled(false);
  EXPECT_EQ(backend().PlayingCount(), 0);
}

TEST_F(AudioSourceTest, VoicesFollowTheirSourceAndTheListener) {
  GameObject& camera = world.CreateGameObject("Camera");
  camera.AddComponent<AudioListener>();
  camera.transform().SetPosition({0, 2, 0});
  AudioSource& source = MakeSource({0, 0, 0});
  source.clip = "Beep";
  source.loop = true;
  source.playOnAwake = true;
  // The source was enabled when it was added, before `playOnAwake` was set. Switching it off and
  // on runs OnEnable again, which reads the flag.
  source.SetEnabled(false);
  source.SetEnabled(true);
  EXPECT_TRUE(source.IsPlaying());
  source.transform().SetPosition({5, 0, 0});
  audio.SetMasterVolume(0.25f);
  // The new position and master volume are checked after this step, which brings the running voice
  // up to date.
  world.Step(0.02f);
  EXPECT_EQ(backend().ListenerPosition(), Vector3(0, 2, 0));
  ASSERT_EQ(backend().Playing().size(), 1u);
  EXPECT_EQ(backend().Playing()[0].position, Vector3(5, 0, 0));
  EXPECT_FLOAT_EQ(backend().Playing()[0].volume, 0.25f);
  EXPECT_EQ(backend().Plays()[0].params.position, Vector3(0, 0, 0));  // where it started
  // The loop would play on without its source, so destroying the object must also stop the voice.
  world.Destroy(source.gameObject());
  world.Step(0.02f);
  EXPECT_EQ(backend().PlayingCount(), 0);
}

TEST_F(AudioSourceTest, UnknownClipsAndBadVolumesAreLoggedAndSkipped) {
  LogCapture log;
  AudioSource& source = MakeSource({0, 0, 0});
  source.clip = "Missing";
  source.Play();
  // The repeated call checks that a missing name is logged once, not at every attempt.
  source.Play();
  source.PlayOneShot("");
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(log.Count(LogLevel::Error, "no sound named \"Missing\""), 1);
  // NaN compares false with everything, so a plain test for negative values would let it through.
  // Both bad values must leave the volume at 1.
  audio.SetMasterVolume(std::nanf(""));
  audio.SetMasterVolume(-1);
  EXPECT_FLOAT_EQ(audio.MasterVolume(), 1);
  EXPECT_TRUE(backend().Plays().empty());
}

TEST_F(AudioSourceTest, DeviceBackendPlaysThroughOpenAl) {
  // OpenAL Soft's silent driver runs the whole device path without a sound card.
  setenv("ALSOFT_DRIVERS", "null", 0);
  // Replaces the recording backend, so the checks below ask the source and not backend(). The
  // final 0 of the setenv call keeps a driver already chosen in the environment.
  if (!audio.OpenDevice()) GTEST_SKIP() << "no OpenAL device";
  AudioSource& source = MakeSource({1, 0, 4});
  source.clip = "Beep";
  source.spatialBlend = 1;
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  // Steps once while the voice is playing, so the device backend goes through a frame as well as a
  // start and a stop.
  world.Step(0.02f);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
}

TEST(DistanceGainTest, FallsOffBetweenMinimumAndMaximum) {
  struct Case {
    AudioRolloff rolloff;
    float distance;
    float expected;
  };
  // The logarithmic gain is the minimum over the distance, held within 2..20: 2 / 4 = 0.5, and
  // 1000 counts as 20. The linear gain falls from 1 at 2 to 0 at 20, so 11 gives (20 - 11) / (20 -
  // 2) = 0.5.
  const Case cases[] = {
      {AudioRolloff::Logarithmic, 0.5f, 1}, {AudioRolloff::Logarithmic, 4, 0.5f},
      {AudioRolloff::Logarithmic, 1000, 2.0f / 20}, {AudioRolloff::Linear, 2, 1},
      {AudioRolloff::Linear, 11, 0.5f}, {AudioRolloff::Linear, 30, 0},
  };
  for (const Case& c : cases) {
    VoiceParams p;
    p.minDistance = 2;
    p.maxDistance = 20;
    p.rolloff = c.rolloff;
    EXPECT_FLOAT_EQ(DistanceGain(p, c.distance), c.expected) << c.distance;
  }
}

}  // namespace
}  // namespace platform
