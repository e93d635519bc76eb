/*
 * Turns a SpectrogramEngine and the settings into the spectrogram view and its texts.
 * spectrogram_display fills the plot black, then lays on the engine's image, the axes and, when
 * the pointer is over the plot, a crosshair. spectrogram_hover_text maps the same pointer back to
 * a column, a frequency and that column's level. axes_of derives the axis ranges and time span
 * from the engine's sample rate and hop for both the screen and the export picture, which is drawn
 * on a fixed white canvas with a caption.
 */
#include "tonvel_ui/core/wavelab/spectrogram_picture.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/wavelab/log_axis.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_axes.hpp"
#include "tonvel_ui/core/wavelab/spectrum_tick.hpp"

namespace tonvel_ui::core {

using tonvel_base::fixed_number_text;

using tonvel_base::saturating_cast;

namespace {

constexpr double kSpectrogramLogLowHz = 30;
// The hover read-out is kept this far from the canvas's right edge.
constexpr double kHoverBoxReach = 330;
constexpr td::Rgba kBlack{0, 0, 0, 1.0};
constexpr td::Rgba kWhite{255, 255, 255, 1.0};

// Gives the display title of the window whose raw value is stored in the settings.
std::string_view window_title(std::int32_t raw) {
  return tonvel_bridge::fft_window_info(fft_window_or_hann(raw)).title;
}

// The image's axes and the time its width stands for (one column per point).
SpectrogramAxes axes_of(const SpectrogramEngine& engine, const SpectrogramSettings& settings, double columns,
                        bool for_export) {
  // Frequencies run from the low edge to half the sample rate, and the time span is hop / rate per
  // column: hop 512 at 48 kHz over 600 columns gives 6.4 s.
  return {spectrogram_low_hz(settings.log_axis),
          engine.sample_rate() / 2,
          settings.log_axis,
          static_cast<double>(engine.hop()) / engine.sample_rate() * columns,
          settings.floor_db,
          color_map_or_viridis(settings.map_raw),
          for_export};
}

std::optional<SpectrogramImage> image_of(const SpectrogramEngine& engine, const SpectrogramAxes& axes,
                                         const td::RectF& rect) {
  return engine.image(saturating_cast<std::int64_t>(rect.w), saturating_cast<std::int64_t>(rect.h), axes.lo, axes.hi,
                      axes.log, axes.floor_db, axes.map);
}

// Edges count as over the plot.
bool over_plot(const td::RectF& r, td::PointF p) {
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

}  // namespace

// The hop is size divided by overlap and at least kSpectrogramLeastHop; an overlap below 1 counts
// as 1, so 2048 with overlap 4 gives 512 unless the least hop is larger.
std::int64_t spectrogram_hop(const SpectrogramSettings& settings) {
  return std::max(settings.size / std::max<std::int64_t>(settings.overlap, 1), kSpectrogramLeastHop);
}

// The log axis starts at 30 Hz because a log axis cannot start at 0; the linear axis starts at 0.
double spectrogram_low_hz(bool log_axis) { return log_axis ? kSpectrogramLogLowHz : 0.0; }

td::DisplayList spectrogram_display(const SpectrogramPlot& plot, double width, double height,
                                    td::Appearance appearance) {
  td::DisplayList list;
  const PlotArea area = PlotArea::inside(width, height, kSpectrogramInsets);
  const td::RectF& r = area.rect;
  // The black fill comes first, so a missing engine or image still leaves a black plot.
  list.push_back(td::FillOp{{r}, kBlack});
  if (plot.engine == nullptr) return list;
  // The number of columns is the plot's whole points of width, matching the image's one column per
  // point.
  const SpectrogramAxes axes = axes_of(*plot.engine, plot.settings, std::trunc(r.w), false);
  if (std::optional<SpectrogramImage> image = image_of(*plot.engine, axes, r))
    list.push_back(td::ImageOp{r, image->width, image->height, std::move(image->pixels)});
  spectrogram_axes(list, area, axes, appearance);
  if (plot.hover && over_plot(r, *plot.hover)) {
    td::Path cross;
    cross.move_to({plot.hover->x, r.y});
    cross.line_to({plot.hover->x, r.y + r.h});
    cross.move_to({r.x, plot.hover->y});
    cross.line_to({r.x + r.w, plot.hover->y});
    td::StrokeStyle hairline;
    hairline.width = 0.5;
    list.push_back(td::PathStrokeOp{std::move(cross), td::with_opacity(kWhite, 0.7), hairline});
  }
  return list;
}

std::optional<std::string> spectrogram_hover_text(const SpectrogramPlot& plot, double width, double height,
                                                  bool whole_file) {
  if (plot.engine == nullptr || !plot.hover) return std::nullopt;
  const td::RectF r = PlotArea::inside(width, height, kSpectrogramInsets).rect;
  const td::PointF p = *plot.hover;
  if (!over_plot(r, p)) return std::nullopt;
  const SpectrogramEngine& engine = *plot.engine;
  const double lo = spectrogram_low_hz(plot.settings.log_axis);
  const double hi = engine.sample_rate() / 2;
  // f is the pointer's height as a fraction from the bottom, so on a linear axis at 48 kHz,
  // halfway up reads 0 + 0.5 × 24000 = 12000 Hz. The log form spans log_axis_start(lo) to log(hi),
  // as the image's rows do.
  const double f = (r.y + r.h - p.y) / r.h;
  double hz = lo + f * (hi - lo);
  if (plot.settings.log_axis) {
    const double a = log_axis_start(lo);
    hz = std::exp(a + f * (std::log(hi) - a));
  }
  const std::int64_t n = engine.history().count();
  // The newest column lies at the right edge: with 1000 columns and a 600-point plot, offset 599
  // is column 999. Where the history is shorter than the plot, c turns negative and value gives no
  // level, shown as "no data".
  const std::int64_t c = n - saturating_cast<std::int64_t>(r.w) + saturating_cast<std::int64_t>(p.x - r.x);
  const double column_sec = static_cast<double>(engine.hop()) / engine.sample_rate();
  // A whole file reads time from its start as c × column time; otherwise time is the age behind
  // the newest column, which reads 0.
  const std::string time = whole_file
                               ? "t = " + fixed_number_text(static_cast<double>(c) * column_sec, 3) + " s"
                               : "\u2212" + fixed_number_text(static_cast<double>(n - c - 1) * column_sec, 2) + " s";
  const std::optional<float> level = engine.value(c, hz);
  // The note name takes 440 Hz as its reference.
  return time + " · " + td::format::hertz(hz) + " · " + td::format::note_name(td::format::midi_from_hz(hz, 440)) +
         " · " + (level ? fixed_number_text(*level, 1) + " dBFS" : "no data");
}

td::PointF spectrogram_hover_origin(td::PointF pointer, double width) {
  // The read-out sits 10 right of and 26 above the pointer, moved left so it starts no further
  // right than width − kHoverBoxReach, and kept at least 4 from the top.
  return {std::min(pointer.x + 10, width - kHoverBoxReach), std::max(pointer.y - 26, 4.0)};
}

std::string spectrogram_status_line(const SpectrogramEngine& engine, const SpectrogramSettings& settings,
                                    const std::string& title) {
  // Until the engine has a hop of at least 1, the status shows the hop the settings would give.
  const std::int64_t hop = engine.hop() >= 1 ? engine.hop() : spectrogram_hop(settings);
  const double rate = engine.sample_rate();
  // The bin width is rate / size, e.g. 48000 / 2048 ≈ 23.4 Hz.
  return "STFT " + std::to_string(settings.size) + " points · hop " + std::to_string(hop) + " samples (" +
         fixed_number_text(static_cast<double>(hop) / rate * 1000, 1) + " ms) · " +
         std::string(window_title(settings.window_raw)) + " · " + std::to_string(saturating_cast<std::int64_t>(rate)) +
         " Hz · bin " + fixed_number_text(rate / static_cast<double>(settings.size), 1) + " Hz · history " +
         std::to_string(engine.history().count()) + "/" + std::to_string(engine.history().capacity()) + " columns · " +
         title;
}

std::string spectrogram_accessible_value(const SpectrogramEngine& engine, const SpectrogramSettings& settings) {
  return std::to_string(engine.history().count()) + " columns of " +
         fixed_number_text(static_cast<double>(engine.hop()) / engine.sample_rate() * 1000, 1) + " milliseconds, " +
         std::to_string(settings.size) + "-point FFT";
}

std::string spectrogram_caption(const SpectrogramEngine& engine, const SpectrogramSettings& settings,
                                const std::string& title) {
  return "ZUPH Tonvel — " + title + " — STFT " + std::to_string(settings.size) + " points, hop " +
         std::to_string(engine.hop()) + " samples, " + std::string(window_title(settings.window_raw)) + " window, " +
         std::to_string(saturating_cast<std::int64_t>(engine.sample_rate())) + " Hz — dBFS (sine-calibrated)";
}

// Returns nothing when the engine gives no image. Otherwise the picture is drawn in layers: white
// canvas, black plot, image, and axes in light appearance with export styling. A caption follows
// at y = 20, with a time label 12 above the bottom.
std::optional<td::DisplayList> spectrogram_export_display(const SpectrogramEngine& engine,
                                                          const SpectrogramSettings& settings,
                                                          const std::string& title) {
  const SpectrogramAxes axes = axes_of(engine, settings, kExportPlot.w, true);
  std::optional<SpectrogramImage> image = image_of(engine, axes, kExportPlot);
  if (!image) return std::nullopt;
  td::DisplayList list;
  list.push_back(td::FillOp{{{0, 0, kExportWidth, kExportHeight}}, kWhite});
  // The plot is black under the image, as on screen.
  list.push_back(td::FillOp{{kExportPlot}, kBlack});
  list.push_back(td::ImageOp{kExportPlot, image->width, image->height, std::move(image->pixels)});
  spectrogram_axes(list, PlotArea{kExportPlot}, axes, td::Appearance::light);
  list.push_back(td::AnchoredTextOp{{kExportPlot.x, 20},
                                    td::TextAnchor::leadingMid,
                                    spectrogram_caption(engine, settings, title),
                                    td::fonts::weighted(td::fonts::title, td::FontWeight::medium),
                                    kBlack});
  list.push_back(td::AnchoredTextOp{{kExportPlot.x + kExportPlot.w / 2, kExportHeight - 12},
                                    td::TextAnchor::centre,
                                    "time (s)",
                                    td::fonts::body,
                                    kBlack});
  return list;
}

std::string spectrogram_png_saved(std::string_view file_name) { return "Saved " + std::string(file_name); }

std::string spectrogram_csv_saved(std::string_view file_name, std::int64_t rows) {
  return "Saved " + std::string(file_name) + " (" + std::to_string(rows) + " rows of dBFS)";
}

}  // namespace tonvel_ui::core
