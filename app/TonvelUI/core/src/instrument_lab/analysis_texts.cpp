/*
 * Builds the display strings of the analysis view. It maps stored tab names to AnalysisTab values
 * and back through kAnalysisTabs, writes the one-sentence summary of an offline render, formats
 * the harmonic table one row at a time, and lists the measurement readouts as label and value
 * pairs. Harmonics reported at the engine's no-partial level get a placeholder instead of a level
 * and cents. Optional measurement fields that are absent show kMissing.
 */
#include "tonvel_ui/core/instrument_lab/analysis_texts.hpp"

#include <charconv>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/format.hpp"

namespace tonvel_ui::core {

namespace {

namespace format = tonvel_design::core::format;

constexpr std::string_view kMissing = "\u2013";
// Levels at or below this read "-∞ dB".
constexpr double kReadoutFloorDb = -199;
// The level at which the engine lists a harmonic it found no partial for.
constexpr double kNoPartialDb = -200;
constexpr std::string_view kNoPartial = "no partial";

// Pads on the left with spaces up to width bytes. Longer text is returned unchanged, and width
// counts bytes, not characters.
std::string right_aligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Fractional MIDI pitch of hz, with 440 Hz passed to format::midi_from_hz as the tuning reference.
double midi_of(double hz) { return format::midi_from_hz(hz, 440); }

}  // namespace

// Linear search of kAnalysisTabs. A stored value that matches no row falls back to the spectrum
// tab.
AnalysisTab analysis_tab(std::string_view stored) {
  for (const AnalysisTabRow& row : kAnalysisTabs)
    if (row.value == stored) return row.tab;
  return AnalysisTab::spectrum;
}

// Inverse of analysis_tab. A tab with no row yields kDefaultAnalysisTab.
std::string_view analysis_tab_value(AnalysisTab tab) {
  for (const AnalysisTabRow& row : kAnalysisTabs)
    if (row.tab == tab) return row.value;
  return kDefaultAnalysisTab;
}

std::string test_note_label(std::int64_t pitch) { return "Test note " + format::note_name(static_cast<double>(pitch)); }

// Joins the render settings and results into one sentence. sample_rate is cast with saturation to
// a whole number, render_seconds and window_start are shown in milliseconds, and the peak uses the
// readout floor.
std::string analysis_summary(const LabAnalysis& a) {
  return "One note, " + format::note_name(static_cast<double>(a.midi)) + " held " + tonvel_base::fixed_number_text(a.gate, 1) +
         " s at velocity " + tonvel_base::fixed_number_text(a.velocity, 2) + ", rendered offline at " +
         std::to_string(tonvel_base::saturating_cast<std::int64_t>(a.sample_rate)) + " Hz without limiter in " +
         tonvel_base::fixed_number_text(a.render_seconds * 1000, 0) + " ms (" + tonvel_base::fixed_number_text(a.realtime_factor, 0) +
         "\u00D7 real time) \u00B7 peak " + format::db(a.peak_db, kReadoutFloorDb, 1) +
         " \u00B7 spectrum: " + std::to_string(a.window_frames) + " samples from " +
         tonvel_base::fixed_number_text(a.window_start * 1000, 0) + " ms, Blackman-Harris";
}

// Scientific notation with two digits after the point, e.g. 0.000123 gives "1.23e-04", since
// to_chars writes at least two exponent digits. Non-finite values go to fixed_number_text instead.
std::string two_digit_exponent_text(double v) {
  if (!std::isfinite(v)) return tonvel_base::fixed_number_text(v, 0);
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 2);
  return std::string(buffer, written.ptr);
}

// Only a level strictly above the no-partial marker counts as found.
bool partial_found(const tonvel_bridge::Harmonic& h) { return h.db > kNoPartialDb; }

// Writes one fixed-width row: the index right-aligned to 2 and the frequency to 9 with two
// decimals. Then comes either the placeholder, or the level (width 7) and the signed cents offset
// from the n-th multiple of the fundamental (width 6). Without units, only spaces separate the
// columns.
std::string harmonic_line(const tonvel_bridge::Harmonic& h, double fundamental_hz, bool with_units) {
  const char* hz_unit = with_units ? " Hz  " : "  ";
  const std::string frequency =
      right_aligned(std::to_string(h.n), 2) + "  " + right_aligned(tonvel_base::fixed_number_text(h.hz, 2), 9) + hz_unit;
  if (!partial_found(h)) return frequency + std::string(kNoPartial);
  // Example: n = 2, fundamental 100 Hz and h.hz 202 give 1200·log2(1.01) ≈ +17.2 ¢.
  const double cents = 1200 * std::log2(h.hz / (fundamental_hz * static_cast<double>(h.n)));
  const char* db_unit = with_units ? " dB  " : "  ";
  return frequency + right_aligned(tonvel_base::fixed_number_text(h.db, 1), 7) + db_unit +
         right_aligned(tonvel_base::fixed_number_text(cents, 1, true), 6) + " \u00A2";
}

std::vector<ReadoutText> harmonics_readouts(const tonvel_bridge::Measurement& m, std::int64_t midi) {
  std::vector<ReadoutText> rows;
  // An absent fundamental is treated as 0 Hz.
  const double f1 = m.fundamental_hz.value_or(0);
  // Equal-tempered frequency with MIDI 69 at 440 Hz, so midi 60 gives about 261.63 Hz.
  const double requested = 440 * std::pow(2.0, (static_cast<double>(midi) - 69) / 12);
  rows.push_back({"Measured fundamental", format::hertz(f1) + " \u00B7 " + format::note_name(midi_of(f1))});
  // The error is the measured fundamental's signed offset in cents, e.g. 266 Hz against 261.63 Hz
  // is about +28.7 ¢.
  rows.push_back({"Requested pitch", format::hertz(requested) + " \u00B7 error " +
                                         tonvel_base::fixed_number_text(1200 * std::log2(f1 / requested), 1, true) + " \u00A2"});
  rows.push_back({"Periodicity (YIN clarity)", tonvel_base::fixed_number_text(m.confidence, 3)});
  // Each optional value shows the dash when the measurement lacks it.
  rows.push_back(
      {"THD (harmonics 2\u201332)", m.thd_percent ? tonvel_base::fixed_number_text(*m.thd_percent, 3) + " %" : std::string(kMissing)});
  rows.push_back({"Inharmonicity B", m.inharmonicity ? two_digit_exponent_text(*m.inharmonicity) : std::string(kMissing)});
  rows.push_back({"Noise floor", m.noise_db ? format::db(*m.noise_db, kReadoutFloorDb, 1) : std::string(kMissing)});
  return rows;
}

}  // namespace tonvel_ui::core
