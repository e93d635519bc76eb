// The remembered target gains follow every setting they depend on.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tonvel_runtime/plan/strip_state.hpp"

namespace tonvel_runtime::plan {
namespace {

// Applies each step's change cumulatively to one StripState, then compares remembered_target_gains
// with target_gains twice, so both a fresh computation and a reuse of the remembered result are
// checked.
TEST(StripState, RememberedTargetGainsFollowEveryChange) {
  // One change to the strip, the solo flag passed to both gain calls, and the text printed on a
  // failure.
  struct Step {
    const char* what;
    std::function<void(StripState&)> change;
    bool any_solo;
  };
  // Steps build on each other: the mute set by "muted" is still set when "unmuted by override"
  // runs, and the two live pans differ only in the sign of zero.
  const Step steps[] = {
      {"nothing", [](StripState&) {}, false},
      {"program gain", [](StripState& s) { s.gain_db = -6.0f; }, false},
      {"live gain", [](StripState& s) { s.live_gain_db = 3.0f; }, false},
      {"lane gain under a live one", [](StripState& s) { s.auto_gain_db = -20.0f; }, false},
      {"live gain let go", [](StripState& s) { s.live_gain_db.reset(); }, false},
      {"program pan", [](StripState& s) { s.pan = 0.5f; }, false},
      {"lane pan", [](StripState& s) { s.auto_pan = -0.25f; }, false},
      {"live pan", [](StripState& s) { s.live_pan = -0.0f; }, false},
      {"live pan of the other zero", [](StripState& s) { s.live_pan = 0.0f; }, false},
      {"pan beyond the range", [](StripState& s) { s.live_pan = 4.0f; }, false},
      {"NaN gain", [](StripState& s) { s.auto_gain_db = std::numeric_limits<float>::quiet_NaN(); }, false},
      {"muted", [](StripState& s) { s.mute = true; }, false},
      {"unmuted by override", [](StripState& s) { s.mute_override = false; }, false},
      {"another track soloed", [](StripState&) {}, true},
      {"this one soloed too", [](StripState& s) { s.solo = true; }, true},
      {"gain at the silence floor", [](StripState& s) { s.auto_gain_db = kSilentDb; }, false},
  };
  StripState s;
  s.is_track = true;
  s.has_pan = true;
  for (const Step& step : steps) {
    // The change lands between reads, so any remembered result must notice that field.
    step.change(s);
    // Twice: once possibly computing, once from the memory.
    for (int i = 0; i < 2; ++i) {
      const StripGains want = s.target_gains(step.any_solo);
      const StripGains got = s.remembered_target_gains(step.any_solo);
      // NaN never compares equal, so a NaN wanted value demands a NaN result.
      EXPECT_TRUE(std::isnan(want.left) ? std::isnan(got.left) : got.left == want.left) << step.what;
      EXPECT_TRUE(std::isnan(want.right) ? std::isnan(got.right) : got.right == want.right) << step.what;
      // == treats -0.0 and 0.0 as equal; signbit tells them apart on the left channel.
      EXPECT_EQ(std::signbit(got.left), std::signbit(want.left)) << step.what;
    }
  }
}

}  // namespace
}  // namespace tonvel_runtime::plan
