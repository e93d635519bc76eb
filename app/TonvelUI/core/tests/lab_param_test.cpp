/*
 * Checks the free functions over a LabParam: param_display writes a value as text in the
 * parameter's unit, param_logarithmic decides whether a slider uses a log scale, and
 * param_position and param_value map values to slider positions and back. Every test builds its
 * parameters through unit_param, so only the unit and the bounds vary between cases. The position
 * and value tests together fix both directions of the mapping, including positions outside 0…1 and
 * empty or reversed ranges.
 */
#include "tonvel_ui/core/lab_param.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tonvel_ui::core {
namespace {

// Sets only name, unit and range; every other field keeps its default, so no case depends on a
// default value or choices.
LabParam unit_param(const char* unit, double min, double max) {
  LabParam p;
  p.name = "p";
  p.unit = unit;
  p.min = min;
  p.max = max;
  return p;
}

constexpr double kParamInf = std::numeric_limits<double>::infinity();
constexpr double kParamNaN = std::numeric_limits<double>::quiet_NaN();

TEST(LabParam, ReadOutInItsUnit) {
  struct Case {
    const char* unit;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"seconds", 0.25, "250.0 ms"},
      {"seconds", 1, "1.000 s"},
      {"seconds", -0.5, "-500.0 ms"},
      // The unit's band is chosen before rounding.
      {"seconds", 0.99996, "1000.0 ms"},
      {"hertz", 999.999, "1000.00 Hz"},
      {"hertz", 1500, "1.500 kHz"},
      {"hertz", 440, "440.00 Hz"},
      {"decibel", 0, "+0.0 dB"},
      {"decibel", -6.02, "-6.0 dB"},
      {"semitones", -1, "-1.000 st"},
      {"semitones", 0.5, "+0.500 st"},
      {"count", 2.7, "2"},
      {"count", -2.7, "-2"},
      {"degrees", 45, "45.0\u00B0"},
      {"scalar", 0.12345, "0.123"},
      {"Hertz", 440, "440.000"},  // units compare exactly
      // Numbers that are not finite still read as text.
      {"count", kParamNaN, "0"},
      {"count", kParamInf, "0"},
      {"count", 1e300, "9223372036854775807"},
      {"hertz", kParamInf, "inf kHz"},
      {"seconds", kParamNaN, "nan s"},
      {"decibel", -kParamInf, "-inf dB"},
  };
  // The range stays 0…1 for every case because the expected text depends only on the unit and the
  // value.
  for (const Case& c : cases) EXPECT_EQ(param_display(unit_param(c.unit, 0, 1), c.value), c.text) << c.unit << " " << c.value;
}

TEST(LabParam, LogarithmicOnlyForWideHertzAndSeconds) {
  EXPECT_TRUE(param_logarithmic(unit_param("hertz", 20, 20000)));
  EXPECT_TRUE(param_logarithmic(unit_param("seconds", 0.001, 0.1)));
  EXPECT_FALSE(param_logarithmic(unit_param("hertz", 10, 999)));  // a ratio below 100
  EXPECT_FALSE(param_logarithmic(unit_param("seconds", 0, 10)));  // min not above 0
  EXPECT_FALSE(param_logarithmic(unit_param("decibel", 1, 1000)));
}

TEST(LabParam, SliderMapping) {
  struct Case {
    const char* what;
    LabParam p;
    double value;
    double position;
  };
  // A log position is log(v/min)/log(max/min): 632.455532 ≈ √(20 × 20000) gives 0.5, and 200000
  // gives log(10000)/log(1000) = 4/3. A linear position is (v − min)/(max − min), so −90 in −60…0
  // gives −0.5.
  const Case cases[] = {
      {"log middle", unit_param("hertz", 20, 20000), 632.455532, 0.5},
      {"log below min sits at 0", unit_param("hertz", 20, 20000), 0, 0},
      {"log above max beyond 1", unit_param("hertz", 20, 20000), 200000, 4.0 / 3.0},
      {"linear hertz", unit_param("hertz", 10, 999), 504.5, 0.5},
      {"linear seconds from 0", unit_param("seconds", 0, 10), 2.5, 0.25},
      {"linear below min", unit_param("decibel", -60, 0), -90, -0.5},
      {"linear above max", unit_param("decibel", -60, 0), 30, 1.5},
      {"an empty range", unit_param("decibel", 3, 3), 3, 0},
      {"a reversed range", unit_param("decibel", 3, -3), 0, 0},
  };
  // The tolerance absorbs the rounding of 632.455532, which is only near the geometric mean.
  for (const Case& c : cases) EXPECT_NEAR(param_position(c.p, c.value), c.position, 1e-6) << c.what;
}

TEST(LabParam, ValueAtAPosition) {
  const LabParam hz = unit_param("hertz", 20, 20000);
  // The inverse of the log middle case: position 0.5 gives back the geometric mean of 20 and
  // 20000.
  EXPECT_NEAR(param_value(hz, 0.5), 632.4555, 1e-3);
  EXPECT_DOUBLE_EQ(param_value(hz, -1), 20);
  EXPECT_NEAR(param_value(hz, 2), 20000, 1e-9);
  // Past the end the slider returns values inside the range only.
  const LabParam db = unit_param("decibel", -60, 0);
  EXPECT_DOUBLE_EQ(param_value(db, 1.5), 0);
  EXPECT_DOUBLE_EQ(param_value(db, -0.5), -60);
  EXPECT_DOUBLE_EQ(param_value(unit_param("decibel", 3, 3), 0.7), 3);
  // A count is whole, halves away from zero.
  EXPECT_DOUBLE_EQ(param_value(unit_param("count", 0, 5), 0.5), 3);
  EXPECT_DOUBLE_EQ(param_value(unit_param("count", -5, 0), 0.5), -3);
  // 0.27 of 0…10 is 2.7, which rounds to the nearest whole number, 3.
  EXPECT_DOUBLE_EQ(param_value(unit_param("count", 0, 10), 0.27), 3);
}

}  // namespace
}  // namespace tonvel_ui::core
