#include "engines/bowed.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/lanes.hpp"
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
constexpr CorrectionPoint kCorrection[] = {{48, 0.1f}, {60, 0.5f}, {72, 0.9f},
                                           {80, 1.3f}, {84, 2.3f}, {88, 4.8f},
                                           {92, 6.5f}, {96, 6.8f}, {100, 12.0f}};

struct BodyMode {
  float freq;  // Hz at body.size 1
  float t60;   // seconds at body.size 1
};
constexpr BodyMode kBodyModes[] = {{278, 0.12f}, {455, 0.10f}, {540, 0.08f},
                                   {712, 0.07f}, {1090, 0.05f}, {2420, 0.03f}};

using tonvel_dsp::core::abs_lanes;
using tonvel_dsp::core::all_lanes;
using tonvel_dsp::core::flush_lanes;
using tonvel_dsp::core::kLaneCount;
using tonvel_dsp::core::Lanes;
using tonvel_dsp::core::load_lanes;
using tonvel_dsp::core::max_lanes;
using tonvel_dsp::core::min_lanes;
using tonvel_dsp::core::store_lanes;

// The strings (players) being rendered together, one per lane: its player,
// its voice's place among the voices rendered, and the per-sample state it
// carries, held in registers for the length of a chunk. Lanes past `count`
// compute on zeros and are never read or written back.
struct StringLanes {
  std::array<Player*, kLaneCount> players{};
  std::array<size_t, kLaneCount> voice{};
  size_t count = 0;
  Lanes loss{}, period{}, loss_delay{}, gain_left{}, gain_right{};
  // common::Vibrato's fields.
  Lanes phase{}, increment{}, amount{}, ramp{}, ramp_increment{};
  // Of the string's voice: its bend, bow speed and friction slope.
  Lanes bend{}, bow{}, slope{};

  // common::Vibrato::step of each lane, by the same operations.
  Lanes vibrato_step(float depth) {
    phase += increment;
    phase = phase >= all_lanes(1.0f) ? phase - 1.0f : phase;
    ramp = ramp < all_lanes(1.0f) ? min_lanes(ramp + ramp_increment, all_lanes(1.0f)) : ramp;
    const Lanes e = common::sin_turns_lanes(phase) * amount * ramp * ramp * depth * 0.057762265f;
    return 1.0f + e + e * e / 2.0f + e * e * e / 6.0f;
  }

  void load(std::span<Voice* const> voices) {
    constexpr size_t kFields = 13;
    alignas(16) float at[kFields][kLaneCount] = {};
    for (size_t j = 0; j < count; ++j) {
      const Player& p = *players[j];
      const Voice& v = *voices[voice[j]];
      const float fields[kFields] = {p.loss,          p.period,          p.loss_delay,
                                     p.gain_left,     p.gain_right,      p.vibrato.phase,
                                     p.vibrato.increment, p.vibrato.amount, p.vibrato.ramp,
                                     p.vibrato.ramp_increment, v.bend, v.bow, v.slope};
      for (size_t f = 0; f < kFields; ++f) at[f][j] = fields[f];
    }
    // Field by field, so that no pointer to the lanes escapes and they can
    // stay in registers.
    loss = load_lanes(at[0]);
    period = load_lanes(at[1]);
    loss_delay = load_lanes(at[2]);
    gain_left = load_lanes(at[3]);
    gain_right = load_lanes(at[4]);
    phase = load_lanes(at[5]);
    increment = load_lanes(at[6]);
    amount = load_lanes(at[7]);
    ramp = load_lanes(at[8]);
    ramp_increment = load_lanes(at[9]);
    bend = load_lanes(at[10]);
    bow = load_lanes(at[11]);
    slope = load_lanes(at[12]);
  }

  // Writes back what a chunk changes: the loss filter and the vibrato.
  void store() const {
    alignas(16) float l[kLaneCount], p[kLaneCount], r[kLaneCount];
    store_lanes(l, loss);
    store_lanes(p, phase);
    store_lanes(r, ramp);
    for (size_t j = 0; j < count; ++j) {
      players[j]->loss = l[j];
      players[j]->vibrato.phase = p[j];
      players[j]->vibrato.ramp = r[j];
    }
  }
};

// What every string of the instrument shares during a render.
struct StringBlock {
  float position;  // bowing point, fraction of the string
  float depth;  // vibrato depth, semitones
  float alpha;  // coefficient of the bridge loss
};

// Frames start … start + len − 1 of the strings in `lanes`, each string's
// output added to its voice's.
void render_strings(StringLanes lanes, std::span<Voice* const> voices, std::span<float* const> lefts,
                    std::span<float* const> rights, size_t start, size_t len, const StringBlock& block) {
  const float position = block.position;
  const float depth = block.depth;
  const float alpha = block.alpha;
  lanes.load(voices);
  const size_t count = lanes.count;
  for (size_t i = 0; i < len; ++i) {
    alignas(16) float drive_at[kLaneCount] = {};
    for (size_t j = 0; j < count; ++j) drive_at[j] = voices[lanes.voice[j]]->drive[i];
    const Lanes e = load_lanes(drive_at);
    const Lanes mv = lanes.vibrato_step(depth);
    const Lanes loop = max_lanes(lanes.period / (lanes.bend * mv) - lanes.loss_delay, all_lanes(4.0f));
    const Lanes a = max_lanes(position * loop, all_lanes(1.0f));
    const Lanes b = max_lanes(loop - a, all_lanes(1.0f));
    alignas(16) float a_at[kLaneCount], b_at[kLaneCount];
    store_lanes(a_at, a);
    store_lanes(b_at, b);
    alignas(16) float bridge_at[kLaneCount] = {}, nut_at[kLaneCount] = {};
    for (size_t j = 0; j < count; ++j) {
      bridge_at[j] = lanes.players[j]->bridge.read_linear(a_at[j]);
      nut_at[j] = lanes.players[j]->nut.read_linear(b_at[j]);
    }
    const Lanes from_bridge = load_lanes(bridge_at);
    // The nut inverts: the wave arriving from it is -from_nut.
    const Lanes from_nut = load_lanes(nut_at);
    lanes.loss = flush_lanes(lanes.loss + alpha * (from_bridge - lanes.loss));
    const Lanes reflected = -0.95f * lanes.loss;
    Lanes delta = lanes.bow * e - (reflected - from_nut);
    // Stick-slip friction as a function of the velocity difference.
    const Lanes q = abs_lanes(lanes.slope * (delta + 0.001f)) + 0.75f;
    const Lanes q2 = q * q;
    delta = delta * min_lanes(1.0f / (q2 * q2), all_lanes(1.0f));
    alignas(16) float to_nut[kLaneCount], to_bridge[kLaneCount], out_left[kLaneCount],
        out_right[kLaneCount];
    store_lanes(to_nut, reflected + delta);
    store_lanes(to_bridge, delta - from_nut);
    store_lanes(out_left, lanes.gain_left * from_bridge);
    store_lanes(out_right, lanes.gain_right * from_bridge);
    for (size_t j = 0; j < count; ++j) {
      lanes.players[j]->nut.write(to_nut[j]);
      lanes.players[j]->bridge.write(to_bridge[j]);
      lefts[lanes.voice[j]][start + i] += out_left[j];
      rights[lanes.voice[j]][start + i] += out_right[j];
    }
  }
  lanes.store();
}

}  // namespace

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

void Bowed::prepare(float sample_rate) {
  rate = sample_rate;
  const float s = params.values[index(P::BodySize)];
  body.clear();
  for (const BodyMode& m : kBodyModes) {
    body.push_back(common::resonator(m.freq / s, m.t60 * std::sqrt(s), rate));
  }
}

Voice Bowed::make_voice(float sample_rate) const {
  const size_t nut = tonvel_base::saturating_cast<size_t>(std::floor(sample_rate / 20.0f));
  const Player player{.nut = tonvel_dsp::core::DelayLine(nut),
                      .bridge = tonvel_dsp::core::DelayLine(nut / 2)};
  return Voice{.players = {player, player, player, player},
               .amp = tonvel_dsp::env::Adsr(sample_rate)};
}

void Bowed::start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  const auto& val = params.values;
  using common::unit_of;
  using common::xorshift32;
  uint32_t c = common::noise_state(note_seed);
  const float k = std::exp2(-correction_cents(note.pitch) / 1200.0f);
  const size_t n = players;
  const float spread = val[index(P::PlayersDetune)];
  const float width = val[index(P::Width)];
  const float vib_rate = val[index(P::VibratoRate)];
  const float vib_ramp = 1.0f / (rate * std::max(val[index(P::VibratoDelay)], 0.001f));
  for (size_t h = 0; h < n; ++h) {
    Player& p = v.players[h];
    p.nut.clear();
    p.bridge.clear();
    p.loss = 0.0f;
    // Position of the player in the section, -0.5 to 0.5.
    const float place = n == 1 ? 0.0f
                               : static_cast<float>(h) / static_cast<float>(n - 1);
    if (n == 1) {
      p.detune = 1.0f;
    } else {
      c = xorshift32(c);
      const float r = 2.0f * unit_of(c) - 1.0f;
      p.detune = std::exp2((spread * (place - 0.5f) + 0.02f * r) / 12.0f);
    }
    p.period = rate / (k * note.freq * p.detune);
    const uint32_t t = xorshift32(c);
    p.vibrato.increment = vib_rate * (1.0f + 0.08f * (2.0f * unit_of(t) - 1.0f)) / rate;
    c = xorshift32(t);
    p.vibrato.phase = unit_of(c);
    p.vibrato.amount = 1.0f;
    p.vibrato.ramp = 0.0f;
    p.vibrato.ramp_increment = vib_ramp;
    const float pan = n == 1 ? 0.0f : width * (2.0f * place - 1.0f);
    const auto gains = common::equal_power_pan(clamp(pan, bounds(-1.0f, 1.0f)));
    p.gain_left = gains.left;
    p.gain_right = gains.right;
  }
  v.velocity = common::unit_velocity(note.velocity);
  v.bend = 1.0f;
  v.high = clamp((note.pitch - 82.0f) / 10.0f, bounds(0.0f, 1.0f));
  v.tremolo = note.articulation == tonvel_ir::music::Articulation::Tremolo;
  v.tremolo_phase = 0.0f;
  v.accent = common::accented(note.articulation) ? 0.15f : 0.0f;
  common::EnvSettings shaped = env;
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
  const float cutoff = clamp(9000.0f * val[index(P::Brightness)] + 2200.0f, 1.0f, 0.49f * rate);
  const float alpha = common::one_pole_coefficient(cutoff, rate);
  const float m = 1.0f - alpha;
  const float gain = 0.7f / std::sqrt(static_cast<float>(n));
  const float tremolo_step = kTremoloHz / rate;
  const size_t count = voices.size();
  for (size_t k = 0; k < count; ++k) {
    Voice& v = *voices[k];
    const float pressure = clamp(val[index(P::BowPressure)] + v.accent, bounds(0.0f, 1.0f));
    // Friction slope: more pressure widens the sticking region.
    v.slope = 5.0f - 4.0f * pressure;
    v.bow = (0.2f * val[index(P::BowSpeed)] + 0.03f) * (0.65f * v.velocity + 0.35f) *
                    (1.0f - 0.55f * v.high);
    for (size_t h = 0; h < n; ++h) {
      Player& p = v.players[h];
      const float w = kTwoPi * v.bend / p.period;
      p.loss_delay = w > 0.0f ? std::atan2(m * std::sin(w), 1.0f - m * std::cos(w)) / w
                              : m / (1.0f - m);
    }
  }
  for (size_t start = 0; start < frames; start += kChunk) {
    const size_t len = std::min(kChunk, frames - start);
    // The bow's drive of each voice: its envelope and tremolo.
    for (size_t k = 0; k < count; ++k) {
      Voice& v = *voices[k];
      for (size_t i = 0; i < len; ++i) {
        float e = v.amp.next();
        if (v.tremolo) {
          v.tremolo_phase += tremolo_step;
          if (v.tremolo_phase >= 1.0f) v.tremolo_phase -= 1.0f;
          e = e * (0.55f + 0.45f * common::sin_turns(v.tremolo_phase));
        }
        v.drive[i] = e;
      }
      std::fill_n(lefts[k] + start, len, 0.0f);
      std::fill_n(rights[k] + start, len, 0.0f);
    }
    // Every string of every voice, four at a time in voice and player
    // order, so that each voice's players are summed in their order.
    StringLanes lanes;
    for (size_t k = 0; k < count; ++k) {
      for (size_t h = 0; h < n; ++h) {
        lanes.players[lanes.count] = &voices[k]->players[h];
        lanes.voice[lanes.count] = k;
        lanes.count += 1;
        const bool last = k + 1 == count && h + 1 == n;
        if (lanes.count == kLaneCount || last) {
          render_strings(lanes, voices, lefts, rights, start, len, {position, depth, alpha});
          lanes.count = 0;
        }
      }
    }
    for (size_t k = 0; k < count; ++k) {
      for (size_t i = start; i < start + len; ++i) {
        lefts[k][i] = gain * lefts[k][i];
        rights[k][i] = gain * rights[k][i];
      }
    }
  }
  for (size_t k = 0; k < count; ++k) ok[k] = !voices[k]->amp.idle();
}

void Bowed::post(std::span<float> left, std::span<float> right, bool /*pedal*/) {
  const float mix = params.values[index(P::BodyMix)];
  const float wet = 0.9f * mix;
  const float dry = 1.0f - 0.4f * mix;
  const size_t n = std::min(left.size(), right.size());
  for (size_t i = 0; i < n; ++i) {
    if (body.empty()) {
      left[i] = dry * left[i];
      right[i] = dry * right[i];
      continue;
    }
    const float x = (left[i] + right[i]) * 0.5f;
    float r = 0.0f;
    for (auto& b : body) r += b.tick(x);
    left[i] = wet * r + dry * left[i];
    right[i] = wet * r + dry * right[i];
  }
}

void Bowed::reset() { common::silence(body); }

float Bowed::tail_seconds() const {
  return std::sqrt(params.values[index(P::BodySize)]) * 0.12f * 1.5f;
}

}  // namespace tonvel_instruments::engines::bowed
