/*
 * Builds the parts of a harmonic lab view from a bridge Measurement: a check for a steady tone, a
 * bar chart of partial levels as a display list, a spoken summary, readout rows and a note on how
 * the distortion was measured. The chart maps levels from 0 dB down to -120 dB linearly onto the
 * plot's height through harmonic_level_fraction, draws guide lines every 20 dB, and draws one bar
 * per harmonic inside a clip. Missing optional measurements read as a dash in the readouts and as
 * "not measured" in the spoken text.
 */
#include "tonvel_ui/core/wavelab/harmonic_lab_picture.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/instrument_lab/analysis_texts.hpp"
#include "tonvel_ui/core/plot_area.hpp"

namespace tonvel_ui::core {

namespace format = tonvel_design::core::format;
using tonvel_base::fixed_number_text;

namespace {

constexpr double kHarmonicChartFloorDb = -120;
constexpr double kHarmonicGuideStepDb = 20;
// Levels at or below this read "-∞ dB".
constexpr double kHarmonicReadoutFloorDb = -199;
constexpr std::string_view kHarmonicMissing = "\u2013";

// Height of a level above the plot's bottom edge, as a fraction of the
// plot's height; levels below the floor (and NaN) sit on the bottom edge.
double harmonic_level_fraction(double db) { return std::fmax(db, kHarmonicChartFloorDb) / -kHarmonicChartFloorDb + 1; }

std::string harmonic_or_missing(bool present, const std::string& text) {
  return present ? text : std::string(kHarmonicMissing);
}

}  // namespace

// A steady tone needs a fundamental frequency, a harmonic numbered 1 that partial_found accepts,
// and a THD that is absent or at most kHarmonicLabMostThdPercent.
bool harmonic_lab_steady_tone(const tonvel_bridge::Measurement& m) {
  if (!m.fundamental_hz) return false;
  const auto first = std::find_if(m.harmonics.begin(), m.harmonics.end(),
                                  [](const tonvel_bridge::Harmonic& h) { return h.n == 1; });
  if (first == m.harmonics.end() || !partial_found(*first)) return false;
  // A distortion that is not a number (a fundamental of no level) is refused
  // too.
  return !m.thd_percent || *m.thd_percent <= kHarmonicLabMostThdPercent;
}

td::DisplayList harmonic_lab_chart(const tonvel_bridge::Measurement& m, double width, double height,
                                   td::Appearance appearance) {
  td::DisplayList list;
  const PlotArea plot = PlotArea::inside(width, height);
  const td::RectF& r = plot.rect;
  plot.frame(list, appearance);
  // Seven guides, at 0, -20, … -120 dB, labelled with whole numbers such as "-40"; only the 0 dB
  // line gets true as its last argument.
  for (double db = 0; db >= kHarmonicChartFloorDb; db -= kHarmonicGuideStepDb)
    plot.horizontal_line(list, appearance, harmonic_level_fraction(db),
                         std::to_string(tonvel_base::saturating_cast<std::int64_t>(db)), db == 0);

  const std::size_t k = m.harmonics.size();
  // No harmonics leaves just the frame and guides.
  if (k == 0) return list;
  // Each harmonic gets an equal slot; its bar fills the middle 60% with 20% margins, so a 50-unit
  // slot gives a 30-unit bar starting 10 units in.
  const double slot = r.w / static_cast<double>(k);
  const double bottom = r.y + r.h;
  const td::Rgba fundamental = td::color(td::ColorToken::accent, appearance);
  const td::Rgba overtone = td::color(td::ColorToken::wave, appearance);
  // A partial above 0 dB would reach over the frame; the plot clips it.
  list.push_back(td::PushClipOp{{r}});
  for (std::size_t i = 0; i < k; ++i) {
    const double top = bottom - r.h * harmonic_level_fraction(m.harmonics[i].db);
    const td::RectF bar{r.x + slot * static_cast<double>(i) + 0.2 * slot, top, 0.6 * slot, bottom - top};
    // The colour follows the harmonic number, not the position, so the fundamental is accented
    // wherever it sits.
    list.push_back(td::FillOp{{bar}, m.harmonics[i].n == 1 ? fundamental : overtone});
  }
  // The clip is popped before the labels, which sit 3 units below the plot's bottom edge.
  list.push_back(td::PopClipOp{});
  // Numbers are drawn only when each slot is wider than kHarmonicLabNumberedSlot.
  if (slot > kHarmonicLabNumberedSlot) {
    const td::Rgba tertiary = td::color(td::ColorToken::textTertiary, appearance);
    for (std::size_t i = 0; i < k; ++i)
      list.push_back(td::AnchoredTextOp{{r.x + slot * (static_cast<double>(i) + 0.5), bottom + 3},
                                        td::TextAnchor::topCentre,
                                        std::to_string(m.harmonics[i].n),
                                        PlotArea::kLabelFont,
                                        tertiary});
  }
  return list;
}

std::string harmonic_lab_spoken(const tonvel_bridge::Measurement& m) {
  // Counts only the partials that partial_found accepts, not every harmonic entry; a missing
  // fundamental is spoken as 0 Hz.
  const auto found = std::count_if(m.harmonics.begin(), m.harmonics.end(), partial_found);
  return "fundamental " + format::hertz(m.fundamental_hz.value_or(0)) + ", " + std::to_string(found) +
         " partials, total harmonic distortion " +
         (m.thd_percent ? fixed_number_text(*m.thd_percent, 3) + " percent" : std::string("not measured"));
}

std::vector<ReadoutText> harmonic_lab_readouts(const tonvel_bridge::Measurement& m) {
  const double f1 = m.fundamental_hz.value_or(0);
  const auto level = [](double db) { return format::db(db, kHarmonicReadoutFloorDb, 1); };
  std::vector<ReadoutText> rows;
  // The note name is taken with 440 Hz as the reference pitch.
  rows.push_back({"Fundamental", format::hertz(f1) + " \u00B7 " + format::note_name(format::midi_from_hz(f1, 440))});
  // A clarity below kHarmonicLabReliableClarity adds "— unreliable" to the value.
  rows.push_back({"Periodicity (YIN clarity)",
                  fixed_number_text(m.confidence, 3) +
                      (m.confidence < kHarmonicLabReliableClarity ? " \u2014 unreliable" : "")});
  // The text is built even when the value is missing, from a placeholder 0, and then replaced by a
  // dash.
  rows.push_back(
      {"THD", harmonic_or_missing(m.thd_percent.has_value(), fixed_number_text(m.thd_percent.value_or(0), 4) + " %")});
  rows.push_back({"Noise floor", harmonic_or_missing(m.noise_db.has_value(), level(m.noise_db.value_or(0)))});
  rows.push_back({"Inharmonicity B", harmonic_or_missing(m.inharmonicity.has_value(),
                                                         two_digit_exponent_text(m.inharmonicity.value_or(0)))});
  rows.push_back({"Peak / RMS / crest",
                  level(m.peak_db) + " / " + level(m.rms_db) + " / " + fixed_number_text(m.crest_db, 1) + " dB"});
  rows.push_back({"DC offset", fixed_number_text(m.dc, 5, true)});
  return rows;
}

// The sample rate is saturated to a whole number, so 44100.0 reads "44100".
std::string harmonic_lab_note(std::int64_t frames, double sample_rate) {
  return "THD = \u221A(\u03A3 harmonics\u00B2 ) / fundamental, harmonics 2\u201332 below Nyquist, on " +
         std::to_string(frames) + " samples at " +
         std::to_string(tonvel_base::saturating_cast<std::int64_t>(sample_rate)) +
         " Hz. Deviations in cents are from exact multiples of f\u2081.";
}

}  // namespace tonvel_ui::core
