/*
 * Turns a SpectrumFrame into a display list and text. The plot gets dB level lines, frequency
 * ticks, the averaged spectrum as a filled curve, an optional hold curve, and dots and labels for
 * the peaks, all clipped to the plot. A SpectrumAxis maps frequency to width, on a log scale from
 * 20 Hz or a linear one from 0 Hz, both ending at half the sample rate. spectrum_curve reduces the
 * bins to one point per pixel column. Heights use 1 − level / floor, so 0 dB sits at the top and
 * the floor at the bottom.
 */
#include "tonvel_ui/core/wavelab/spectrum_picture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/plot_area.hpp"
#include "tonvel_ui/core/wavelab/log_axis.hpp"

namespace tonvel_ui::core {

using tonvel_base::fixed_number_text;

using tonvel_base::saturating_cast;

namespace {

// The logarithmic axis starts in the lowest audible octave, the linear one
// at 0 Hz.
constexpr double kSpectrumLogLowHz = 20;
// Peak markers and the labels of the first three of them.
constexpr double kMarkerDiameter = 5;
constexpr std::size_t kLabelledPeaks = 3;
constexpr std::size_t kReadoutPeaks = 4;

// A floor at or above 0 dB would fold the level axis over; the curves then
// read it as -1 dB.
double usable_floor(double floor_db) { return floor_db < 0 ? floor_db : -1.0; }

// The frequency axis of the plot: position of a frequency as a fraction
// of the width, and frequency at a pixel column.
struct SpectrumAxis {
  bool log = true;
  double low_hz = 0;
  double high_hz = 0;

  double fraction(double hz) const {
    if (log) {
      // Both ends and the frequency are held at kLeastAxisHz or more, so the logarithm never sees
      // zero and the span is never zero.
      const double l = std::log(std::max(low_hz, kLeastAxisHz));
      const double r = std::log(std::max(high_hz, low_hz + kLeastAxisHz)) - l;
      return (std::log(std::max(hz, kLeastAxisHz)) - l) / r;
    }
    // The 1e-9 keeps a zero-width range from dividing by zero.
    return (hz - low_hz) / std::max(high_hz - low_hz, 1e-9);
  }

  double hz_at_column(double k, double n) const {
    if (log) {
      const double ln_lo = log_axis_start(low_hz);
      return std::exp(ln_lo + k / n * (std::log(high_hz) - ln_lo));
    }
    return low_hz + k / n * (high_hz - low_hz);
  }
};

// One point per pixel column: the strongest bin the column covers, raised
// to the floor.
td::Path spectrum_curve(const std::vector<float>& db, const SpectrumAxis& axis, double bin_hz, const td::RectF& rect,
                        double floor_db) {
  td::Path path;
  if (db.empty()) return path;
  const auto last_bin = static_cast<std::int64_t>(db.size()) - 1;
  const std::int64_t n = std::max<std::int64_t>(saturating_cast<std::int64_t>(rect.w), 1);
  const double bottom = rect.y + rect.h;
  path.reserve(static_cast<std::size_t>(n) + 1, static_cast<std::size_t>(n) + 1);
  double f0 = axis.hz_at_column(0, static_cast<double>(n));
  // Columns run from 0 through n, which gives n + 1 points so the curve reaches the right edge;
  // column c covers f0 to f1, where f1 is the next column's start.
  for (std::int64_t c = 0; c <= n; ++c) {
    const double f1 = axis.hz_at_column(static_cast<double>(c + 1), static_cast<double>(n));
    // Each column reads bins from round(f0 / bin_hz) to floor(f1 / bin_hz), never past the last
    // bin. With bin_hz 10, f0 104 and f1 137 read bins 10 to 13. f0 106 and f1 108 read only bin
    // 11, because a column narrower than a bin falls back to one bin.
    const std::int64_t a =
        std::clamp<std::int64_t>(saturating_cast<std::int64_t>(std::round(f0 / bin_hz)), 0, last_bin);
    const std::int64_t b = std::min(std::max(saturating_cast<std::int64_t>(std::floor(f1 / bin_hz)), a), last_bin);
    double level = -std::numeric_limits<double>::infinity();
    for (std::int64_t i = a; i <= b; ++i) level = std::fmax(level, db[static_cast<std::size_t>(i)]);
    level = std::max(level, floor_db);
    // With a floor of -100, a level of -25 stands 75 % up the rect.
    const td::PointF p{rect.x + static_cast<double>(c), bottom - (1 - level / floor_db) * rect.h};
    if (c == 0)
      path.move_to(p);
    else
      path.line_to(p);
    f0 = f1;
  }
  return path;
}

std::string peak_name(const LabMath::Peak& peak) {
  return td::format::hertz(peak.hz) + " · " + td::format::note_name(td::format::midi_from_hz(peak.hz, 440));
}

}  // namespace

std::vector<double> spectrum_level_lines(double floor_db) {
  std::vector<double> levels;
  // A positive or NaN floor gives no lines.
  if (!(floor_db <= 0)) return levels;
  // A floor of -90 gives 0, -10 … -90, and a floor of -130 gives 0, -20 … -120; no line is added
  // below the floor.
  const double step = floor_db <= -120 ? 20 : 10;
  for (std::int64_t k = 0;; ++k) {
    const double v = -static_cast<double>(k) * step;
    if (v < floor_db) break;
    levels.push_back(v);
  }
  return levels;
}

td::DisplayList spectrum_display(const SpectrumFrame& frame, const SpectrumSettings& settings, double width,
                                 double height, td::Appearance appearance) {
  td::DisplayList list;
  const PlotArea plot = PlotArea::inside(width, height);
  const td::RectF& r = plot.rect;
  plot.frame(list, appearance);

  const double floor_db = usable_floor(settings.floor_db);
  // Lines are chosen from the raw floor but placed with the usable one, so a floor of 0 yields
  // just the 0 dB line at fraction 1. Only the 0 dB line passes true.
  for (const double v : spectrum_level_lines(settings.floor_db))
    plot.horizontal_line(list, appearance, 1 - v / floor_db, std::to_string(saturating_cast<std::int64_t>(v)), v == 0);

  // The axis ends at half the sample rate, the top of the bin range.
  const SpectrumAxis axis{settings.log_axis, settings.log_axis ? kSpectrumLogLowHz : 0.0, frame.sample_rate / 2};
  for (const double hz : LabMath::frequency_ticks(axis.low_hz, axis.high_hz, axis.log))
    plot.vertical_line(list, appearance, axis.fraction(hz), PlotArea::hz_label(hz), false);

  // Everything up to PopClipOp stays inside the plot rect. The order puts the fill under its
  // stroke, and the markers and labels above both curves.
  list.push_back(td::PushClipOp{{r}});
  const double bin_hz = frame.sample_rate / static_cast<double>(frame.size);
  const td::Rgba accent = td::color(td::ColorToken::accent, appearance);
  td::Path curve = spectrum_curve(frame.averaged, axis, bin_hz, r, floor_db);
  if (!curve.empty()) {
    // The area under the curve: the curve, then down to the bottom edge and
    // back along it.
    td::Path area = curve;
    const double bottom = r.y + r.h;
    area.line_to({curve.points().back().x, bottom});
    area.line_to({curve.points().front().x, bottom});
    area.close();
    list.push_back(td::PathFillOp{std::move(area), td::with_opacity(accent, 0.18)});
    td::StrokeStyle line;
    line.width = 1.2;
    list.push_back(td::PathStrokeOp{std::move(curve), accent, line});
  }
  if (settings.peak_hold) {
    td::Path hold = spectrum_curve(frame.hold, axis, bin_hz, r, floor_db);
    if (!hold.empty())
      list.push_back(
          td::PathStrokeOp{std::move(hold), td::with_opacity(td::color(td::ColorToken::bloom, appearance), 0.9), {}});
  }

  td::DotsOp markers{{}, kMarkerDiameter, td::color(td::ColorToken::wave, appearance)};
  std::vector<td::AnchoredTextOp> labels;
  for (std::size_t i = 0; i < frame.peaks.size(); ++i) {
    const LabMath::Peak& peak = frame.peaks[i];
    // The negated test also skips a NaN frequency; peaks below the log axis start have no place on
    // it.
    if (!(peak.hz >= axis.low_hz)) continue;
    const td::PointF at{r.x + axis.fraction(peak.hz) * r.w, r.y + r.h - (1 - peak.db / floor_db) * r.h};
    markers.centres.push_back(at);
    // Only the first three peaks get a label. Each label sits 5 right of and 9 above its dot, but
    // is kept 90 from the right edge and 8 below the top.
    if (i < kLabelledPeaks)
      labels.push_back({{std::min(r.x + r.w - 90, at.x + 5), std::max(r.y + 8, at.y - 9)},
                        td::TextAnchor::leadingMid,
                        peak_name(peak),
                        td::fonts::weighted(td::fonts::micro, td::FontWeight::medium),
                        td::color(td::ColorToken::text, appearance)});
  }
  if (!markers.centres.empty()) list.push_back(std::move(markers));
  for (td::AnchoredTextOp& label : labels) list.push_back(std::move(label));
  list.push_back(td::PopClipOp{});
  return list;
}

std::vector<LabReadout> spectrum_readouts(const SpectrumFrame& frame) {
  std::vector<LabReadout> out;
  // At most four readouts, numbered from 1.
  for (std::size_t i = 0; i < frame.peaks.size() && i < kReadoutPeaks; ++i) {
    const LabMath::Peak& peak = frame.peaks[i];
    out.push_back({"Peak " + std::to_string(i + 1), td::format::hertz(peak.hz) + " · " + fixed_number_text(peak.db, 1) +
                                                        " dBFS · " +
                                                        td::format::note_name(td::format::midi_from_hz(peak.hz, 440))});
  }
  return out;
}

std::string spectrum_analysis_line(const SpectrumFrame& frame, const SpectrumSettings& settings) {
  const tonvel_bridge::FFTWindowInfo& window = tonvel_bridge::fft_window_info(fft_window_or_hann(settings.window_raw));
  const double bin_hz = frame.sample_rate / static_cast<double>(frame.size);
  // The main lobe is the bin width times the window's lobe size in bins; 48000 Hz over 4096 points
  // gives 11.72 Hz bins.
  return std::to_string(frame.size) + "-point FFT · " + std::string(window.title) + " · " +
         std::to_string(saturating_cast<std::int64_t>(frame.sample_rate)) + " Hz · bin " + fixed_number_text(bin_hz, 2) +
         " Hz · main lobe " + fixed_number_text(bin_hz * window.main_lobe_bins, 1) + " Hz · dBFS, sine-calibrated";
}

std::string spectrum_accessible_value(const SpectrumFrame& frame) {
  // Reads the first entry of peaks.
  if (frame.peaks.empty()) return "no peak above the floor";
  const LabMath::Peak& peak = frame.peaks.front();
  return "strongest peak " + td::format::hertz(peak.hz) + " at " + fixed_number_text(peak.db, 1) + " dBFS";
}

std::string spectrum_averaging_spoken(double averaging) {
  // An averaging of 0.5 reads as 50 percent.
  return std::to_string(tonvel_base::saturating_cast<std::int64_t>(averaging * 100)) + " percent";
}

}  // namespace tonvel_ui::core
