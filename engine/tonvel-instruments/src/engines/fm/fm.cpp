/*
 * Renders the four-operator FM voice. `start` clears each operator's phase and output history,
 * sets and triggers its envelope, and turns its ratio into a per-sample phase increment. `render`
 * picks the routing once per block, copies the voice into local `Operators`, runs the matching
 * `run<A>` sample by sample, and writes the state back. Each modulator's output is scaled by its
 * level, its envelope and a velocity-dependent depth of up to 4π radians before it enters the next
 * operator's phase. A voice ends when its master envelope goes idle, or, in routings 1 to 3, when
 * operator 1 has decayed below a floor.
 */
#include "engines/fm.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_dsp/core/clamp.hpp"
#include "engines/common/build_with_envelope.hpp"
#include "engines/common/start_envelope.hpp"
#include "engines/common/velocity.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_instruments::engines::fm {

using P = Param;
using tonvel_dsp::params::index;

namespace {

using tonvel_base::f32::kTwoPi;
// This is the largest modulation index. A modulator at level 1, with its envelope at 1 and full
// depth, shifts the target's phase by up to 4π radians, which is two turns.
constexpr float kFourPi = 12.566371f;
// Below this, operator 1's decayed envelope ends a single-carrier voice.
constexpr float kCarrierEnd = 1e-4f;

// These are offsets inside an operator's five-row block. For example, operator 3 (i = 2) finds its
// decay at index(Op1Ratio) + 5·2 + 3.
enum Slot : size_t { kRatio = 0, kLevel = 1, kAttack = 2, kDecay = 3, kSustain = 4 };

// The routing as a number 1 to 6; anything else plays as 6 (additive).
int algorithm_of(float value) {
  // Rounding makes 4.4 play routing 4, and 4.5 plays 5 because halves round away from zero. A
  // value of 0.4 rounds to 0, and NaN fails both comparisons, so both fall through to 6.
  const float a = std::round(value);
  return (a >= 1.0f && a <= 5.0f) ? static_cast<int>(a) : 6;
}

}  // namespace

BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  // Resolving the parameters and reading the envelope settings are both done by
  // `build_with_envelope`. The tuning argument is ignored.
  return common::build_with_envelope<Fm>(desc(), spec, false, seed);
}

Fm::Fm(params::Resolved resolved, common::EnvSettings env_settings)
    : params(std::move(resolved)),
      env(env_settings) {}

// All five envelopes get only the sample rate here. Their times are set in `start`, so a voice
// must be started before it is rendered.
Voice Fm::make_voice(float sample_rate) const {
  Voice v;
  for (auto& e : v.op_env) e = tonvel_dsp::env::Adsr(sample_rate);
  v.master = tonvel_dsp::env::Adsr(sample_rate);
  return v;
}

// FM uses no randomness, so the note seed is unused.
void Fm::start(Voice& v, const instrument::NoteOn& note, uint64_t /*note_seed*/) const {
  const auto& val = params.values;
  v.freq = note.freq;
  v.bend = 1.0f;
  v.velocity = common::unit_velocity(note.velocity);
  for (size_t i = 0; i < kOperators; ++i) {
    // This is the first row of operator i's block. Adding a `Slot` offset to it selects one of
    // that operator's five values.
    const size_t at = index(P::Op1Ratio) + kOperatorParams * i;
    v.phase[i] = 0.0f;
    v.last[i] = 0.0f;
    v.before[i] = 0.0f;
    auto& e = v.op_env[i];
    e.reset();
    // Operator envelopes release with the master release time.
    e.set(val[at + kAttack], val[at + kDecay], val[at + kSustain], env.release);
    // All four envelopes start together with the note. `release` later ends them at the same
    // moment as the master.
    e.trigger();
    // An operator at or above 0.45 of the rate would alias: it stays still.
    const float f = v.freq * val[at + kRatio];
    // Example: a 440 Hz note at ratio 14 gives 6160 Hz. At 48 kHz that is under 21600, so the
    // increment is about 0.1283 turns. At 1760 Hz the same ratio gives 24640 Hz, and the increment
    // becomes 0.
    v.increment[i] = f < 0.45f * rate ? f / rate : 0.0f;
  }
  // The master envelope starts after the operators and uses the instrument's shared envelope
  // settings.
  common::start_envelope(v.master, env);
}

namespace {

// A voice's operators while it renders, held in locals (the output stores
// would otherwise make the compiler reload them every sample).
struct Operators {
  std::array<float, kOperators> phase;
  std::array<float, kOperators> last;
  std::array<float, kOperators> before;
  // `render` fills this every block as v.bend·v.increment.
  std::array<float, kOperators> step;  // phase increment with the bend
  std::array<tonvel_dsp::env::Adsr, kOperators> env;

  // Returns sin(2π·phase + modulation), with the modulation in radians. It moves the history along
  // (before ← last ← y) so the feedback on the next sample sees this output. One subtraction wraps
  // the phase as long as the step stays below one turn.
  float op(size_t i, float modulation) {
    const float y = std::sin(kTwoPi * phase[i] + modulation);
    before[i] = last[i];
    last[i] = y;
    phase[i] = phase[i] + step[i];
    if (phase[i] >= 1.0f) phase[i] -= 1.0f;
    return y;
  }
};

// These constants are fixed for a block: each operator's level, the feedback amount `beta`, the
// modulation `depth` in radians, and the output `gain`.
struct Shape {
  std::array<float, kOperators> level;
  float beta;
  float depth;
  float gain;
};

// The samples of routing A (1 to 6), the routing chosen once per block.
template <int A>
void run(Operators& ops, tonvel_dsp::env::Adsr& master, const Shape& k, std::span<float> left,
         std::span<float> right) {
  const float depth = k.depth;
  for (size_t n = 0; n < left.size(); ++n) {
    std::array<float, kOperators> g{};
    // Every operator's envelope advances once per sample in every routing, so switching the
    // routing mid-note keeps the envelopes in step.
    for (size_t i = 0; i < kOperators; ++i) g[i] = k.level[i] * ops.env[i].next();
    // Operator 4 runs first because every routing except 6 feeds its output into another operator
    // on the same sample. Its own phase is pushed by beta times the average of its last two
    // outputs, which smooths the feedback loop.
    const float y4 = ops.op(3, k.beta * (ops.last[3] + ops.before[3]) / 2.0f);
    float s = 0.0f;
    if constexpr (A == 1) {
      // Routing 1 chain. Each modulator runs before its target, so modulation is applied on the
      // same sample. Example: with depth 4π, g[3] = 0.25 and y4 = 1, operator 3 is shifted by π
      // radians.
      const float y3 = ops.op(2, depth * (g[3] * y4));
      const float y2 = ops.op(1, depth * (g[2] * y3));
      s = g[0] * ops.op(0, depth * (g[1] * y2));
    } else if constexpr (A == 2) {
      // Operator 3 is unmodulated here, but it still runs so its phase keeps advancing.
      const float y3 = ops.op(2, 0.0f);
      const float y2 = ops.op(1, depth * (g[3] * y4 + g[2] * y3));
      s = g[0] * ops.op(0, depth * (g[1] * y2));
    } else if constexpr (A == 3) {
      const float y3 = ops.op(2, depth * (g[3] * y4));
      const float y2 = ops.op(1, 0.0f);
      s = g[0] * ops.op(0, depth * (g[2] * y3 + g[1] * y2));
    } else if constexpr (A == 4) {
      const float y3 = ops.op(2, depth * (g[3] * y4));
      const float y2 = ops.op(1, 0.0f);
      // Operators 1 and 3 are both carriers. `run` scales each carrier output by its own g, so
      // both envelopes shape loudness directly.
      const float y1 = ops.op(0, depth * (g[1] * y2));
      s = g[0] * y1 + g[2] * y3;
    } else if constexpr (A == 5) {
      // One shared modulation value drives all three carriers from operator 4.
      const float x = depth * (g[3] * y4);
      const float y3 = ops.op(2, x);
      const float y2 = ops.op(1, x);
      const float y1 = ops.op(0, x);
      s = g[0] * y1 + g[1] * y2 + g[2] * y3;
    } else {
      const float y3 = ops.op(2, 0.0f);
      const float y2 = ops.op(1, 0.0f);
      const float y1 = ops.op(0, 0.0f);
      // Additive routing: all four outputs are summed, and `depth` is unused.
      s = g[0] * y1 + g[1] * y2 + g[2] * y3 + g[3] * y4;
    }
    // Scales the summed carriers by the block gain and the master envelope.
    const float out = k.gain * s * master.next();
    left[n] = out;
    right[n] = out;
  }
}

}  // namespace

bool Fm::render(Voice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  // The routing is computed even for an empty block, because the end test below depends on it.
  const int a = algorithm_of(val[index(P::Algorithm)]);
  // An empty block skips all signal work but still runs the end checks.
  if (!left.empty()) {
    Shape k{};
    // The feedback amount reaches 2.5 radians when feedback is at 1.
    k.beta = 2.5f * val[index(P::Feedback)];
    const float vti = val[index(P::VelocityToIndex)];
    // Example: with velocity_to_index 0.6 and velocity 0.5, depth is 4π·(0.4 + 0.3) ≈ 8.80. With
    // velocity_to_index 0, depth is the full 4π at any velocity.
    k.depth = kFourPi * (1.0f - vti + vti * v.velocity);
    auto& level = k.level;
    for (size_t i = 0; i < kOperators; ++i) level[i] = val[index(P::Op1Ratio) + kOperatorParams * i + kLevel];
    float carriers = 1.0f;
    if (a == 4) carriers = level[0] + level[2];
    if (a == 5) carriers = level[0] + level[1] + level[2];
    if (a == 6) carriers = level[0] + level[1] + level[2] + level[3];
    // Dividing by the sum of carrier levels keeps stacked carriers from clipping, and routings 1
    // to 3 divide by 1. Example: the organ levels 1, 0.6, 0.4 and 0.3 sum to 2.3, so gain at
    // velocity 1 is 0.3/2.3 ≈ 0.130.
    k.gain = (0.8f * v.velocity + 0.2f) * 0.3f / std::max(carriers, 1.0f);

    Operators ops{v.phase, v.last, v.before, {}, v.op_env};
    // Bend scales every step once per block, so a bend change is heard from the next block onward.
    for (size_t i = 0; i < kOperators; ++i) ops.step[i] = v.bend * v.increment[i];
    tonvel_dsp::env::Adsr master = v.master;
    // The routing is fixed for the whole block, so a change to the algorithm parameter takes
    // effect only at a block boundary.
    switch (a) {
      case 1: run<1>(ops, master, k, left, right); break;
      case 2: run<2>(ops, master, k, left, right); break;
      case 3: run<3>(ops, master, k, left, right); break;
      case 4: run<4>(ops, master, k, left, right); break;
      case 5: run<5>(ops, master, k, left, right); break;
      default: run<6>(ops, master, k, left, right); break;
    }
    // Writing back every field lets the next block continue where this one stopped. Without it,
    // phases and envelopes would restart from their old values.
    v.phase = ops.phase;
    v.last = ops.last;
    v.before = ops.before;
    v.op_env = ops.env;
    v.master = master;
  }
  // Once the master envelope is idle, the voice has finished.
  if (v.master.idle()) return false;
  // A single carrier that has died away ends the voice even while the
  // master envelope still sustains.
  const auto& carrier = v.op_env[0];
  // This test is limited to the single-carrier routings, where operator 1 alone sets the loudness.
  // It skips the attack stage, where the level may still be rising from below the floor. With
  // op1.sustain above the floor, as in the bass and brass presets, this test never ends the voice.
  if (a <= 3 && carrier.level < kCarrierEnd && carrier.stage != tonvel_dsp::env::Adsr::kAttack) {
    return false;
  }
  return true;
}

// The operator envelopes release together with the master envelope, using the master release time
// set in `start`.
void Fm::release(Voice& v) const {
  for (auto& e : v.op_env) e.release();
  v.master.release();
}

}  // namespace tonvel_instruments::engines::fm
