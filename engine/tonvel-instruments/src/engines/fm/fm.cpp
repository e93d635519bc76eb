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
constexpr float kFourPi = 12.566371f;
// Below this, operator 1's decayed envelope ends a single-carrier voice.
constexpr float kCarrierEnd = 1e-4f;

enum Slot : size_t { kRatio = 0, kLevel = 1, kAttack = 2, kDecay = 3, kSustain = 4 };

// The routing as a number 1 to 6; anything else plays as 6 (additive).
int algorithm_of(float value) {
  const float a = std::round(value);
  return (a >= 1.0f && a <= 5.0f) ? static_cast<int>(a) : 6;
}

}  // namespace

BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  return common::build_with_envelope<Fm>(desc(), spec, false, seed);
}

Fm::Fm(params::Resolved resolved, common::EnvSettings env_settings)
    : params(std::move(resolved)),
      env(env_settings) {}

Voice Fm::make_voice(float sample_rate) const {
  Voice v;
  for (auto& e : v.op_env) e = tonvel_dsp::env::Adsr(sample_rate);
  v.master = tonvel_dsp::env::Adsr(sample_rate);
  return v;
}

void Fm::start(Voice& v, const instrument::NoteOn& note, uint64_t /*note_seed*/) const {
  const auto& val = params.values;
  v.freq = note.freq;
  v.bend = 1.0f;
  v.velocity = common::unit_velocity(note.velocity);
  for (size_t i = 0; i < kOperators; ++i) {
    const size_t at = index(P::Op1Ratio) + kOperatorParams * i;
    v.phase[i] = 0.0f;
    v.last[i] = 0.0f;
    v.before[i] = 0.0f;
    auto& e = v.op_env[i];
    e.reset();
    // Operator envelopes release with the master release time.
    e.set(val[at + kAttack], val[at + kDecay], val[at + kSustain], env.release);
    e.trigger();
    // An operator at or above 0.45 of the rate would alias: it stays still.
    const float f = v.freq * val[at + kRatio];
    v.increment[i] = f < 0.45f * rate ? f / rate : 0.0f;
  }
  common::start_envelope(v.master, env);
}

bool Fm::render(Voice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  const int a = algorithm_of(val[index(P::Algorithm)]);
  if (!left.empty()) {
    const float beta = 2.5f * val[index(P::Feedback)];
    const float vti = val[index(P::VelocityToIndex)];
    const float depth = kFourPi * (1.0f - vti + vti * v.velocity);
    std::array<float, kOperators> level{};
    for (size_t i = 0; i < kOperators; ++i) level[i] = val[index(P::Op1Ratio) + kOperatorParams * i + kLevel];
    float carriers = 1.0f;
    if (a == 4) carriers = level[0] + level[2];
    if (a == 5) carriers = level[0] + level[1] + level[2];
    if (a == 6) carriers = level[0] + level[1] + level[2] + level[3];
    const float gain = (0.8f * v.velocity + 0.2f) * 0.3f / std::max(carriers, 1.0f);

    auto op = [&](size_t i, float modulation) {
      const float y = std::sin(kTwoPi * v.phase[i] + modulation);
      v.before[i] = v.last[i];
      v.last[i] = y;
      v.phase[i] = v.phase[i] + v.bend * v.increment[i];
      if (v.phase[i] >= 1.0f) v.phase[i] -= 1.0f;
      return y;
    };

    for (size_t n = 0; n < left.size(); ++n) {
      std::array<float, kOperators> g{};
      for (size_t i = 0; i < kOperators; ++i) g[i] = level[i] * v.op_env[i].next();
      const float y4 = op(3, beta * (v.last[3] + v.before[3]) / 2.0f);
      float s = 0.0f;
      switch (a) {
        case 1: {
          const float y3 = op(2, depth * (g[3] * y4));
          const float y2 = op(1, depth * (g[2] * y3));
          s = g[0] * op(0, depth * (g[1] * y2));
          break;
        }
        case 2: {
          const float y3 = op(2, 0.0f);
          const float y2 = op(1, depth * (g[3] * y4 + g[2] * y3));
          s = g[0] * op(0, depth * (g[1] * y2));
          break;
        }
        case 3: {
          const float y3 = op(2, depth * (g[3] * y4));
          const float y2 = op(1, 0.0f);
          s = g[0] * op(0, depth * (g[2] * y3 + g[1] * y2));
          break;
        }
        case 4: {
          const float y3 = op(2, depth * (g[3] * y4));
          const float y2 = op(1, 0.0f);
          const float y1 = op(0, depth * (g[1] * y2));
          s = g[0] * y1 + g[2] * y3;
          break;
        }
        case 5: {
          const float x = depth * (g[3] * y4);
          const float y3 = op(2, x);
          const float y2 = op(1, x);
          const float y1 = op(0, x);
          s = g[0] * y1 + g[1] * y2 + g[2] * y3;
          break;
        }
        default: {
          const float y3 = op(2, 0.0f);
          const float y2 = op(1, 0.0f);
          const float y1 = op(0, 0.0f);
          s = g[0] * y1 + g[1] * y2 + g[2] * y3 + g[3] * y4;
          break;
        }
      }
      const float out = gain * s * v.master.next();
      left[n] = out;
      right[n] = out;
    }
  }
  if (v.master.idle()) return false;
  // A single carrier that has died away ends the voice even while the
  // master envelope still sustains.
  const auto& carrier = v.op_env[0];
  if (a <= 3 && carrier.level < kCarrierEnd && carrier.stage != tonvel_dsp::env::Adsr::kAttack) {
    return false;
  }
  return true;
}

void Fm::release(Voice& v) const {
  for (auto& e : v.op_env) e.release();
  v.master.release();
}

}  // namespace tonvel_instruments::engines::fm
