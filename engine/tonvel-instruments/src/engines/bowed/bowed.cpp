/*
 * Builds, tunes and renders the bowed-string instrument. build fixes the number of players per
 * note. prepare stores the sample rate and tunes the six body resonators, so it must run before
 * start and rendering. start gives each player a detune, loop period, vibrato and pan drawn from a
 * per-note noise sequence. render_voices first sets each voice's bow speed, friction slope and
 * per-player loss phase delay for the block. It then walks the block in chunks, filling each
 * voice's drive array from its envelope and tremolo before passing voices in groups to the
 * renderer chosen by next_strings_group. post feeds the mixed output through the body, in SIMD
 * lanes when the bank fits them.
 */
#include "engines/bowed.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "engines/bowed/string_render.hpp"
#include "engines/common/articulation.hpp"
#include "engines/common/noise.hpp"
#include "engines/common/one_pole_coefficient.hpp"
#include "engines/common/resonator_bank.hpp"
#include "engines/common/sin_turns.hpp"
#include "engines/common/start_envelope.hpp"
#include "engines/common/velocity.hpp"
#include "engines/common/voice_start.hpp"
#include "params/resolve.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_instruments::engines::bowed {

using P = Param;
using tonvel_dsp::params::index;

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

namespace {

using tonvel_base::f32::kTwoPi;

// Tremolo rate, Hz.
constexpr float kTremoloHz = 11.0f;

struct CorrectionPoint {
  float note, cents;
};
// Friction sharpening in cents, by MIDI note, interpolated linearly between points.
constexpr CorrectionPoint kCorrection[] = {{48, 0.1f}, {60, 0.5f}, {72, 0.9f},
                                           {80, 1.3f}, {84, 2.3f}, {88, 4.8f},
                                           {92, 6.5f}, {96, 6.8f}, {100, 12.0f}};

struct BodyMode {
  float freq;  // Hz at body.size 1
  float t60;   // seconds at body.size 1
};
constexpr BodyMode kBodyModes[] = {{278, 0.12f}, {455, 0.10f}, {540, 0.08f},
                                   {712, 0.07f}, {1090, 0.05f}, {2420, 0.03f}};

using tonvel_dsp::core::flush_of;
using tonvel_dsp::core::kLaneCount;
using tonvel_dsp::core::kLanesOf;
using tonvel_dsp::core::Lanes;
using tonvel_dsp::core::Lanes8;
using tonvel_dsp::core::SimdLevel;
using tonvel_dsp::core::splat;

}  // namespace

// Notes at or below 48, and NaN, give 0.1 cents; notes above 100 give 12. Between points the value
// is linear: note 66 lies halfway from 60 (0.5) to 72 (0.9) and gives 0.7.
float correction_cents(float note) {
  if (!(note > kCorrection[0].note)) return kCorrection[0].cents;
  for (size_t i = 1; i < std::size(kCorrection); ++i) {
    const auto& hi = kCorrection[i];
    if (note <= hi.note) {
      const auto& lo = kCorrection[i - 1];
      return lo.cents + (hi.cents - lo.cents) * (note - lo.note) / (hi.note - lo.note);
    }
  }
  return kCorrection[std::size(kCorrection) - 1].cents;
}

// std::round takes halves away from zero, so 2.5 gives 3; the result is clamped to 1 through
// kMaxPlayers.
size_t player_count(float players) {
  const float n = clamp(std::round(players), 1.0f, static_cast<float>(kMaxPlayers));
  return tonvel_base::saturating_cast<size_t>(n);
}

BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  const auto d = desc();
  auto resolved = params::resolve(d, spec);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  const auto env = common::EnvSettings::read<P>(*resolved, false);
  const size_t n = player_count(resolved->value(P::Players));
  return boxed(Bowed(std::move(*resolved), env, n), seed);
}

Bowed::Bowed(params::Resolved resolved, common::EnvSettings env_settings, size_t player_count)
    : params(std::move(resolved)), env(env_settings), players(player_count) {}

// Rebuilds the body from scratch, so repeated calls never add resonators. body.size 2 moves 278 Hz
// to 139 Hz and stretches its 0.12 s decay to about 0.17 s.
void Bowed::prepare(float sample_rate) {
  rate = sample_rate;
  const float s = params.values[index(P::BodySize)];
  body.clear();
  for (const BodyMode& m : kBodyModes) {
    body.push_back(common::resonator(m.freq / s, m.t60 * std::sqrt(s), rate));
  }
}

// Nut lines hold floor(rate / 20) samples, 2400 at 48 kHz, and bridge lines half that.
Voice Bowed::make_voice(float sample_rate) const {
  const size_t nut = tonvel_base::saturating_cast<size_t>(std::floor(sample_rate / 20.0f));
  return Voice{.players = {},
               .nut = PlayerLines(nut, players),
               .bridge = PlayerLines(nut / 2, players),
               .amp = tonvel_dsp::env::Adsr(sample_rate)};
}

void Bowed::start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  const auto& val = params.values;
  using common::unit_of;
  using common::xorshift32;
  // Seeding from note_seed makes the detune jitter, vibrato rate and vibrato phase repeat for the
  // same seed.
  uint32_t c = common::noise_state(note_seed);
  // k below 1 lengthens each period by the correction: 0.5 cents at note 60 gives k ≈ 0.99971.
  const float k = std::exp2(-correction_cents(note.pitch) / 1200.0f);
  const size_t n = players;
  const float spread = val[index(P::PlayersDetune)];
  const float width = val[index(P::Width)];
  const float vib_rate = val[index(P::VibratoRate)];
  // The ramp step is one over the vibrato delay in samples, 1/4800 for 0.1 s at 48 kHz, with the
  // delay taken as at least 1 ms.
  const float vib_ramp = 1.0f / (rate * std::max(val[index(P::VibratoDelay)], 0.001f));
  v.nut.clear();
  v.bridge.clear();
  for (size_t h = 0; h < n; ++h) {
    Player& p = v.players[h];
    p.loss = 0.0f;
    // Position of the player in the section, -0.5 to 0.5.
    const float place = n == 1 ? 0.0f
                               : static_cast<float>(h) / static_cast<float>(n - 1);
    if (n == 1) {
      p.detune = 1.0f;
    } else {
      c = xorshift32(c);
      const float r = 2.0f * unit_of(c) - 1.0f;
      // place runs from 0 to 1 across the section, and the detune is spread · (place - 0.5)
      // semitones plus up to ±0.02 of jitter. Three players at spread 0.1 sit near -0.05, 0 and
      // +0.05 semitones; a lone player stays exact.
      p.detune = std::exp2((spread * (place - 0.5f) + 0.02f * r) / 12.0f);
    }
    p.period = rate / (k * note.freq * p.detune);
    const uint32_t t = xorshift32(c);
    // Each player's vibrato rate differs by up to ±8% and its phase is random, so players drift
    // apart.
    p.vibrato.increment = vib_rate * (1.0f + 0.08f * (2.0f * unit_of(t) - 1.0f)) / rate;
    c = xorshift32(t);
    p.vibrato.phase = unit_of(c);
    p.vibrato.amount = 1.0f;
    p.vibrato.ramp = 0.0f;
    p.vibrato.ramp_increment = vib_ramp;
    // Players pan from -width to +width with equal power; a single player sits in the centre.
    const float pan = n == 1 ? 0.0f : width * (2.0f * place - 1.0f);
    const auto gains = common::equal_power_pan(clamp(pan, bounds(-1.0f, 1.0f)));
    p.gain_left = gains.left;
    p.gain_right = gains.right;
  }
  v.velocity = common::unit_velocity(note.velocity);
  v.bend = 1.0f;
  // high is 0 up to note 82 and 1 from 92, so note 87 gives 0.5; render_voices lightens the bow
  // with it.
  v.high = clamp((note.pitch - 82.0f) / 10.0f, bounds(0.0f, 1.0f));
  v.tremolo = note.articulation == tonvel_ir::music::Articulation::Tremolo;
  v.tremolo_phase = 0.0f;
  v.accent = common::accented(note.articulation) ? 0.15f : 0.0f;
  common::EnvSettings shaped = env;
  // The articulation scales only the attack; the other envelope stages stay as set.
  shaped.attack = env.attack * common::attack_scale(note.articulation, 1.5f, 0.35f);
  common::start_envelope(v.amp, shaped);
}

bool Bowed::render(Voice& v, std::span<float> left, std::span<float> right) const {
  Voice* const voices[1] = {&v};
  float* const lefts[1] = {left.data()};
  float* const rights[1] = {right.data()};
  bool ok[1] = {false};
  render_voices(voices, lefts, rights, std::min(left.size(), right.size()), ok);
  return ok[0];
}

void Bowed::render_voices(std::span<Voice* const> voices, std::span<float* const> lefts,
                          std::span<float* const> rights, size_t frames, std::span<bool> ok) const {
  const auto& val = params.values;
  const size_t n = players;
  const float position = val[index(P::BowPosition)];
  const float depth = val[index(P::VibratoDepth)];
  // The loss cutoff is 2200 Hz at brightness 0, 6700 Hz at 0.5 and 11200 Hz at 1, capped below
  // 0.49 of the rate. m is the one-pole's pole.
  const float cutoff = clamp(9000.0f * val[index(P::Brightness)] + 2200.0f, 1.0f, 0.49f * rate);
  const float alpha = common::one_pole_coefficient(cutoff, rate);
  const float m = 1.0f - alpha;
  // The output gain falls with the square root of the player count: 0.7 for one player, 0.35 for
  // four.
  const float gain = 0.7f / std::sqrt(static_cast<float>(n));
  const float tremolo_step = kTremoloHz / rate;
  const size_t count = voices.size();
  for (size_t k = 0; k < count; ++k) {
    Voice& v = *voices[k];
    // Accent is added before clamping to 0 to 1, so the slope runs from 5 at no pressure to 1 at
    // full.
    const float pressure = clamp(val[index(P::BowPressure)] + v.accent, bounds(0.0f, 1.0f));
    // Friction slope: more pressure widens the sticking region.
    v.slope = 5.0f - 4.0f * pressure;
    // At bow speed 0.5 and full velocity, (0.1 + 0.03) · 1 · 1 = 0.13, reduced to 45% of that at
    // the top of the range.
    v.bow = (0.2f * val[index(P::BowSpeed)] + 0.03f) * (0.65f * v.velocity + 0.35f) *
                    (1.0f - 0.55f * v.high);
    for (size_t h = 0; h < n; ++h) {
      Player& p = v.players[h];
      const float w = kTwoPi * v.bend / p.period;
      // The same w and m give the same delay: the library calls are made
      // again only when one of them has changed (a note, a bend, the
      // brightness).
      const uint32_t w_bits = std::bit_cast<uint32_t>(w);
      const uint32_t m_bits = std::bit_cast<uint32_t>(m);
      if (p.loss_delay_set && p.loss_delay_w == w_bits && p.loss_delay_m == m_bits) continue;
      // Phase delay of the one-pole at w is atan2(m sin w, 1 - m cos w) / w. When w is zero, its w
      // → 0 limit m / (1 - m) is used instead.
      p.loss_delay = w > 0.0f ? std::atan2(m * std::sin(w), 1.0f - m * std::cos(w)) / w
                              : m / (1.0f - m);
      p.loss_delay_w = w_bits;
      p.loss_delay_m = m_bits;
      p.loss_delay_set = true;
    }
  }
  const StringBlock block{position, depth, alpha, gain};
  // Chunks are the outer loop and voice groups the inner one, so every voice finishes a chunk
  // before any voice starts the next. That lets each drive array hold only the current chunk.
  for (size_t start = 0; start < frames; start += kChunk) {
    const size_t len = std::min(kChunk, frames - start);
    for (size_t k = 0; k < count;) {
      const StringsGroup group = next_strings_group(n, count - k, simd);
      for (size_t g = k; g < k + group.voices; ++g) {
        Voice& v = *voices[g];
        // The bow's drive: the envelope and tremolo, stepped in locals (a
        // store to the drive could be one to the voice's envelope, as far
        // as the compiler knows, and each step would go through memory).
        tonvel_dsp::env::Adsr amp = v.amp;
        float tremolo_phase = v.tremolo_phase;
        for (size_t i = 0; i < len; ++i) {
          float e = amp.next();
          if (v.tremolo) {
            tremolo_phase += tremolo_step;
            if (tremolo_phase >= 1.0f) tremolo_phase -= 1.0f;
            // Tremolo swings the drive between 0.1 and 1 times the envelope, at 11 Hz.
            e = e * (0.55f + 0.45f * common::sin_turns(tremolo_phase));
          }
          v.drive[i] = e;
        }
        v.amp = amp;
        v.tremolo_phase = tremolo_phase;
      }
      group.render(voices.data() + k, group.voices, lefts.data() + k, rights.data() + k, start,
                   len, block);
      k += group.voices;
    }
  }
  for (size_t k = 0; k < count; ++k) ok[k] = !voices[k]->amp.idle();
}

namespace {

// The body's resonators side by side, resonator r in lane r % kLaneCount of
// group r / kLaneCount; lanes past the bank's size stay zero. Each lane
// ticks as Biquad::tick does with its coefficients at rest.
struct BodyLanes {
  static constexpr size_t kGroups = 2;
  static constexpr size_t kMax = kGroups * kLaneCount;
  Lanes b0[kGroups]{}, b1[kGroups]{}, b2[kGroups]{}, a1[kGroups]{}, a2[kGroups]{};
  Lanes z1[kGroups]{}, z2[kGroups]{};

  // Copies each resonator's coefficients and state into its lane. store returns only the state,
  // since the coefficients do not change while the bank is in lanes.
  explicit BodyLanes(std::span<const tonvel_dsp::filter::Biquad> bank) {
    for (size_t r = 0; r < bank.size(); ++r) {
      const auto& b = bank[r];
      const size_t g = r / kLaneCount, l = r % kLaneCount;
      b0[g][l] = b.current.b0;
      b1[g][l] = b.current.b1;
      b2[g][l] = b.current.b2;
      a1[g][l] = b.current.a1;
      a2[g][l] = b.current.a2;
      z1[g][l] = b.z1;
      z2[g][l] = b.z2;
    }
  }

  void store(std::span<tonvel_dsp::filter::Biquad> bank) const {
    for (size_t r = 0; r < bank.size(); ++r) {
      bank[r].z1 = z1[r / kLaneCount][r % kLaneCount];
      bank[r].z2 = z2[r / kLaneCount][r % kLaneCount];
    }
  }
};

// Whether the bank can tick in lanes: it fits, and no resonator is gliding
// to new coefficients (the body is tuned once, at prepare).
bool body_fits_lanes(std::span<const tonvel_dsp::filter::Biquad> bank) {
  // A ramp above zero marks a resonator still gliding. Such banks, and banks larger than kMax,
  // take post's scalar loop.
  return bank.size() <= BodyLanes::kMax &&
         std::none_of(bank.begin(), bank.end(), [](const auto& b) { return b.ramp > 0; });
}

// The body's output mixed into the instrument's: every resonator's tick at
// once, their outputs then summed in the bank's order as Bowed::post's
// scalar loop sums them. The coefficients and the state are copied into
// vectors of lane type V (four lanes: two groups; eight: one) that stay in
// registers for the block, so that a frame's state does not go through
// memory on its way to the next. Inlined into one function per instruction
// set.
template <class V>
[[gnu::always_inline]] inline void mix_body(BodyLanes& bank, size_t m, float wet, float dry,
                                            float* left, float* right, size_t n) {
  constexpr size_t kWidth = kLanesOf<V>;
  // kGroups is the number of V vectors that cover kMax lanes; the static_assert rejects a width
  // that does not divide kMax.
  constexpr size_t kGroups = BodyLanes::kMax / kWidth;
  static_assert(kGroups * kWidth == BodyLanes::kMax);
  V b0[kGroups], b1[kGroups], b2[kGroups], a1[kGroups], a2[kGroups], z1[kGroups], z2[kGroups];
  // Copies the bank's lane arrays, byte for byte, into V arrays of the same total size.
  std::memcpy(b0, bank.b0, sizeof b0);
  std::memcpy(b1, bank.b1, sizeof b1);
  std::memcpy(b2, bank.b2, sizeof b2);
  std::memcpy(a1, bank.a1, sizeof a1);
  std::memcpy(a2, bank.a2, sizeof a2);
  std::memcpy(z1, bank.z1, sizeof z1);
  std::memcpy(z2, bank.z2, sizeof z2);
  for (size_t i = 0; i < n; ++i) {
    const float x = (left[i] + right[i]) * 0.5f;
    V xs;
    splat(xs, x);
    alignas(sizeof(V)) float y[BodyLanes::kMax];
    for (size_t g = 0; g < kGroups; ++g) {
      // Transposed direct form II: y = z1 + b0 x, z1 = z2 + b1 x - a1 y, z2 = b2 x - a2 y, with
      // the states flushed.
      const V yg = z1[g] + b0[g] * xs;
      flush_of(z1[g], z2[g] + (b1[g] * xs - a1[g] * yg));
      flush_of(z2[g], b2[g] * xs - a2[g] * yg);
      std::memcpy(y + g * kWidth, &yg, sizeof yg);
    }
    float r = 0.0f;
    // Summing only the first m lanes, in bank order, leaves out the padding lanes and rounds as
    // the scalar loop does.
    for (size_t k = 0; k < m; ++k) r += y[k];
    left[i] = wet * r + dry * left[i];
    right[i] = wet * r + dry * right[i];
  }
  std::memcpy(bank.z1, z1, sizeof z1);
  std::memcpy(bank.z2, z2, sizeof z2);
}

void mix_body_baseline(BodyLanes& bank, size_t m, float wet, float dry, float* left,
                       float* right, size_t n) {
  mix_body<Lanes>(bank, m, wet, dry, left, right, n);
}

// Compiled for AVX2 with eight-lane vectors; post calls it only after checking the processor.
[[gnu::target("avx2")]] void mix_body_avx2(BodyLanes& bank, size_t m, float wet, float dry,
                                           float* left, float* right, size_t n) {
  mix_body<Lanes8>(bank, m, wet, dry, left, right, n);
}

}  // namespace

// body.mix sets the wet and dry gains: 0 gives dry only, 0.5 gives 0.45 wet with 0.8 dry, and 1
// gives 0.9 wet with 0.6 dry.
void Bowed::post(std::span<float> left, std::span<float> right, bool /*pedal*/) {
  const float mix = params.values[index(P::BodyMix)];
  const float wet = 0.9f * mix;
  const float dry = 1.0f - 0.4f * mix;
  const size_t n = std::min(left.size(), right.size());
  // Before prepare the body is empty, so only the dry scaling applies.
  if (body.empty()) {
    for (size_t i = 0; i < n; ++i) {
      left[i] = dry * left[i];
      right[i] = dry * right[i];
    }
    return;
  }
  if (!body_fits_lanes(body)) {
    for (size_t i = 0; i < n; ++i) {
      const float x = (left[i] + right[i]) * 0.5f;
      float r = 0.0f;
      for (auto& b : body) r += b.tick(x);
      left[i] = wet * r + dry * left[i];
      right[i] = wet * r + dry * right[i];
    }
    return;
  }
  BodyLanes bank(body);
  const bool avx2 =
      simd >= SimdLevel::Avx2 && tonvel_dsp::core::simd_level_supported(SimdLevel::Avx2);
  (avx2 ? mix_body_avx2 : mix_body_baseline)(bank, body.size(), wet, dry, left.data(),
                                             right.data(), n);
  // Writing the states back lets the body keep ringing from one block into the next.
  bank.store(body);
}

void Bowed::reset() { common::silence(body); }

// The tail is the longest mode's 0.12 s decay, scaled by √size as in prepare, times 1.5: 0.18 s at
// size 1.
float Bowed::tail_seconds() const {
  return std::sqrt(params.values[index(P::BodySize)]) * 0.12f * 1.5f;
}

}  // namespace tonvel_instruments::engines::bowed
