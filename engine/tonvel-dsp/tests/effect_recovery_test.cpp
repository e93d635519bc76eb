// Every effect recovers from non-finite values: a NaN in the input leaves no
// trace once it has passed through the effect, and non-finite or extreme
// parameter values leave none once the parameters are finite again.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect_registry_support.hpp"
#include "tonvel_dsp/effects/dynamics/expander.hpp"

namespace tonvel_dsp::effects {
namespace {

using testing::noise;
using testing::prepared;
using testing::run;

constexpr float kRate = 48000.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Frames a NaN may take to leave the effect: its latency and one block (the
// effects flush what they store; the convolution takes it in as silence).
uint32_t recovery_frames(effect::Effect& fx) { return fx.latency() + 64; }

// Index one past the last non-finite sample of either channel (0 if none).
size_t end_of_non_finite(const std::vector<float>& l, const std::vector<float>& r) {
  for (size_t i = l.size(); i > 0; --i) {
    if (!std::isfinite(l[i - 1]) || !std::isfinite(r[i - 1])) return i;
  }
  return 0;
}

TEST(EffectRecovery, OneNaNInTheInputPassesThrough) {
  for (const EffectDesc& d : descriptors()) {
    SCOPED_TRACE(d.kind);
    auto fx = prepared(d.kind, kRate);
    const uint32_t allowed = recovery_frames(*fx);
    constexpr size_t kAt = 4800;
    const size_t frames = kAt + allowed + 24000;
    std::vector<float> l = noise(frames, 31, 0.5f), r = noise(frames, 32, 0.5f);
    l[kAt] = kNaN;
    run(*fx, l, r, 64);
    EXPECT_LE(end_of_non_finite(l, r), kAt + allowed);
  }
}

// Each numeric parameter in turn set to each bad value while loud noise and
// non-finite samples go through; then every parameter back at its default
// and silence.
TEST(EffectRecovery, BadParametersLeaveNoTraceOnceRestored) {
  const float bad[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 1e-30f, 3.4e38f};
  for (const EffectDesc& d : descriptors()) {
    SCOPED_TRACE(d.kind);
    auto fx = prepared(d.kind, kRate);
    std::vector<float> l, r;
    for (uint32_t p = 0; p < d.params.size(); ++p) {
      for (float v : bad) {
        fx->set_param(p, v);
        l = noise(512, p + 40, 4.0f);
        r = noise(512, p + 41, 4.0f);
        l[100] = kNaN;
        r[200] = kInf;
        l[300] = -1e30f;
        run(*fx, l, r, 64);
      }
    }
    apply_defaults(*fx, d);
    const uint32_t allowed = recovery_frames(*fx) + 48000;
    l.assign(allowed + 24000, 0.0f);
    r.assign(l.size(), 0.0f);
    run(*fx, l, r, 64);
    EXPECT_LE(end_of_non_finite(l, r), allowed);
  }
}

// A level in dB outside its parameter's range acts as the nearer end of
// the range, and NaN as its lower end, whatever the effect does with it
// afterwards (a reset starts from the clamped level too).
TEST(EffectRecovery, LevelsOutsideTheRangeActAsItsEnds) {
  constexpr float kFar = std::numeric_limits<float>::max();
  for (const EffectDesc& d : descriptors()) {
    for (uint32_t p = 0; p < d.params.size(); ++p) {
      const ParamDesc& param = d.params[p];
      if (param.unit != ParamUnit::Decibel) continue;
      SCOPED_TRACE(d.kind + "." + param.name);
      const struct {
        float set;
        double acts_as;
      } cases[] = {{kFar, param.max}, {-kFar, param.min}, {kNaN, param.min}};
      for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        std::vector<float> out[2][2];
        for (int bound = 0; bound < 2; ++bound) {
          auto fx = prepared(d.kind, kRate);
          fx->set_param(p, bound ? static_cast<float>(c.acts_as) : c.set);
          fx->reset();
          out[bound][0] = noise(1024, p + 50, 0.8f);
          out[bound][1] = noise(1024, p + 51, 0.8f);
          run(*fx, out[bound][0], out[bound][1], 64);
        }
        EXPECT_TRUE(testing::bit_equal(out[0][0], out[1][0]));
        EXPECT_TRUE(testing::bit_equal(out[0][1], out[1][1]));
      }
    }
  }
}

// The expander's range at the largest finite number, a reset and the
// defaults: its gain started from the range, whose level (about 10^(1.7e37))
// is infinite, and 24,000 frames of silence later the output was still not
// finite.
TEST(EffectRecovery, AResetAfterAFarRangeStartsFromAFiniteGain) {
  auto fx = prepared("expander", kRate);
  const EffectDesc d = dynamics::Expander::desc();
  fx->set_param(static_cast<uint32_t>(dynamics::Expander::Param::Range),
                std::numeric_limits<float>::max());
  fx->reset();
  apply_defaults(*fx, d);
  std::vector<float> l(24000 + 12000, 0.0f), r(l.size(), 0.0f);
  run(*fx, l, r, 256);
  EXPECT_EQ(end_of_non_finite(l, r), 0u);
}

}  // namespace
}  // namespace tonvel_dsp::effects
