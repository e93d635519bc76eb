#pragma once
// The harmonic lab's chart and figures. The engine measures the newest
// 32768 samples of the signal (fundamental, partials, distortion, noise,
// inharmonicity, levels); these functions only present one measurement: the
// partials as bars on a level axis from -120 dB to 0 dB, and the read-outs,
// partial lines and note beside the chart.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/measurement.hpp"
#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/envelope_readouts.hpp"

namespace tonvel_ui::core {

// The samples measured each time, and the seconds between measurements.
inline constexpr std::int64_t kHarmonicLabFrames = 32768;
inline constexpr double kHarmonicLabPeriod = 0.35;
// A clarity below this marks the fundamental as unreliable.
inline constexpr double kHarmonicLabReliableClarity = 0.8;
// Bars are numbered only when their slots are wider than this, points.
inline constexpr double kHarmonicLabNumberedSlot = 16;

namespace harmonic_lab_text {
inline constexpr std::string_view kExplanation =
    "Fundamental by YIN, partials on a Blackman-Harris spectrum of the last 32768 samples. Valid for a steady tone; "
    "partials are searched within \u00B14 % of n\u00B7f\u2081.";
inline constexpr std::string_view kChartName = "Harmonic levels";
inline constexpr std::string_view kNoPitchTitle = "No pitch found";
inline constexpr std::string_view kNoPitchMessage =
    "The signal is not periodic enough to measure harmonics (noise, silence between notes, or several notes at once).";
inline constexpr std::string_view kNoPitchSymbol = "waveform.badge.magnifyingglass";
}  // namespace harmonic_lab_text

// Partials together this many times the fundamental (20 dB above it) are no
// overtones of it: the harmonics of real tones, even of narrow pulses, stay
// within a few hundred percent.
inline constexpr double kHarmonicLabMostThdPercent = 1000;

// Whether a measurement describes a steady tone, whose harmonics the lab
// lists: the engine found a fundamental, a partial at it in the spectrum,
// and partials that are plausibly its overtones (a distortion of at most
// kHarmonicLabMostThdPercent). Several notes at once can have a common
// period whose fundamental nothing plays; their "harmonics" are the notes'
// partials and their distortion a figure of thousands of percent. Such a
// signal is refused as one without a pitch, live as on a rendered source.
bool harmonic_lab_steady_tone(const tonvel_bridge::Measurement& measurement);

// The bar chart on a canvas of width × height points: the plot frame, the
// level guides every 20 dB, one bar per partial in the order measured (the
// fundamental in the accent colour) and, when the slots are wide enough,
// each partial's number under its bar.
tonvel_design::core::DisplayList harmonic_lab_chart(const tonvel_bridge::Measurement& measurement, double width,
                                                    double height, tonvel_design::core::Appearance appearance);

// The chart's value for assistive technologies: "fundamental 440.0 Hz, 8
// partials, total harmonic distortion 1.234 percent", counting the
// harmonics a partial was found for.
std::string harmonic_lab_spoken(const tonvel_bridge::Measurement& measurement);

// Fundamental, periodicity, THD, noise floor, inharmonicity, levels and DC
// offset; "–" for a figure not measured. Only for a measurement with a
// fundamental.
std::vector<ReadoutText> harmonic_lab_readouts(const tonvel_bridge::Measurement& measurement);

// The note under the partial lines, naming how many samples at which rate
// were measured.
std::string harmonic_lab_note(std::int64_t frames, double sample_rate);

}  // namespace tonvel_ui::core
