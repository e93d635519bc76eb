#pragma once
// The spectrogram tool around its engine: the settings with the values its
// tool bar offers, the live plot (image, axes, crosshair) and the hover
// read-out, the status line, and the PNG export's canvas with its caption.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/plot_area.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_engine.hpp"

namespace tonvel_ui::core {

struct SpectrogramSettings {
  std::int64_t size = 2048;
  // Hop divisor: hop = size / overlap.
  std::int64_t overlap = 4;
  std::int32_t window_raw = 1;
  bool log_axis = true;
  double floor_db = -100;
  std::string map_raw = "viridis";
};

inline constexpr std::int64_t kSpectrogramCapacity = 600;
inline constexpr std::array<std::int64_t, 6> kSpectrogramSizes{256, 512, 1024, 2048, 4096, 8192};
inline constexpr std::array<std::int64_t, 3> kSpectrogramOverlaps{2, 4, 8};
inline constexpr std::array<double, 4> kSpectrogramFloors{-60, -80, -100, -120};
// No hop is shorter than this many frames.
inline constexpr std::int64_t kSpectrogramLeastHop = 16;
// The plot leaves room for the frequency labels on the left and the colour
// bar on the right.
inline constexpr PlotInsets kSpectrogramInsets{46, 6, 64, 20};

// size / overlap (an overlap below 1 counts as 1), at least 16 frames.
std::int64_t spectrogram_hop(const SpectrogramSettings& settings);
// 30 Hz on a logarithmic axis, 0 on a linear one.
double spectrogram_low_hz(bool log_axis);

// The live plot on a canvas of width × height points: black behind the
// image, the axes on screen, and a crosshair while the pointer is over the
// plot.
struct SpectrogramPlot {
  const SpectrogramEngine* engine = nullptr;
  SpectrogramSettings settings;
  // The pointer, in the canvas's coordinates.
  std::optional<tonvel_design::core::PointF> hover;
};
tonvel_design::core::DisplayList spectrogram_display(const SpectrogramPlot& plot, double width, double height,
                                                     tonvel_design::core::Appearance appearance);

// The read-out under the pointer over the plot: "−1.23 s · 440.0 Hz · A4 ·
// -12.3 dBFS" (or "t = 1.234 s · …" for a whole file), "no data" over the
// black part; none while the pointer is off the plot.
std::optional<std::string> spectrogram_hover_text(const SpectrogramPlot& plot, double width, double height,
                                                  bool whole_file);
// The read-out's top-left corner, kept inside the canvas.
tonvel_design::core::PointF spectrogram_hover_origin(tonvel_design::core::PointF pointer, double width);

// "STFT 2048 points · hop 512 samples (10.7 ms) · Hann · 48000 Hz · bin
// 23.4 Hz · history 600/600 columns · Rendered master".
std::string spectrogram_status_line(const SpectrogramEngine& engine, const SpectrogramSettings& settings,
                                    const std::string& title);

// "600 columns of 10.7 milliseconds, 2048-point FFT".
std::string spectrogram_accessible_value(const SpectrogramEngine& engine, const SpectrogramSettings& settings);

// The PNG export: a canvas of 1400 × 760 points, the image in a plot of
// 1250 × 674 at (60, 40).
inline constexpr double kExportWidth = 1400;
inline constexpr double kExportHeight = 760;
inline constexpr tonvel_design::core::RectF kExportPlot{60, 40, 1250, 674};
inline constexpr double kExportScale = 2;

namespace spectrogram_text {
inline constexpr std::string_view kNotRendered = "The image could not be rendered.";
inline constexpr std::string_view kPngName = "spectrogram.png";
inline constexpr std::string_view kCsvName = "spectrogram.csv";
}  // namespace spectrogram_text

// "ZUPH Tonvel — TITLE — STFT 2048 points, hop 512 samples, Hann window,
// 48000 Hz — dBFS (sine-calibrated)".
std::string spectrogram_caption(const SpectrogramEngine& engine, const SpectrogramSettings& settings,
                                const std::string& title);

// The whole export canvas: white, the image, the axes in black, the caption
// and "time (s)". None when the history is empty.
std::optional<tonvel_design::core::DisplayList> spectrogram_export_display(const SpectrogramEngine& engine,
                                                                           const SpectrogramSettings& settings,
                                                                           const std::string& title);

// "Saved spectrogram.png"; "Saved spectrogram.csv (600 rows of dBFS)".
std::string spectrogram_png_saved(std::string_view file_name);
std::string spectrogram_csv_saved(std::string_view file_name, std::int64_t rows);

}  // namespace tonvel_ui::core
