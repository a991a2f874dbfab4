/*
 * Tests the synthesiser by measuring its samples and not by comparing them with stored audio. Zero
 * crossings stand for frequency, the mean step between neighbouring samples for noisiness, and the
 * largest absolute sample for level. Most tests build a clip through Make, while the refusal test
 * calls Synthesize directly to read the error. The last one runs the game's own sound table
 * through ClipLibrary.
 */
#include "platform/audio/sound_synth.h"

#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/audio/clip_library.h"
#include "platform/base/log.h"
#include "platform/object/content.h"

namespace platform {
namespace {

using nlohmann::json;
constexpr int kRate = 22050;

AudioClip Make(const json& recipe) {
  SynthResult r = SoundSynth::Synthesize("test", recipe, kRate);
  EXPECT_TRUE(r.clip.has_value()) << r.error;
  // A failed expectation does not end the test, so an empty clip is returned in place of reading
  // an empty optional.
  return r.clip.value_or(AudioClip{});
}

// Counts sign changes between neighbours, with zero taken as positive. The range must lie within
// the samples, as there is no bounds check here.
int ZeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

// Noise jumps widely from sample to sample, while filtered noise moves in small steps and scores
// lower. Dividing by the size makes clips of different lengths comparable.
float Roughness(const std::vector<float>& s) {
  float sum = 0;
  for (std::size_t i = 1; i < s.size(); ++i) sum += std::abs(s[i] - s[i - 1]);
  return sum / static_cast<float>(s.size());
}

float Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float peak = 0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

TEST(SoundSynthTest, ToneHasItsFrequencyAndLength) {
  AudioClip clip = Make({{"layers", {{{"source", "tone"}, {"frequency", 441}, {"duration", 0.5}}}}});
  EXPECT_EQ(clip.samples.size(), std::size_t(kRate / 2));
  EXPECT_NEAR(clip.Length(), 0.5f, 1e-4f);
  // 441 Hz crosses zero twice a cycle.
  EXPECT_NEAR(ZeroCrossings(clip.samples, 0, kRate / 2), 441, 3);
}

TEST(SoundSynthTest, SweepGlidesFromItsStartToItsEnd) {
  AudioClip clip = Make({{"layers", {{{"source", "sweep"}, {"frequency", 200}, {"to", 2000}, {"duration", 1}}}}});
  const std::size_t tenth = kRate / 10;
  int early = ZeroCrossings(clip.samples, 0, tenth);
  int late = ZeroCrossings(clip.samples, clip.samples.size() - tenth, clip.samples.size());
  // After a tenth of the glide the pitch is 200 * 10^0.1, about 252 Hz, so an average near 225
  // gives about 45 crossings.
  EXPECT_NEAR(early, 2 * 0.1 * 225, 10);  // about 200..250 Hz in the first tenth
  EXPECT_NEAR(late, 2 * 0.1 * 1800, 40);  // about 1600..2000 Hz in the last
}

TEST(SoundSynthTest, EnvelopeShapesTheLayer) {
  AudioClip clip = Make({{"layers",
                          {{{"source", "tone"}, {"frequency", 1000}, {"duration", 0.4},
                            {"envelope", {{"attack", 0.1}, {"decay", 0.1}, {"sustain", 0.5}, {"release", 0.1}}}}}}});
  const auto at = [](float seconds) { return static_cast<std::size_t>(seconds * kRate); };
  // At 0.01 s the 0.1 s attack has reached a level of 0.1, just under the limit.
  EXPECT_LT(Peak(clip.samples, 0, at(0.01f)), 0.11f);       // rising
  // The window straddles the end of the attack and holds about 20 cycles of the tone, enough to
  // catch a crest near 1.
  EXPECT_NEAR(Peak(clip.samples, at(0.09f), at(0.11f)), 1, 0.02f);
  EXPECT_NEAR(Peak(clip.samples, at(0.2f), at(0.3f)), 0.5f, 0.02f);  // sustained
  // With 0.01 s left of a 0.1 s release, the sustain of 0.5 is down to 0.05.
  EXPECT_LT(Peak(clip.samples, at(0.39f), at(0.4f)), 0.06f);  // released
}

TEST(SoundSynthTest, LowPassSmoothsNoiseAndClipsAreRepeatable) {
  json noise = {{"layers", {{{"source", "noise"}, {"duration", 0.2}}}}};
  json filtered = {{"layers", {{{"source", "noise"}, {"duration", 0.2}, {"lowpass", 500}}}}};
  AudioClip raw = Make(noise);
  EXPECT_LT(Roughness(Make(filtered).samples), Roughness(raw.samples) / 4);
  // Exact equality holds because the noise seed depends on the layer's index alone.
  EXPECT_EQ(Make(noise).samples, raw.samples);
}

TEST(SoundSynthTest, LayersMixWithDelayAndClampToFullScale) {
  AudioClip clip = Make({{"gain", 4},
                         {"layers",
                          {{{"source", "tone"}, {"frequency", 100}, {"duration", 0.1}},
                           {{"source", "noise"}, {"duration", 0.1}, {"delay", 0.2}}}}});
  EXPECT_NEAR(clip.Length(), 0.3f, 1e-3f);
  // A gain of 4 pushes the tone far over full scale, so the peak lands exactly on the clamp.
  EXPECT_FLOAT_EQ(Peak(clip.samples, 0, clip.samples.size()), 1);
  // The tone ends at 0.1 s and the noise begins at 0.2 s; the window stays inside that gap, where
  // the buffer keeps its initial zeros.
  EXPECT_FLOAT_EQ(Peak(clip.samples, std::size_t(0.12f * kRate), std::size_t(0.19f * kRate)), 0);
}

TEST(SoundSynthTest, BadRecipesAreRefusedWithAReason) {
  struct Case {
    const char* recipe;
    const char* reason;
  };
  // Reasons are fragments searched for in the message. The 20000 Hz case exceeds half of kRate,
  // and in the case of 6 s plus 6 s each value is in range but the sum of 12 passes the limit of
  // 10.
  const Case cases[] = {
      {R"({})", "list of layers"},
      {R"({"layers": []})", "list of layers"},
      {R"({"layers": [{"source": "chirp"}]})", "unknown source"},
      {R"({"layers": [{"waveform": "wobble"}]})", "unknown waveform"},
      {R"({"layers": [{"duration": -1}]})", "duration"},
      {R"({"layers": [{"duration": "long"}]})", "duration is not a number"},
      {R"({"layers": [{"frequency": 20000}]})", "frequency"},
      {R"({"layers": [{"duration": 6, "delay": 6}]})", "longer than"},
      {R"({"layers": [{"envelope": 3}]})", "envelope"},
      {R"({"layers": [{"lowpass": "low"}]})", "lowpass"},
  };
  for (const Case& c : cases) {
    SynthResult r = SoundSynth::Synthesize("bad", json::parse(c.recipe), kRate);
    EXPECT_FALSE(r.clip.has_value()) << c.recipe;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.recipe << " gave: " << r.error;
  }
}

TEST(SoundSynthTest, EverySoundOfTheGameSynthesises) {
  auto table = Content::ReadJson(ClipLibrary::kTable);
  ASSERT_TRUE(table.has_value());
  ClipLibrary library;
  library.Load(*table);
  LogCapture log;
  for (const auto& [name, recipe] : (*table)["sounds"].items()) {
    // Going through the library uses the table's own sample rate, where it gives one, in place of
    // kRate.
    auto clip = library.Get(name);
    // Asserted and not merely expected, since the next line dereferences the clip.
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_GT(clip->Length(), 0) << name;
  }
  EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace platform
