/*
 * Supports a waterfall (stacked spectrum slices) view of a spectrogram. Free functions derive the
 * hop, axis bounds and cache key, pack level rows into WaterfallData with a selection and a clip
 * range kept valid, and find each row's strongest bin, mapping its position to Hz on a linear or
 * log axis. The status strings read sample rate and hop from SpectrogramEngine.
 * waterfall_slice_line reuses waterfall_low_hz and waterfall_strongest, so its frequencies match
 * the drawn axis. WaterfallTiming keeps running averages of frame and encode times across calls
 * and hands back a report only on every kReportEvery-th frame.
 */
#include "tonvel_ui/core/wavelab/waterfall_tool.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/plot_area.hpp"
#include "tonvel_ui/core/wavelab/log_axis.hpp"

namespace tonvel_ui::core {

using tonvel_base::fixed_number_text;

using tonvel_base::saturating_cast;

namespace {

// A log axis cannot start at 0 Hz, so the log view begins here while the linear view begins at 0.
constexpr double kWaterfallLogLowHz = 40;
// The smoothing of the timing: a tenth of each new value.
constexpr double kNewWeight = 0.1;
// The two weights sum to 1, so the running average stays on the same scale as the samples it
// blends.
constexpr double kOldWeight = 0.9;

// Prints only the integer that saturating_cast gives, so the result has no decimal part.
std::string whole_part_text(double v) { return std::to_string(saturating_cast<std::int64_t>(v)); }

}  // namespace

// Half the window size, so consecutive windows overlap by half: a size of 2048 gives a hop of
// 1024.
std::int64_t waterfall_hop(std::int64_t size) { return size / 2; }

double waterfall_low_hz(bool log_axis) { return log_axis ? kWaterfallLogLowHz : 0.0; }

// Keeps the capacity at one or more, even when slices is zero or negative.
std::int64_t waterfall_whole_capacity(std::int64_t slices) { return std::max<std::int64_t>(slices, 1); }

std::string waterfall_whole_key(const std::string& title, const WaterfallSettings& settings, bool playing,
                                std::int64_t preview_revision) {
  // The key changes when the title, size, slices, playing flag or preview revision changes, for
  // example "Song-2048-64-false-3". Other settings, such as the log axis or floor, do not change
  // it.
  return title + "-" + std::to_string(settings.size) + "-" + std::to_string(settings.slices) + "-" +
         (playing ? "true" : "false") + "-" + std::to_string(preview_revision);
}

WaterfallData waterfall_data(std::vector<std::vector<float>> levels, double selected, const std::string& map_raw,
                             double clip_low, double clip_high) {
  WaterfallData data;
  // The selection is kept only if it indexes an existing row. levels.size() is read here, before
  // levels is moved out on the next line.
  if (selected >= 0 && selected < static_cast<double>(levels.size()))
    data.selected = saturating_cast<std::int64_t>(selected);
  data.levels = std::move(levels);
  data.map = color_map_or_viridis(map_raw);
  data.clip_low = static_cast<float>(clip_low);
  // Raising clip_high to at least clip_low + kWaterfallClipGap means the clip range is never empty
  // or inverted.
  data.clip_high = static_cast<float>(std::max(clip_high, clip_low + kWaterfallClipGap));
  return data;
}

WaterfallPeak waterfall_strongest(const std::vector<float>& row, double lo, double hi, bool log) {
  const std::size_t p = row.size();
  // An empty row has no bin, so it reports 0 Hz at level 0.
  if (p == 0) return {0, 0};
  // The first of equal maxima; a level that is no number never is one.
  std::optional<std::size_t> best;
  for (std::size_t j = 0; j < p; ++j)
    if (!std::isnan(row[j]) && (!best || row[j] > row[*best])) best = j;
  // If every level is NaN, best stays empty, bin 0 is used and the peak level is 0.
  const std::size_t b = best.value_or(0);
  const double peak = best ? row[b] : 0.0;
  // Uses the bin's centre: with 4 bins and b = 1 the position is 1.5 / 4 = 0.375, which on a
  // linear 0–24000 Hz axis gives 9000 Hz.
  const double position = (static_cast<double>(b) + 0.5) / static_cast<double>(p);
  if (!log) return {lo + position * (hi - lo), peak};
  // On the log axis the position is interpolated between log_axis_start(lo) and log(hi), then
  // exponentiated back to Hz.
  const double a = log_axis_start(lo);
  return {std::exp(a + position * (std::log(hi) - a)), peak};
}

std::string waterfall_axes_line(const SpectrogramEngine& engine, const WaterfallSettings& settings, bool whole) {
  const double lo = waterfall_low_hz(settings.log_axis);
  // The top of the axis is half the sample rate.
  const double hi = engine.sample_rate() / 2;
  std::string line = "x: frequency " + PlotArea::hz_label(lo) + " Hz → " + PlotArea::hz_label(hi) + " Hz (" +
                     (settings.log_axis ? "log" : "linear") + ") · y: level " + whole_part_text(settings.floor_db) +
                     " → 0 dBFS · z: time, newest in front, " +
                     fixed_number_text(static_cast<double>(engine.hop()) / engine.sample_rate() * 1000, 1) +
                     " ms per slice";
  if (whole) line += " (whole file)";
  return line;
}

std::optional<std::string> waterfall_slice_line(const WaterfallData& data, const SpectrogramEngine& engine,
                                                const WaterfallSettings& settings) {
  if (!data.selected) return std::nullopt;
  const std::int64_t k = *data.selected;
  const auto rows = static_cast<std::int64_t>(data.levels.size());
  // Guards against a selected index that no longer fits the current rows.
  if (k < 0 || k >= rows) return std::nullopt;
  const WaterfallPeak peak =
      waterfall_strongest(data.levels[static_cast<std::size_t>(k)], waterfall_low_hz(settings.log_axis),
                          engine.sample_rate() / 2, settings.log_axis);
  // The newest slice is the last row: with 100 rows, k = 97, hop 1024 and 48000 Hz, it is 2 × 1024
  // / 48000 ≈ 0.04 s ago.
  const double ago = static_cast<double>(rows - 1 - k) * static_cast<double>(engine.hop()) / engine.sample_rate();
  return "Slice " + std::to_string(k) + " (" + fixed_number_text(ago, 2) + " s ago): strongest " +
         td::format::hertz(peak.hz) + " at " + fixed_number_text((1 - peak.level) * settings.floor_db, 1) + " dBFS";
}

std::string waterfall_timing_line(double frame_ms, double encode_ms, std::size_t rows) {
  // A non-positive frame time gives 0 fps instead of dividing by zero; 16.7 ms rounds to 60 fps.
  const std::int64_t fps = frame_ms > 0 ? saturating_cast<std::int64_t>(std::round(1000 / frame_ms)) : 0;
  return "Frame " + fixed_number_text(frame_ms, 1) + " ms (" + std::to_string(fps) + " fps) · encode " +
         fixed_number_text(encode_ms, 2) + " ms on the main thread · " + std::to_string(rows) + " × " +
         std::to_string(kWaterfallPoints) + " vertices · drag to orbit, scroll to zoom";
}

std::string waterfall_range_text(double floor_db, double clip_low, double clip_high) {
  // Applies the same minimum gap as waterfall_data, so the text matches the range actually drawn.
  // With a floor of −90 and clip_low 0.2 the lower end reads −72.
  return whole_part_text(floor_db * (1 - clip_low)) + " … " +
         whole_part_text(floor_db * (1 - std::max(clip_high, clip_low + kWaterfallClipGap))) + " dB";
}

std::string waterfall_clip_accessible_value(double floor_db, double clip) {
  return whole_part_text(floor_db * (1 - clip)) + " decibels";
}

std::string waterfall_slice_accessible_value(double selected) {
  return selected < 0 ? "none" : whole_part_text(selected);
}

std::optional<WaterfallTiming::Report> WaterfallTiming::frame_completed(double began, double now) {
  const double dt = (now - last_frame_) * 1000;
  last_frame_ = now;
  // While frame_ms_ is still 0 the first interval seeds it directly. After that the average moves
  // a tenth of the way: old 20 ms and new 30 ms give 21 ms.
  frame_ms_ = frame_ms_ == 0 ? dt : kNewWeight * dt + kOldWeight * frame_ms_;
  // Unlike frame_ms_, the encode average is not seeded, so it climbs from its previous value.
  encode_ms_ = kNewWeight * (now - began) * 1000 + kOldWeight * encode_ms_;
  ++frames_;
  // Frames between reports only update the averages.
  if (frames_ % kReportEvery != 0) return std::nullopt;
  return Report{frame_ms_, encode_ms_};
}

}  // namespace tonvel_ui::core
