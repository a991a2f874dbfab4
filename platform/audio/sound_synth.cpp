/*
 * Synthesize turns a JSON recipe into mono samples in two stages. ReadLayer and Reader first
 * convert the JSON into Layer values, sharing one error string that keeps the first problem found.
 * If that string is still empty, Render adds each layer into a common buffer, which is then scaled
 * and clamped. The stages are kept apart so that rendering can rely on ranges already checked,
 * such as non-zero frequencies and durations.
 */
#include "platform/audio/sound_synth.h"

#include <cmath>
#include <numbers>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/base/math.h"

namespace platform {
namespace {

enum class Source { Noise, Tone };
enum class Waveform { Sine, Square, Triangle, Saw };

struct Envelope {
  float attack = 0;
  float decay = 0;
  float sustain = 1;
  float release = 0;

  // Gives the level t seconds into a layer. With attack 0.1, decay 0.1 and sustain 0.5, t = 0.05
  // gives 0.5 and t = 0.15 gives 0.75. A zero attack or decay makes its branch unreachable, so
  // neither division can be by zero.
  float At(float t, float duration) const {
    float level = sustain;
    if (t < attack) {
      level = t / attack;
    } else if (t < attack + decay) {
      level = Lerp(1.0f, sustain, (t - attack) / decay);
    }
    float untilEnd = duration - t;
    // Release is counted back from the layer's end and multiplies the level, so it may overlap
    // attack or decay. With duration 0.4 and release 0.1, a level of 0.5 at t = 0.35 drops to
    // 0.25.
    if (release > 0 && untilEnd < release) level *= std::max(0.0f, untilEnd / release);
    return level;
  }
};

struct Layer {
  Source source = Source::Tone;
  Waveform waveform = Waveform::Sine;
  float frequency = 440;
  float toFrequency = 440;
  float duration = 0.1f;
  float delay = 0;
  float gain = 1;
  Envelope envelope;
  float lowpassFrom = 0;  // 0 leaves the layer unfiltered
  float lowpassTo = 0;
};

// Reads optional fields with a fallback. A bad value records an error and also returns the
// fallback, so reading goes on and callers must check the error string at the end. It holds
// references, so the JSON and the string must outlive it.
struct Reader {
  const nlohmann::json& json;
  std::string& error;
  std::string where;

  float Number(const char* key, float fallback, float lo, float hi) {
    auto it = json.find(key);
    if (it == json.end()) return fallback;
    if (!it->is_number()) {
      Fail(std::string(key) + " is not a number");
      return fallback;
    }
    float v = it->get<float>();
    if (!(v >= lo && v <= hi)) {
      Fail(std::string(key) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
      return fallback;
    }
    return v;
  }
  std::string Text(const char* key, const char* fallback) {
    auto it = json.find(key);
    if (it == json.end()) return fallback;
    if (!it->is_string()) {
      Fail(std::string(key) + " is not a text");
      return fallback;
    }
    return it->get<std::string>();
  }
  void Fail(const std::string& message) {
    // Keeps the first message; later ones are dropped.
    if (error.empty()) error = where + message;
  }
};

Envelope ReadEnvelope(const nlohmann::json& json, std::string& error, const std::string& where) {
  Envelope e;
  if (!json.is_object()) {
    if (error.empty()) error = where + "envelope is not an object";
    return e;
  }
  Reader r{json, error, where + "envelope: "};
  e.attack = r.Number("attack", 0, 0, SoundSynth::kMaxSeconds);
  e.decay = r.Number("decay", 0, 0, SoundSynth::kMaxSeconds);
  e.sustain = r.Number("sustain", 1, 0, 1);
  e.release = r.Number("release", 0, 0, SoundSynth::kMaxSeconds);
  return e;
}

Layer ReadLayer(const nlohmann::json& json, int index, int sampleRate, std::string& error) {
  Layer layer;
  std::string where = "layer " + std::to_string(index) + ": ";
  if (!json.is_object()) {
    if (error.empty()) error = where + "not an object";
    return layer;
  }
  Reader r{json, error, where};
  // Half the sample rate is the highest frequency the samples can carry: 11025 Hz at 22050.
  const float nyquist = sampleRate * 0.5f;
  std::string source = r.Text("source", "tone");
  if (source == "noise") {
    layer.source = Source::Noise;
  } else if (source != "tone" && source != "sweep") {
    r.Fail("unknown source \"" + source + "\"");
  }
  std::string wave = r.Text("waveform", "sine");
  if (wave == "square") layer.waveform = Waveform::Square;
  else if (wave == "triangle") layer.waveform = Waveform::Triangle;
  else if (wave == "saw") layer.waveform = Waveform::Saw;
  else if (wave != "sine") r.Fail("unknown waveform \"" + wave + "\"");
  layer.frequency = r.Number("frequency", 440, 1, nyquist);
  // A plain tone ignores "to"; a sweep without it holds its start frequency.
  layer.toFrequency = source == "sweep" ? r.Number("to", layer.frequency, 1, nyquist) : layer.frequency;
  layer.duration = r.Number("duration", 0.1f, 0.001f, SoundSynth::kMaxSeconds);
  layer.delay = r.Number("delay", 0, 0, SoundSynth::kMaxSeconds);
  layer.gain = r.Number("gain", 1, 0, 16);
  if (auto it = json.find("envelope"); it != json.end()) layer.envelope = ReadEnvelope(*it, error, where);
  if (auto it = json.find("lowpass"); it != json.end()) {
    if (it->is_number()) {
      // One number means a constant cutoff. The lower bound is 1 because 0 marks an unfiltered
      // layer and Glide divides by the start value.
      layer.lowpassFrom = layer.lowpassTo = Reader{json, error, where}.Number("lowpass", 0, 1, nyquist);
    } else if (it->is_object()) {
      Reader filter{*it, error, where + "lowpass: "};
      layer.lowpassFrom = filter.Number("from", nyquist, 1, nyquist);
      layer.lowpassTo = filter.Number("to", layer.lowpassFrom, 1, nyquist);
    } else {
      r.Fail("lowpass is neither a number nor an object");
    }
  }
  return layer;
}

// Phase counts whole cycles, and its fraction picks the point in the wave. The triangle runs -1,
// 0, 1, 0 at fractions 0, 0.25, 0.5 and 0.75.
float Wave(Waveform w, double phase) {
  double f = phase - std::floor(phase);
  switch (w) {
    case Waveform::Sine:
      return static_cast<float>(std::sin(2 * std::numbers::pi * f));
    case Waveform::Square:
      return f < 0.5 ? 1.0f : -1.0f;
    case Waveform::Triangle:
      return static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
    case Waveform::Saw:
      return static_cast<float>(2 * f - 1);
  }
  return 0;
}

// Sweeps move exponentially, as pitch is heard.
float Glide(float from, float to, float t) { return from * std::pow(to / from, t); }

void Render(const Layer& layer, int index, int sampleRate, std::vector<float>& mix) {
  // Seeded per layer, so a clip is the same on every run and every peer.
  std::minstd_rand noise(1234u + static_cast<unsigned>(index));
  std::uniform_real_distribution<float> uniform(-1, 1);
  const auto start = static_cast<std::size_t>(layer.delay * sampleRate);
  const auto count = static_cast<std::size_t>(layer.duration * sampleRate);
  double phase = 0;
  float filtered = 0;
  // The second bound stops a layer at the buffer's end if rounding its start and length would
  // carry it past.
  for (std::size_t i = 0; i < count && start + i < mix.size(); ++i) {
    float t = static_cast<float>(i) / sampleRate;
    float progress = t / layer.duration;
    float sample = 0;
    if (layer.source == Source::Noise) {
      sample = uniform(noise);
    } else {
      sample = Wave(layer.waveform, phase);
      // Phase is accumulated, since multiplying time by a changing frequency would make the wave
      // jump. At 441 Hz and 22050 samples a second each step is 0.02, or 50 samples a cycle. A
      // sweep from 200 to 2000 passes about 632 Hz halfway.
      phase += Glide(layer.frequency, layer.toFrequency, progress) / sampleRate;
    }
    if (layer.lowpassFrom > 0) {
      float cutoff = Glide(layer.lowpassFrom, layer.lowpassTo, progress);
      // The share of the gap to the new sample that the filter closes in one step: about 0.13 for
      // a 500 Hz cutoff at 22050, and about 0.82 for 6000 Hz.
      float a = 1 - std::exp(-2 * std::numbers::pi_v<float> * cutoff / sampleRate);
      filtered += a * (sample - filtered);
      sample = filtered;
    }
    mix[start + i] += sample * layer.gain * layer.envelope.At(t, layer.duration);
  }
}

}  // namespace

SynthResult SoundSynth::Synthesize(const std::string& name, const nlohmann::json& recipe, int sampleRate) {
  SynthResult result;
  // Checked before the layers are read, because their frequency limits derive from the rate.
  if (sampleRate < 8000 || sampleRate > 96000) {
    result.error = "sample rate " + std::to_string(sampleRate) + " is outside 8000..96000";
    return result;
  }
  // The contains test must come first: indexing a const JSON object with a missing key is not
  // allowed.
  if (!recipe.is_object() || !recipe.contains("layers") || !recipe["layers"].is_array() || recipe["layers"].empty()) {
    result.error = "a recipe needs a list of layers";
    return result;
  }
  std::vector<Layer> layers;
  float length = 0;
  for (const auto& json : recipe["layers"]) {
    layers.push_back(ReadLayer(json, static_cast<int>(layers.size()), sampleRate, result.error));
    // The clip ends with its latest layer: one of 0.1 s and one of 0.1 s delayed by 0.2 s give 0.3
    // s.
    length = std::max(length, layers.back().delay + layers.back().duration);
  }
  Reader top{recipe, result.error, ""};
  float gain = top.Number("gain", 1, 0, 16);
  if (length > kMaxSeconds) top.Fail("the sound is longer than " + std::to_string(kMaxSeconds) + " seconds");
  // Returning here, before the buffer is allocated, keeps an overlong recipe from claiming memory.
  if (!result.error.empty()) return result;

  AudioClip clip;
  clip.name = name;
  clip.sampleRate = sampleRate;
  clip.samples.assign(static_cast<std::size_t>(std::ceil(length * sampleRate)), 0.0f);
  for (std::size_t i = 0; i < layers.size(); ++i) Render(layers[i], static_cast<int>(i), sampleRate, clip.samples);
  // Clamped after mixing, so layers may exceed full scale together: two peaks of 1 with a gain of
  // 0.5 come out at 1.
  for (float& s : clip.samples) s = Clamp(s * gain, -1, 1);
  result.clip = std::move(clip);
  return result;
}

}  // namespace platform
