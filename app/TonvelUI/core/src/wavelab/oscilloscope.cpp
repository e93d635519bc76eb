/*
 * Turns a window of samples into an oscilloscope view. scope_span_frames sets how many frames one
 * sweep covers. scope_trace finds where the sweep starts, at a rising crossing of the trigger
 * level or one span in when free-running, and measures that stretch. scope_display draws the grid,
 * the trigger level and one or two traces from that start. scope_readouts, the caption and the
 * text helpers report the same trace and settings as words.
 */
#include "tonvel_ui/core/wavelab/oscilloscope.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/plot_area.hpp"

namespace tonvel_ui::core {

using tonvel_base::fixed_number_text;

using tonvel_base::saturating_cast;

namespace {

constexpr double kTraceWidth = 1.2;
constexpr double kScopeDotDiameter = 3;
// Levels on the read-outs bottom out here.
constexpr double kReadoutFloorDb = -120;

// The vertical place of a sample value: ±1/gain at the edges.
struct ScopeMapping {
  td::RectF rect;
  double gain = 1;

  // With gain 1, v = 1 maps to the top edge, 0 to the middle and −1 to the bottom; gain 2 puts
  // ±0.5 at the edges.
  double y(double v) const { return rect.y + rect.h - (gain * v * 0.5 + 0.5) * rect.h; }
};

// One trace: a column of min/max per point when more than two samples fall
// on each, else a line through every sample (with dots when there are
// fewer than one per six points).
void trace(td::DisplayList& list, std::span<const float> samples, std::int64_t span, double start,
           const ScopeMapping& map, td::Rgba color) {
  const td::RectF& r = map.rect;
  // One column per whole unit of plot width; first is the sweep start cut to a whole sample.
  const std::int64_t cols = saturating_cast<std::int64_t>(r.w);
  const std::int64_t first = saturating_cast<std::int64_t>(start);
  const auto count = static_cast<std::int64_t>(samples.size());
  td::Path path;
  td::DotsOp dots{{}, kScopeDotDiameter, color};
  // Min/max mode when each column would hold more than two samples: with 400 columns and a span of
  // 4800, column c covers samples first + 12c up to first + 12c + 12.
  if (2 * cols < span) {
    path.reserve(2 * static_cast<std::size_t>(cols), 2 * static_cast<std::size_t>(cols));
    for (std::int64_t c = 0; c < cols; ++c) {
      const std::int64_t lo = first + span * c / cols;
      const std::int64_t hi = std::min(first + span * (c + 1) / cols, count);
      // Stops at the first column whose range is empty or starts before the samples, so a short
      // buffer leaves the right of the plot blank.
      if (lo >= hi || lo < 0) break;
      const auto [mn, mx] = std::minmax_element(samples.begin() + lo, samples.begin() + hi);
      const double x = r.x + static_cast<double>(c) + 0.5;
      path.move_to({x, map.y(*mx)});
      // The half-unit offset gives a flat column a nonzero stroke length.
      path.line_to({x, map.y(*mn) + 0.5});
    }
  } else {
    // Dots only when samples are sparse: with 600 columns, a span under 100.
    const bool with_dots = span < cols / 6;
    path.reserve(static_cast<std::size_t>(span), static_cast<std::size_t>(span));
    for (std::int64_t i = 0; i < span; ++i) {
      const std::int64_t j = first + i;
      // Indices outside the buffer are skipped and the line joins across them to the next sample
      // inside.
      if (j < 0 || j >= count) continue;
      // x comes from the place in the span, so samples spread evenly across the width however many
      // exist.
      const td::PointF p{r.x + static_cast<double>(i) / static_cast<double>(span) * r.w,
                         map.y(samples[static_cast<std::size_t>(j)])};
      if (path.empty())
        path.move_to(p);
      else
        path.line_to(p);
      if (with_dots) dots.centres.push_back(p);
    }
  }
  td::StrokeStyle style;
  style.width = kTraceWidth;
  if (!path.empty()) list.push_back(td::PathStrokeOp{std::move(path), color, style});
  if (!dots.centres.empty()) list.push_back(std::move(dots));
}

}  // namespace

std::int64_t scope_span_frames(double sample_rate, double span_ms) {
  // At 48000 Hz a 10 ms span gives 480 frames; tiny spans are raised to kScopeLeastSpan.
  return std::max(kScopeLeastSpan, saturating_cast<std::int64_t>(sample_rate * span_ms / 1000));
}

ScopeTrace scope_trace(std::span<const float> mono, std::int64_t span, const ScopeSettings& settings) {
  ScopeTrace out;
  const auto count = static_cast<std::int64_t>(mono.size());
  const auto level = static_cast<float>(settings.level);
  if (settings.trigger) {
    // Only the older half: a whole span must follow the trigger point.
    const std::int64_t end = std::min(count, span);
    for (std::int64_t i = 1; i < end; ++i) {
      const float a = mono[static_cast<std::size_t>(i - 1)];
      const float b = mono[static_cast<std::size_t>(i)];
      // A rising crossing: a below the level and b at or above it.
      if (a < level && level <= b) {
        const float diff = b - a;
        // Linear interpolation places the start between the two samples: a = −0.2, b = 0.2 and
        // level 0 give fraction 0.5, so start is i − 0.5.
        const float fraction = diff > 0 ? (level - a) / diff : 0.0f;
        out.start = static_cast<double>(i - 1) + static_cast<double>(fraction);
        out.found = true;
        break;
      }
    }
  } else {
    // Free-running shows the stretch that begins one span in.
    out.start = static_cast<double>(span);
    out.found = true;
  }
  // Stats cover only the frames drawn, clamped to the buffer, so a start near the end measures
  // fewer than span samples.
  const std::int64_t s = std::clamp<std::int64_t>(saturating_cast<std::int64_t>(out.start), 0, count);
  const std::int64_t e = std::min(s + span, count);
  out.stats = LabMath::stats(mono.subspan(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)));
  // The period is measured over the whole buffer, around the trigger level when triggering, else
  // around the DC offset.
  out.period = LabMath::period(mono, settings.trigger ? level : static_cast<float>(out.stats.dc));
  return out;
}

td::DisplayList scope_display(const ScopeSamples& samples, std::int64_t span, const ScopeTrace& trace_info,
                              const ScopeSettings& settings, double width, double height, td::Appearance appearance) {
  td::DisplayList list;
  const PlotArea plot = PlotArea::inside(width, height);
  const ScopeMapping map{plot.rect, settings.gain};
  const td::RectF& r = plot.rect;
  plot.frame(list, appearance);

  // Amplitude guides at fractions of the half-height, labelled with the
  // sample value they stand for at this gain.
  for (const double g : {-1.0, -0.5, 0.0, 0.5, 1.0})
    plot.horizontal_line(list, appearance, g * 0.5 + 0.5, fixed_number_text(g / settings.gain, 2, true), g == 0);
  // Time guides every tenth of the span, every other one labelled in ms.
  for (int i = 0; i <= 10; ++i) {
    std::optional<std::string> label;
    if (i % 2 == 0) {
      // Labels keep two decimals under 10 ms: a 5 ms span labels 0.00, 1.00 … 5.00, and a 20 ms
      // span labels 0, 4 … 20.
      const double ms = settings.span_ms * i / 10;
      label = fixed_number_text(ms, ms < 10 ? 2 : 0);
    }
    plot.vertical_line(list, appearance, i / 10.0, label, false);
  }
  if (settings.trigger) {
    const double y = map.y(settings.level);
    // The dashed trigger level is drawn only when it falls strictly inside the plot at the current
    // gain.
    if (y > r.y && y < r.y + r.h) {
      plot.dashed_level(list, y, td::with_opacity(td::color(td::ColorToken::bloom, appearance), 0.7), 4, 3);
    }
  }

  list.push_back(td::PushClipOp{{r}});
  // Stereo draws left and right in two colours; otherwise only the mono mix is drawn.
  if (settings.stereo) {
    trace(list, samples.left, span, trace_info.start, map, td::color(td::ColorToken::wave, appearance));
    trace(list, samples.right, span, trace_info.start, map, td::color(td::ColorToken::bloom, appearance));
  } else {
    trace(list, samples.mono, span, trace_info.start, map, td::color(td::ColorToken::accent, appearance));
  }
  list.push_back(td::PopClipOp{});
  return list;
}

std::vector<LabReadout> scope_readouts(const ScopeTrace& trace_info, const ScopeSettings& settings,
                                       double sample_rate) {
  const std::optional<double>& period = trace_info.period;
  std::vector<LabReadout> out;
  // Frequency is the rate over the period in samples: a period of 100 at 48000 Hz reads 480 Hz and
  // 2.083 ms.
  out.push_back({"Frequency", period ? td::format::hertz(sample_rate / *period) : "–"});
  out.push_back({"Period", period ? fixed_number_text(*period / sample_rate * 1000, 3) + " ms · " +
                                        fixed_number_text(*period, 1) + " samples"
                                  : "–"});
  const double peak = trace_info.stats.peak;
  out.push_back(
      {"Peak", fixed_number_text(peak, 4) + " · " + td::format::db(td::format::linear_to_db(peak), kReadoutFloorDb, 1)});
  out.push_back({"RMS", td::format::db(td::format::linear_to_db(trace_info.stats.rms), kReadoutFloorDb, 1)});
  out.push_back({"DC offset", fixed_number_text(trace_info.stats.dc, 5, true)});
  // Free-running always reads as such; a triggered scope that found no rising crossing says so.
  out.push_back({"Trace", !settings.trigger  ? "free-running"
                          : trace_info.found ? "triggered"
                                             : "no trigger: level not crossed"});
  return out;
}

std::string scope_caption(std::int64_t span, double sample_rate) {
  // The rate is cut to a whole number for the caption.
  return std::to_string(span) + " samples at " + std::to_string(saturating_cast<std::int64_t>(sample_rate)) +
         " Hz · ms on the horizontal axis";
}

std::string scope_accessible_value(const ScopeTrace& trace_info, double sample_rate) {
  const std::optional<double>& period = trace_info.period;
  return "peak " + td::format::db(td::format::linear_to_db(trace_info.stats.peak), kReadoutFloorDb, 1) +
         ", frequency " + (period ? td::format::hertz(sample_rate / *period) : "not periodic");
}

// 5 ms reads "5.00 ms" and 20 ms reads "20 ms"; the spoken form always keeps two decimals.
std::string scope_span_text(double span_ms) { return fixed_number_text(span_ms, span_ms < 10 ? 2 : 0) + " ms"; }

std::string scope_gain_text(double gain) { return "×" + fixed_number_text(gain, 1); }

std::string scope_level_text(double level) { return fixed_number_text(level, 2, true); }

std::string scope_span_spoken(double span_ms) { return fixed_number_text(span_ms, 2) + " milliseconds"; }

std::string scope_gain_spoken(double gain) { return "times " + fixed_number_text(gain, 1); }

std::string scope_level_spoken(double level) { return fixed_number_text(level, 2); }

}  // namespace tonvel_ui::core
