// The hi-hat: six square oscillators at inharmonic frequencies, summed and
// sent through two band-passes (the metallic resonances) and a high-pass,
// with a 0.6 ms attack and an exponential decay.

#include "engines/common/velocity.hpp"
#include "engines/drums.hpp"

#include <algorithm>
#include <cmath>

#include "engines/common/decay.hpp"
#include "engines/common/voice_start.hpp"
#include "params/resolve.hpp"

namespace tonvel_instruments::engines::drums {

using P = HiHatParam;
using tonvel_dsp::params::index;

namespace {

// The amplitude starts at 1 and is multiplied by amp_factor every sample, so this threshold lies
// 80 dB below the start level.
constexpr float kEnd = 0.0001f;
// Oscillator frequencies in Hz before the ×6.5 spread and `tune`.
constexpr std::array<float, kHiHatOscillators> kBase = {205.3f, 304.4f, 369.6f,
                                                        522.7f, 540.0f, 800.0f};
// At tune 1 the oscillators run from 205.3 × 6.5 ≈ 1334 Hz up to 800 × 6.5 = 5200 Hz.
constexpr float kSpread = 6.5f;
// At 48 kHz, ramp_step is 1 / 28.8 ≈ 0.035, so the ramp reaches 1 after 29 samples.
constexpr float kAttackSeconds = 0.0006f;

}  // namespace

// The tuning is ignored because the drum is unpitched. A parameter resolution error is passed back
// unchanged.
BuildResult hihat_build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  auto resolved = params::resolve(hihat_desc(), spec);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  return boxed(HiHat(std::move(*resolved)), seed);
}

HiHat::HiHat(params::Resolved resolved)
    : DrumSettings(std::move(resolved)) {}

// Only the filters' sample rate and the oscillators' square shape are fixed here; render sets the
// frequencies and the filter settings on every block.
HiHatVoice HiHat::make_voice(float sample_rate) const {
  HiHatVoice v;
  v.band1 = tonvel_dsp::filter::Svf(sample_rate);
  v.band2 = tonvel_dsp::filter::Svf(sample_rate);
  v.high = tonvel_dsp::filter::Svf(sample_rate);
  for (auto& o : v.oscillators) {
    o.sample_rate = sample_rate;
    o.shape = tonvel_dsp::osc::Oscillator::kSquare;
    o.pulse_width = 0.5f;
  }
  return v;
}

// The same note_seed always gives the same oscillator phases. The filter states are zeroed so that
// a reused voice does not carry the previous hit's ringing into this one.
void HiHat::start(HiHatVoice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  v.velocity = common::unit_velocity(note.velocity);
  // Every hit has its own phase pattern; the generator is not kept.
  common::Noise noise;
  noise.seed(note_seed);
  for (auto& o : v.oscillators) o.phase = noise.unit();
  for (auto* f : {&v.band1, &v.band2, &v.high}) {
    f->ic1eq = 0.0f;
    f->ic2eq = 0.0f;
  }
  v.amp = 1.0f;
  // Uses rate as set by prepare, which is 48000 until prepare is called.
  v.amp_factor = common::decay_factor(params.values[index(P::Decay)], rate);
  v.ramp = 0.0f;
}

// Recomputes the frequencies and filter settings from the parameters on every call, then returns
// whether the voice is still above kEnd.
bool HiHat::render(HiHatVoice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  const float t = val[index(P::Tune)];
  const float metal = val[index(P::Metal)];
  for (size_t k = 0; k < kHiHatOscillators; ++k) {
    // Frequencies are capped at 0.45 × rate: at 22050 Hz the cap is 9922.5 Hz, so the top
    // oscillator at tune 2, which would be 10400 Hz, is held there.
    v.oscillators[k].set_freq(std::min(kBase[k] * kSpread * t, 0.45f * rate));
  }
  // More metal means less damping and sharper resonances: metal 0 gives 1, and metal 0.6 gives 1 /
  // 4.6 ≈ 0.22.
  const float band_damping = 1.0f / std::max(6.0f * metal + 1.0f, 0.3f);
  v.band1.set(std::min(3440.0f * t, 0.4f * rate), band_damping);
  v.band2.set(std::min(7100.0f * t, 0.4f * rate), band_damping);
  v.high.set(std::min(7000.0f * val[index(P::Tone)] + 2500.0f, 0.4f * rate), 1.0f / 0.7f);
  // The velocity-squared curve keeps a floor: velocity 0 gives 0.08 × 0.28 ≈ 0.022, and velocity 1
  // gives 0.28.
  const float level = (0.08f + 0.92f * v.velocity * v.velocity) * 0.28f;
  const float ramp_step = 1.0f / (kAttackSeconds * rate);
  for (size_t i = 0; i < left.size(); ++i) {
    float sum = 0.0f;
    for (auto& o : v.oscillators) sum += o.tick_pm();
    const float x = sum / static_cast<float>(kHiHatOscillators);
    const float b1 = v.band1.tick(x).band;
    const float b2 = v.band2.tick(x).band;
    // Metal 0 sends only the dry sum; metal 1 sends half dry sum and half band-pass output.
    const float mix = (1.0f - 0.5f * metal) * x + 0.5f * metal * (b1 + b2);
    const float high = v.high.tick(mix).high;
    v.ramp = std::min(v.ramp + ramp_step, 1.0f);
    // Uses the amplitude from before this sample's decay step, so the first sample plays at full
    // amplitude.
    const float out = level * v.ramp * high * v.amp * 3.0f;
    v.amp = v.amp * v.amp_factor;
    left[i] = out;
    right[i] = out;
  }
  // Returning false lets the voice be freed, since frees_silent_voices is true.
  return v.amp > kEnd;
}

}  // namespace tonvel_instruments::engines::drums
