// The flute: an air jet oscillating at the note frequency, switched by the
// edge's tanh nonlinearity and carrying turbulence noise, drives a
// one-period tube closed by a low-pass end reflection.

#include "tonvel_dsp/core/clamp.hpp"
#include "engines/winds.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "engines/common/vibrato.hpp"
#include "engines/common/build_with_envelope.hpp"
#include "engines/common/sin_turns.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_instruments::engines::winds {

using P = FluteParam;
using tonvel_dsp::params::index;

using tonvel_dsp::core::clamp;

namespace {

using tonvel_base::f32::kTwoPi;
// The tube holds one period down to 60 Hz.
constexpr float kLowestHz = 60.0f;
constexpr float kOutputGain = 0.085f;
// Frames worked out per pass.
constexpr size_t kChunk = 64;
// Lanes of the widest vectors the passes use; a whole number of them fits
// in a chunk.
constexpr size_t kWidest = 16;
static_assert(kChunk % kWidest == 0);

using tonvel_dsp::core::abs_of;
using tonvel_dsp::core::flush_lanes;
using tonvel_dsp::core::kLaneCount;
using tonvel_dsp::core::Lanes;
using tonvel_dsp::core::Lanes16;
using tonvel_dsp::core::Lanes8;
using tonvel_dsp::core::load_lanes;
using tonvel_dsp::core::SimdLevel;
using tonvel_dsp::core::splat;
using tonvel_dsp::core::store_lanes;

// What a chunk's passes hand on, frame by frame; the lane passes read and
// write whole vectors, past the end of a short chunk.
struct FluteFrames {
  float env[kChunk];
  float vibrato_phase[kChunk];
  float vibrato_ramp[kChunk];
  float step[kChunk];  // jet phase increment, turns
  float delay[kChunk];  // tube read delay, samples
  float jet_phase[kChunk];
  float jet[kChunk];  // the jet's flow into the tube
  float breath[kChunk];  // gain of the breath noise into the tube
};

}  // namespace

BuildResult flute_build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  return common::build_with_envelope<Flute>(flute_desc(), spec, false, seed);
}

Flute::Flute(params::Resolved resolved, common::EnvSettings env_settings)
    : WindSettings(std::move(resolved), env_settings, P{}) {}

FluteVoice Flute::make_voice(float sample_rate) const {
  FluteVoice v;
  make_common(v, sample_rate, kLowestHz);
  v.low7000 = tonvel_dsp::filter::OnePole(7000.0f, sample_rate);
  v.low500 = tonvel_dsp::filter::OnePole(500.0f, sample_rate);
  return v;
}

void Flute::start(FluteVoice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  start_common(v, note, note_seed);
  v.low7000.state = 0.0f;
  v.low500.state = 0.0f;
  v.jet_phase = 0.0f;
  v.freq = note.freq;
}

namespace {

// What one voice holds still through a call: breath, jet shape, end
// reflection and the vibrato's reach.
struct FluteBlock {
  float l;  // breath level
  float g;  // jet gain into the edge
  float o;  // jet offset from the edge
  float bias;
  float noise;
  Reflection refl;
  float depth;
  float top;  // highest jet frequency, Hz
  float pitch;  // Hz, with the bend
  float amount;
};

FluteBlock block_of(const Flute& f, FluteVoice& v) {
  const auto& val = f.params.values;
  FluteBlock b{};
  b.l = (val[index(P::Breath)] * 0.75f + 0.25f) * (v.velocity * 0.6f + 0.4f);
  b.g = 2.6f * b.l + 0.5f;
  b.o = 0.6f * val[index(P::JetOffset)];
  // Removes the jet's constant offset, so that a silent jet gives no flow.
  b.bias = common::tanh_pade(b.g * b.o);
  b.noise = val[index(P::Noise)];
  const float rate = f.rate;
  const float fc = clamp(val[index(P::Brightness)] * 7000.0f + 1200.0f, 1.0f, 0.49f * rate);
  b.refl = v.reflection_design.design(fc, kTwoPi * v.freq * v.bend / rate, rate);
  b.depth = val[f.vibrato_depth];
  b.top = 0.24f * rate;
  b.pitch = v.freq * v.bend;
  b.amount = v.vibrato.amount;
  return b;
}

// A chunk's passes up to the tube: everything that does not hear the tube,
// the recursions one frame at a time and the rest in lanes, leaving the
// tube's read delays, jet and breath gain in fr. First the envelope and
// vibrato, then the rest (drive_of). The breath noise is made in the tube
// loop.
void envelope_of(FluteVoice& v, FluteFrames& fr, size_t len) {
  // The lanes past a short chunk's end compute on zeros, never read.
  for (size_t i = len; i % kWidest != 0; ++i) {
    fr.env[i] = fr.vibrato_phase[i] = fr.vibrato_ramp[i] = fr.jet_phase[i] = 0.0f;
  }
  // The states in locals: the stores to fr would otherwise make the
  // compiler store and reload them every frame.
  auto env = v.env;
  auto vibrato = v.vibrato;
  for (size_t i = 0; i < len; ++i) {
    fr.env[i] = env.next();
    vibrato.advance();
    fr.vibrato_phase[i] = vibrato.phase;
    fr.vibrato_ramp[i] = vibrato.ramp;
  }
  v.env = env;
  v.vibrato = vibrato;
}

// The pitch pass of drive_of in vectors V of lanes.hpp: the jet's phase
// step and the tube's read delay of W frames at a time.
template <class V>
[[gnu::always_inline]] inline void pitch_pass(const FluteBlock& b, float rate, FluteFrames& fr,
                                              size_t len) {
  constexpr size_t W = sizeof(V) / sizeof(float);
  V top, shortest;
  splat(top, b.top);
  splat(shortest, 2.0f);
  for (size_t i = 0; i < len; i += W) {
    V phase, ramp, m;
    std::memcpy(&phase, &fr.vibrato_phase[i], sizeof phase);
    std::memcpy(&ramp, &fr.vibrato_ramp[i], sizeof ramp);
    common::vibrato_factor_of(m, phase, ramp, b.amount, b.depth);
    // std::min and std::max with their NaN rules, as min_lanes and max_lanes.
    const V wanted = b.pitch * m;
    const V f = top < wanted ? top : wanted;
    const V step = f / rate;
    const V d = rate / f - b.refl.phase_delay;
    const V delay = d < shortest ? shortest : d;
    std::memcpy(&fr.step[i], &step, sizeof step);
    std::memcpy(&fr.delay[i], &delay, sizeof delay);
  }
}

// The jet pass of drive_of in vectors V: the jet and the gain of the breath
// noise into the tube, W frames at a time.
template <class V>
[[gnu::always_inline]] inline void jet_pass(const FluteBlock& b, FluteFrames& fr, size_t len) {
  constexpr size_t W = sizeof(V) / sizeof(float);
  const float l = b.l;
  for (size_t i = 0; i < len; i += W) {
    V phase, e, s, edge, a;
    std::memcpy(&phase, &fr.jet_phase[i], sizeof phase);
    std::memcpy(&e, &fr.env[i], sizeof e);
    common::sin_turns_of(s, phase);
    common::tanh_pade_of(edge, b.g * (b.o + s));
    const V jet = e * e * l * (edge - b.bias);
    abs_of(a, s);
    const V breath = (0.5f * a + 0.5f) * e * l * 0.5f * b.noise;
    std::memcpy(&fr.jet[i], &jet, sizeof jet);
    std::memcpy(&fr.breath[i], &breath, sizeof breath);
  }
}

void pitch_pass_baseline(const FluteBlock& b, float rate, FluteFrames& fr, size_t len) {
  pitch_pass<Lanes>(b, rate, fr, len);
}
[[gnu::target("avx2")]] void pitch_pass_avx2(const FluteBlock& b, float rate, FluteFrames& fr,
                                             size_t len) {
  pitch_pass<Lanes8>(b, rate, fr, len);
}
[[gnu::target("avx512f")]] void pitch_pass_avx512(const FluteBlock& b, float rate,
                                                  FluteFrames& fr, size_t len) {
  pitch_pass<Lanes16>(b, rate, fr, len);
}
void jet_pass_baseline(const FluteBlock& b, FluteFrames& fr, size_t len) {
  jet_pass<Lanes>(b, fr, len);
}
[[gnu::target("avx2")]] void jet_pass_avx2(const FluteBlock& b, FluteFrames& fr, size_t len) {
  jet_pass<Lanes8>(b, fr, len);
}
[[gnu::target("avx512f")]] void jet_pass_avx512(const FluteBlock& b, FluteFrames& fr,
                                                size_t len) {
  jet_pass<Lanes16>(b, fr, len);
}

// The rest of a chunk's passes: the pitch in lanes, the jet phase one frame
// at a time, the jet in lanes, each pass in the widest vectors `level` has.
void drive_of(const FluteBlock& b, float rate, SimdLevel level, FluteVoice& v, FluteFrames& fr,
              size_t len) {
  if (level >= SimdLevel::Avx512) {
    pitch_pass_avx512(b, rate, fr, len);
  } else if (level >= SimdLevel::Avx2) {
    pitch_pass_avx2(b, rate, fr, len);
  } else {
    pitch_pass_baseline(b, rate, fr, len);
  }
  float jet_phase = v.jet_phase;
  for (size_t i = 0; i < len; ++i) {
    jet_phase = jet_phase + fr.step[i];
    if (jet_phase >= 1.0f) jet_phase -= 1.0f;
    fr.jet_phase[i] = jet_phase;
  }
  v.jet_phase = jet_phase;
  if (level >= SimdLevel::Avx512) {
    jet_pass_avx512(b, fr, len);
  } else if (level >= SimdLevel::Avx2) {
    jet_pass_avx2(b, fr, len);
  } else {
    jet_pass_baseline(b, fr, len);
  }
}

// The tube loop of one voice, with its breath noise band-limited to
// 500–7000 Hz: the noise filters' recursions and the tube's wait on
// nothing of each other, so the processor overlaps them.
void tube(FluteVoice& v, const FluteBlock& b, const FluteFrames& fr, size_t len, float* left,
          float* right) {
  float reflection = v.reflection;
  common::DcBlocker dc = v.dc;
  auto noise = v.noise;
  auto low7000 = v.low7000;
  auto low500 = v.low500;
  for (size_t i = 0; i < len; ++i) {
    const float high = low7000.tick(noise.bipolar());
    const float band = high - low500.tick(high);
    const float y = v.tube.read_linear(fr.delay[i]);
    reflection = tonvel_dsp::core::flush(reflection + b.refl.t * (y - reflection));
    v.tube.write((fr.jet[i] + fr.breath[i] * band) + 0.93f * reflection);
    const float out = tonvel_dsp::core::flush(dc.tick(y - 0.465f * reflection)) * kOutputGain;
    left[i] = out;
    right[i] = out;
  }
  v.reflection = reflection;
  v.dc = dc;
  v.noise = noise;
  v.low7000 = low7000;
  v.low500 = low500;
}

// The tube loop of G voices side by side, voice j in lane j: its noise,
// reads and writes one voice at a time, the noise filters, reflection and
// DC blocker in lanes. Each lane does the operations of one voice's own
// loop, in its order; the voices' recursions overlap instead of waiting on
// each other.
template <size_t G>
void tube_lanes(FluteVoice* const* voices, const FluteBlock* blocks, const FluteFrames* fr,
                size_t len, float* const* lefts, float* const* rights, size_t start) {
  static_assert(G >= 2 && G <= kLaneCount);
  float t[kLaneCount] = {};
  float state[kLaneCount] = {};
  float x_prev[kLaneCount] = {};
  float y_prev[kLaneCount] = {};
  float r[kLaneCount] = {};
  float* line[G];
  uint32_t mask[G];
  uint32_t at[G];
  Lanes c7000{}, c500{}, s7000{}, s500{};
  decltype(FluteVoice::noise) noise[G];
  for (size_t j = 0; j < G; ++j) {
    FluteVoice& v = *voices[j];
    noise[j] = v.noise;
    c7000[j] = v.low7000.coefficient;
    c500[j] = v.low500.coefficient;
    s7000[j] = v.low7000.state;
    s500[j] = v.low500.state;
    t[j] = blocks[j].refl.t;
    state[j] = v.reflection;
    x_prev[j] = v.dc.x_prev;
    y_prev[j] = v.dc.y_prev;
    r[j] = v.dc.r;
    line[j] = v.tube.buffer.data();
    mask[j] = v.tube.mask;
    at[j] = v.tube.write_index;
  }
  const Lanes tl = load_lanes(t);
  const Lanes rl = load_lanes(r);
  Lanes reflection = load_lanes(state);
  Lanes xp = load_lanes(x_prev);
  Lanes yp = load_lanes(y_prev);
  for (size_t i = 0; i < len; ++i) {
    // Lanes filled in registers: a vector load of scalar stores would wait
    // for them to reach the cache.
    Lanes w{}, y{}, jet{}, breath{};
    for (size_t j = 0; j < G; ++j) {
      w[j] = noise[j].bipolar();
      y[j] = tonvel_dsp::core::read_linear_strided(line[j], 1, mask[j], at[j], fr[j].delay[i]);
      jet[j] = fr[j].jet[i];
      breath[j] = fr[j].breath[i];
    }
    s7000 = flush_lanes(s7000 + c7000 * (w - s7000));
    s500 = flush_lanes(s500 + c500 * (s7000 - s500));
    const Lanes drive = jet + breath * (s7000 - s500);
    reflection = flush_lanes(reflection + tl * (y - reflection));
    const Lanes into = drive + 0.93f * reflection;
    // The DC blocker keeps its output flushed; the output is flushed too.
    const Lanes x = y - 0.465f * reflection;
    const Lanes dc = x - xp + rl * yp;
    xp = x;
    yp = flush_lanes(dc);
    const Lanes out = flush_lanes(dc) * kOutputGain;
    for (size_t j = 0; j < G; ++j) {
      line[j][at[j]] = into[j];
      at[j] = (at[j] + 1) & mask[j];
      lefts[j][start + i] = out[j];
      rights[j][start + i] = out[j];
    }
  }
  store_lanes(state, reflection);
  store_lanes(x_prev, xp);
  store_lanes(y_prev, yp);
  for (size_t j = 0; j < G; ++j) {
    FluteVoice& v = *voices[j];
    v.noise = noise[j];
    v.low7000.state = s7000[j];
    v.low500.state = s500[j];
    v.reflection = state[j];
    v.dc.x_prev = x_prev[j];
    v.dc.y_prev = y_prev[j];
    v.tube.write_index = at[j];
  }
}

void tube_group(size_t count, FluteVoice* const* voices, const FluteBlock* blocks,
                const FluteFrames* fr, size_t len, float* const* lefts, float* const* rights,
                size_t start) {
  switch (count) {
    case 1: tube(*voices[0], blocks[0], fr[0], len, lefts[0] + start, rights[0] + start); break;
    case 2: tube_lanes<2>(voices, blocks, fr, len, lefts, rights, start); break;
    case 3: tube_lanes<3>(voices, blocks, fr, len, lefts, rights, start); break;
    default: tube_lanes<4>(voices, blocks, fr, len, lefts, rights, start); break;
  }
}

}  // namespace

bool Flute::render(FluteVoice& v, std::span<float> left, std::span<float> right) const {
  const FluteBlock b = block_of(*this, v);
  const SimdLevel level = std::min(simd, tonvel_dsp::core::best_simd_level());
  const size_t n = std::min(left.size(), right.size());
  for (size_t start = 0; start < n; start += kChunk) {
    const size_t len = std::min(kChunk, n - start);
    FluteFrames fr;
    envelope_of(v, fr, len);
    drive_of(b, rate, level, v, fr, len);
    tube(v, b, fr, len, left.data() + start, right.data() + start);
  }
  return !v.env.idle();
}

void Flute::render_voices(std::span<FluteVoice* const> voices, std::span<float* const> lefts,
                          std::span<float* const> rights, size_t frames,
                          std::span<bool> ok) const {
  const SimdLevel level = std::min(simd, tonvel_dsp::core::best_simd_level());
  for (size_t first = 0; first < voices.size(); first += kLaneCount) {
    const size_t count = std::min(kLaneCount, voices.size() - first);
    FluteVoice* const* group = voices.data() + first;
    FluteBlock blocks[kLaneCount];
    for (size_t j = 0; j < count; ++j) blocks[j] = block_of(*this, *group[j]);
    for (size_t start = 0; start < frames; start += kChunk) {
      const size_t len = std::min(kChunk, frames - start);
      FluteFrames fr[kLaneCount];
      for (size_t j = 0; j < count; ++j) envelope_of(*group[j], fr[j], len);
      for (size_t j = 0; j < count; ++j) drive_of(blocks[j], rate, level, *group[j], fr[j], len);
      tube_group(count, group, blocks, fr, len, lefts.data() + first, rights.data() + first, start);
    }
    for (size_t j = 0; j < count; ++j) ok[first + j] = !group[j]->env.idle();
  }
}

}  // namespace tonvel_instruments::engines::winds
