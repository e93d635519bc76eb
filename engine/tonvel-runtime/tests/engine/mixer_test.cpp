// Live mixer overrides sent to the engine: mute, solo, pan and gain of
// tracks and the master over what the program says, and commands naming a
// strip the program lacks.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "support/engine_rig.hpp"
#include "tonvel_runtime/engine/engine.hpp"

namespace tonvel_runtime::testing {
namespace {

using engine::Controller;

TEST(EngineMixer, LiveOverridesWinOverTheProgram) {
  struct Case {
    std::string name;
    // The program's own mute and solo of track 0.
    bool program_mutes = false;
    bool program_solos = false;
    std::function<void(Controller&)> send;
    // The settled output in units of one track's level at full gain on
    // one side (L), and of one centred track's share (C).
    double left_l = 0.0;
    double left_c = 0.0;
    double right_c = 0.0;
  };
  const Case cases[] = {
      {"nothing sent", false, false, [](Controller&) {}, 0, 2, 2},
      {"track muted", false, false, [](Controller& c) { c.set_mute(0, 0, true); }, 0, 1, 1},
      {"program's mute lifted", true, false, [](Controller& c) { c.set_mute(0, 0, false); }, 0, 2,
       2},
      {"override removed", true, false,
       [](Controller& c) {
         c.set_mute(0, 0, false);
         c.set_mute(0, 0, std::nullopt);
       },
       0, 1, 1},
      {"other track soloed", false, false, [](Controller& c) { c.set_solo(0, 1, true); }, 0, 1, 1},
      {"solo removed", false, false,
       [](Controller& c) {
         c.set_solo(0, 1, true);
         c.set_solo(0, 1, std::nullopt);
       },
       0, 2, 2},
      {"program's solo lifted", false, true, [](Controller& c) { c.set_solo(0, 0, false); }, 0, 2,
       2},
      {"panned hard left", false, false, [](Controller& c) { c.set_pan(0, 0, true, -1.0f); }, 1, 1,
       1},
      {"pan clamped", false, false, [](Controller& c) { c.set_pan(0, 0, true, -7.0f); }, 1, 1, 1},
      {"pan removed by NaN", false, false,
       [](Controller& c) {
         c.set_pan(0, 0, true, -1.0f);
         c.set_pan(0, 0, true, std::nanf(""));
       },
       0, 2, 2},
      {"pan absent", false, false,
       [](Controller& c) {
         c.set_pan(0, 0, true, -1.0f);
         c.set_pan(0, 0, false, -1.0f);
       },
       0, 2, 2},
      {"master muted", false, false, [](Controller& c) { c.set_mute(2, 0, true); }, 0, 0, 0},
      {"master at -20 dB", false, false, [](Controller& c) { c.set_gain_db(2, 0, true, -20.0f); },
       0, 0.2, 0.2},
      {"missing strips", false, false,
       [](Controller& c) {
         c.set_mute(0, 9, true);
         c.set_solo(0, 5, true);
         c.set_gain_db(1, 0, true, -60.0f);
         c.set_pan(0, 200, true, 1.0f);
       },
       0, 2, 2},
  };
  constexpr float kLevel = 0.25f;
  const double centre = std::cos(std::numbers::pi / 4.0) * kLevel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p = program_with({"GrandPiano", "GrandPiano"});
    p.tracks[0].mute = c.program_mutes;
    p.tracks[0].solo = c.program_solos;
    auto e = engine::engine(test_config());
    ASSERT_FALSE(e.controller.load(constant_program(p, kLevel)).has_value());
    e.controller.play();
    pull(e.processor, 64);
    c.send(e.controller);
    // Faders glide over 5 ms; 8192 frames later they have arrived.
    const Block out = pull(e.processor, 8192);
    EXPECT_NEAR(out.left.back(), c.left_l * kLevel + c.left_c * centre, 1e-6);
    EXPECT_NEAR(out.right.back(), c.right_c * centre, 1e-6);
  }
}

}  // namespace
}  // namespace tonvel_runtime::testing
