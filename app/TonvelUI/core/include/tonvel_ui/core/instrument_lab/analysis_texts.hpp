#pragma once
// The analysis panel's words and numbers: its tabs, empty states, the
// test-note stepper's label, the summary line under each view, and the
// harmonics table with its read-outs.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/measurement.hpp"
#include "tonvel_ui/core/envelope_readouts.hpp"
#include "tonvel_ui/core/instrument_lab/test_note_analysis.hpp"

namespace tonvel_ui::core {

enum class AnalysisTab { wave, spectrum, harmonics, envelope };

struct AnalysisTabRow {
  AnalysisTab tab;
  // As stored under the setting.
  std::string_view value;
  std::string_view title;
};
inline constexpr std::array<AnalysisTabRow, 4> kAnalysisTabs = {{{AnalysisTab::wave, "wave", "Waveform"},
                                                                 {AnalysisTab::spectrum, "spectrum", "Spectrum"},
                                                                 {AnalysisTab::harmonics, "harmonics", "Harmonics"},
                                                                 {AnalysisTab::envelope, "envelope", "Envelope"}}};
inline constexpr std::string_view kDefaultAnalysisTab = "spectrum";

// The tab a stored text names; the spectrum for any other text.
AnalysisTab analysis_tab(std::string_view stored);
std::string_view analysis_tab_value(AnalysisTab tab);

namespace analysis_text {
inline constexpr std::string_view kRenderingTitle = "Rendering\u2026";
inline constexpr std::string_view kRenderingMessage = "The test note is being rendered.";
inline constexpr std::string_view kNothingTitle = "Nothing to analyse";
inline constexpr std::string_view kNothingMessage =
    "The instrument does not compile; see the problems under its source.";
inline constexpr std::string_view kNoEnvelopeTitle = "No envelope";
inline constexpr std::string_view kNoEnvelopeMessage = "The rendered note is silent.";
inline constexpr std::string_view kNoPitchTitle = "No pitch found";
inline constexpr std::string_view kNoPitchMessage =
    "The rendered note is not periodic (an unpitched or noisy instrument): there are no harmonics to list.";
inline constexpr std::string_view kThdNote =
    "For an instrument, \u201CTHD\u201D is simply the strength of its overtones relative to the fundamental; it is a "
    "description of the timbre, not a fault.";
inline constexpr std::string_view kHarmonicsHeader = " n        Hz       dB   vs n\u00B7f\u2081";
inline constexpr std::string_view kSpectrumAccessibleName = "Spectrum of the test note";
}  // namespace analysis_text

// "Test note C4".
std::string test_note_label(std::int64_t pitch);

// "One note, C4 held 1.0 s at velocity 0.80, rendered offline at 48000 Hz
// without limiter in 12 ms (83× real time) · peak -6.0 dB · spectrum: 16384
// samples from 150 ms, Blackman-Harris". The velocity is the one the note
// was rendered at.
std::string analysis_summary(const LabAnalysis& analysis);

// Whether the engine found a partial for the harmonic: one it did not find
// is listed at its expected frequency and the spectrum's floor, -200 dB.
bool partial_found(const tonvel_bridge::Harmonic& harmonic);

// One row of the harmonics table: " 2     880.00    -12.5    +0.0 ¢", the
// last column the deviation from n × f₁ in cents; with units, " 2     880.00
// Hz    -12.5 dB    +0.0 ¢". A harmonic without a partial reads
// "no partial" after its expected frequency: " 8     689.24  no partial".
std::string harmonic_line(const tonvel_bridge::Harmonic& harmonic, double fundamental_hz, bool with_units = false);

// The C library's "%.2e": "1.23e-04".
std::string two_digit_exponent_text(double v);

// The read-outs beside the table (measured fundamental, requested pitch with
// its error, periodicity, THD, inharmonicity, noise floor; "–" for a figure
// not measured). Only for a measurement with a fundamental.
std::vector<ReadoutText> harmonics_readouts(const tonvel_bridge::Measurement& measurement, std::int64_t midi);

}  // namespace tonvel_ui::core
