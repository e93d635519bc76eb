// Every effect recovers from non-finite values: a NaN in the input leaves no
// trace once it has passed through the effect, and non-finite or extreme
// parameter values leave none once the parameters are finite again.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect_registry_support.hpp"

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

}  // namespace
}  // namespace tonvel_dsp::effects
