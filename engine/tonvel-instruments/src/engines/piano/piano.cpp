/*
 * Synthesises piano notes and the shared soundboard. Spectrum::of computes a note's stretched
 * partials and their amplitudes. start turns each partial into a pair of detuned, decaying
 * sinusoids in the voice's bank and sets up the knock, the attack ramp, the pan and the envelope.
 * render mixes the bank's output in chunks with the ramp and knock under the envelope. release
 * acts only on damped notes. post retargets the board whenever the pedal changes and adds the
 * soundboard's response to the mixed block, using SIMD lanes when no glide is running and one
 * resonator at a time otherwise.
 */
#include "engines/piano.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "engines/common/articulation.hpp"
#include "engines/common/build_with_envelope.hpp"
#include "engines/common/decay.hpp"
#include "engines/common/one_pole_coefficient.hpp"
#include "engines/common/resonator_bank.hpp"
#include "engines/common/start_envelope.hpp"
#include "engines/common/velocity.hpp"
#include "engines/piano/board_lanes.hpp"
#include "engines/common/voice_start.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_base/pi.hpp"
#include "engines/common/start_envelope.hpp"

namespace tonvel_instruments::engines::piano {

using P = Param;
using tonvel_dsp::params::index;

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

namespace {

using tonvel_base::f32::kPi;

// Unison strings are detuned less in the bass, where they are fewer.
constexpr float kFewStringsBelow = 34.0f;

}  // namespace

// B = max(0.0003·e^(0.085·(note − 60)), 0.00008)·inharmonicity. At note 60 that is
// 0.0003·inharmonicity; below about note 44 the 0.00008 floor takes over.
Spectrum Spectrum::of(float note, float freq, float velocity, float brightness, float hardness,
                      float strike_position, float inharmonicity, float rate) {
  Spectrum s;
  s.stiffness = std::max(std::exp(0.085f * (note - 60.0f)) * 0.0003f, 0.00008f) * inharmonicity;
  const float b = s.stiffness;
  // Dividing by √(1 + B) makes partial(1) equal freq exactly, so the note's fundamental sounds at
  // its given pitch while the upper partials stretch sharp.
  s.f0 = freq / std::sqrt(1.0f + b);
  const auto partial = [&](size_t k) {
    const auto kf = static_cast<float>(k);
    return s.f0 * kf * std::sqrt(1.0f + b * (kf * kf));
  };
  // Corner of the hammer's contact low-pass, Hz.
  const float corner = 1.5f * s.f0 + (300.0f + 11000.0f * (velocity * velocity) *
                                                   (1.5f * brightness + 0.25f)) *
                                         (hardness + 0.5f);
  const float limit = 0.45f * rate;
  // If the fundamental is already above 0.45·rate, count stays 0 and the note has no partials.
  if (partial(1) > limit) return s;
  // Stops after 36 partials, or as soon as the next partial would pass the limit. A partial
  // exactly at the limit is kept.
  for (size_t k = 1; k <= kMaxPartials; ++k) {
    const float fk = partial(k);
    const auto kf = static_cast<float>(k);
    const float ratio = fk / corner;
    // Amplitude is sin(kπ·strike_position)/k, further divided by 1 + (fk/corner)², the hammer's
    // low-pass. Nodes at the strike point give 0.
    const float a = std::sin(kf * kPi * strike_position) / kf / (ratio * ratio + 1.0f);
    s.freq[k - 1] = fk;
    s.amp[k - 1] = a;
    // The sum of magnitudes lets start normalise loudness independently of how many partials
    // survive.
    s.sum += std::fabs(a);
    s.count = k;
    if (partial(k + 1) > limit) break;
  }
  return s;
}

BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  // The tuning argument is unused; each note's pitch arrives as NoteOn::freq.
  return common::build_with_envelope<Piano>(desc(), spec, true, seed);
}

Piano::Piano(params::Resolved resolved, common::EnvSettings env_settings)
    : params(std::move(resolved)), env(env_settings) {}

// n is the smaller of the two sizes, so the loop stays in range even before prepare has filled the
// board.
void Piano::set_board(bool pedal_down) {
  const size_t n = std::min(board.size(), board_freqs.size());
  for (size_t i = 0; i < n; ++i) {
    const float f = board_freqs[i];
    // Low modes ring longer; the pedal frees the strings to ring ten times as long.
    const float s = clamp(std::sqrt(200.0f / f), bounds(0.3f, 1.5f));
    const float t = pedal_down ? s * 3.5f : s * 0.35f;
    // Sets a target rather than jumping to it, so a pedal change glides.
    board[i].set_target(tonvel_dsp::filter::BiquadCoefs::resonator(f, t, rate));
  }
  // Records the state, so post retargets only when the pedal actually changes.
  pedal = pedal_down;
}

void Piano::prepare(float sample_rate) {
  rate = sample_rate;
  board_freqs = kBoardFreqs;
  // Fourteen fresh resonators, one for each entry of kBoardFreqs.
  board.assign(kBoardModes, tonvel_dsp::filter::Biquad{});
  set_board(false);
  // Start in the pedal-up state without a glide.
  for (auto& b : board) b.set_now(b.target);
}

// The bank holds 2·36 = 72 sinusoids, two per partial. The 900 Hz corner of knock1 is replaced in
// start, while knock2 keeps its 150 Hz corner.
Voice Piano::make_voice(float sample_rate) const {
  return Voice{.bank = tonvel_dsp::osc::AdditiveBank(2 * kMaxPartials),
               .amp = tonvel_dsp::env::Adsr(sample_rate),
               .knock1 = tonvel_dsp::filter::OnePole(900.0f, sample_rate),
               .knock2 = tonvel_dsp::filter::OnePole(150.0f, sample_rate),
               .noise = common::Noise{}};
}

void Piano::start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  const auto& val = params.values;
  float vel = common::unit_velocity(note.velocity);
  // An accent raises velocity by 10%, capped at 1.
  if (common::accented(note.articulation)) vel = std::min(vel * 1.1f, 1.0f);
  const float key = note.pitch;
  v.note = key;
  // Notes from MIDI 90 up have no damper, and release then leaves them alone.
  v.damper = key < kFirstUndamped;
  v.noise.seed(note_seed);
  v.bank.clear();

  const float hardness = val[index(P::HammerHardness)];
  const Spectrum s = Spectrum::of(key, note.freq, vel, val[index(P::Brightness)], hardness,
                                  val[index(P::StrikePosition)], val[index(P::Inharmonicity)], rate);
  // 12 s at A0 (times `decay`), halving every 20 semitones.
  const float base_decay = 12.0f * val[index(P::Decay)] * std::exp2(-(key - 21.0f) / 20.0f);
  float detune = val[index(P::UnisonDetune)];
  if (key < kFewStringsBelow) detune = detune * 0.3f;
  // The curve runs from 0.04 at velocity 0 to 0.5 at velocity 1. Dividing by sum makes the
  // partials' summed magnitudes equal that curve; the max guards a note with no partials.
  const float gain = (std::pow(vel, 1.6f) * 0.92f + 0.08f) * 0.5f / std::max(s.sum, 0.000001f);
  for (size_t i = 0; i < s.count; ++i) {
    const auto k = static_cast<float>(i + 1);
    const float a = gain * s.amp[i];
    // Higher partials die faster. Partial 1 gets base/1.05; partial 10 gets base/2.26, since
    // 10^1.4 ≈ 25.1. No decay is shorter than 0.05 s.
    const float t = std::max(base_decay / (0.05f * std::pow(k, 1.4f) + 1.0f), 0.05f);
    // The prompt sound slightly sharp, the aftersound slightly flat.
    const uint32_t peek = common::xorshift32(v.noise.state);
    const float ratio1 = std::exp2((0.3f + 0.7f * common::unit_of(peek)) * detune / 12.0f);
    v.noise.state = common::xorshift32(peek);
    const float ratio2 = std::exp2(-(0.3f + 0.7f * common::unit_of(v.noise.state)) * detune / 12.0f);
    // The prompt sound gets 72% of the amplitude with 0.45·t, the aftersound 28% with 1.7·t. The
    // two parts sum to a, which keeps the normalisation intact.
    v.bank.push(s.freq[i] * ratio1, 0.72f * a, 0.45f * t, rate);
    v.bank.push(s.freq[i] * ratio2, 0.28f * a, 1.7f * t, rate);
  }

  v.ramp = 0.0f;
  // The ramp lasts rate·(0.0035 − 0.0028·vel)·(1.3 − 0.6·hardness) samples, at least 8. At 48 kHz
  // with hardness 0.5, velocity 1 gives about 34 samples and velocity 0 gives 168.
  v.ramp_increment =
      1.0f / std::max(rate * (0.0035f - 0.0028f * vel) * (1.3f - 0.6f * hardness), 8.0f);

  v.knock_level = 1.0f;
  v.knock_multiplier = common::time_constant_factor(0.012f, rate);
  // Knock loudness grows with the square of velocity.
  v.knock_amp = 0.25f * val[index(P::HammerNoise)] * (vel * vel);
  v.knock1.state = 0.0f;
  v.knock2.state = 0.0f;
  // With hardness 0.5 and a 440 Hz note, the corner is 1250 + 600 + 2640 = 4490 Hz. The clamp
  // keeps it below 0.49·rate.
  const float c = clamp(2500.0f * hardness + 600.0f + 6.0f * std::min(note.freq, 800.0f), 0.1f, 0.49f * rate);
  v.knock1.coefficient = common::one_pole_coefficient(c, rate);

  const auto pan = common::pitch_pan(key, 64.0f, 44.0f, val[index(P::Width)]);
  v.gain_left = pan.left;
  v.gain_right = pan.right;

  common::start_envelope(v.amp, env);
}

// Returns false once the envelope is idle.
bool Piano::render(Voice& v, std::span<float> left, std::span<float> right) const {
  const size_t n = std::min(left.size(), right.size());
  // The voice's state in locals: the stores to the output would otherwise
  // make the compiler reload it every sample.
  float ramp = v.ramp;
  float knock_level = v.knock_level;
  auto knock1 = v.knock1;
  auto knock2 = v.knock2;
  auto noise = v.noise;
  auto amp = v.amp;
  const float ramp_increment = v.ramp_increment;
  const float knock_multiplier = v.knock_multiplier;
  const float knock_amp = v.knock_amp;
  const float gain_left = v.gain_left;
  const float gain_right = v.gain_right;
  std::array<float, kRenderChunk> partials;
  // The bank fills at most 64 frames at a time, then each frame adds the ramp, the knock and the
  // envelope.
  for (size_t start = 0; start < n; start += kRenderChunk) {
    const size_t len = std::min(kRenderChunk, n - start);
    v.bank.render(std::span(partials.data(), len));
    for (size_t i = 0; i < len; ++i) {
      if (ramp < 1.0f) ramp = std::min(ramp + ramp_increment, 1.0f);
      float x = partials[i] * ramp;
      // The knock stops drawing noise once its level drops to 1e-4.
      if (knock_level > 0.0001f) {
        const float w = noise.bipolar();
        const float l1 = knock1.tick(w);
        const float l2 = knock2.tick(l1);
        // l1 − l2 keeps the knock noise between 150 Hz and the corner set in start.
        x += (l1 - l2) * knock_level * knock_amp;
        knock_level = knock_level * knock_multiplier;
      }
      x = x * amp.next();
      left[start + i] = gain_left * x;
      right[start + i] = gain_right * x;
    }
  }
  // Writing the locals back keeps the voice's state continuous into the next block.
  v.ramp = ramp;
  v.knock_level = knock_level;
  v.knock1 = knock1;
  v.knock2 = knock2;
  v.noise = noise;
  v.amp = amp;
  return !v.amp.idle();
}

void Piano::release(Voice& v) const {
  // Undamped keys ignore a release and ring out with their partial decays. An idle envelope is not
  // released again.
  if (v.damper && !v.amp.idle()) v.amp.release();
}

void Piano::post(std::span<float> left, std::span<float> right, bool pedal_down) {
  // The retarget happens before ringing, even when resonance is 0 and the function returns right
  // after.
  if (pedal_down != pedal) set_board(pedal_down);
  const float r = 0.35f * params.values[index(P::Resonance)];
  if (r <= 0.0f) return;
  const size_t n = std::min(left.size(), right.size());
  // Whole groups of frames in lanes while the board holds still; the rest,
  // and every frame of a pedal glide, one resonator at a time.
  const size_t done =
      board_lanes_fit(board) ? ring_board_lanes(board, r, left.data(), right.data(), n) : 0;
  for (size_t i = done; i < n; ++i) {
    const float x = (left[i] + right[i]) * 0.5f;
    // Even modes lean left, odd modes right.
    float even = 0.0f;
    float odd = 0.0f;
    // Both channels feed every mode. The even and odd sums are then cross-mixed at 0.4 into the
    // opposite channel.
    for (size_t k = 0; k < board.size(); ++k) {
      const float y = board[k].tick(x);
      if (k % 2 == 0) {
        even += y;
      } else {
        odd += y;
      }
    }
    left[i] += r * (even + 0.4f * odd);
    right[i] += r * (odd + 0.4f * even);
  }
}

void Piano::reset() { common::silence(board); }

// The longest mode time set_board can set is 1.5·3.5 = 5.25, which stays under this 5.5 s tail.
float Piano::tail_seconds() const { return params.values[index(P::Resonance)] > 0.0f ? 5.5f : 0.0f; }

}  // namespace tonvel_instruments::engines::piano
