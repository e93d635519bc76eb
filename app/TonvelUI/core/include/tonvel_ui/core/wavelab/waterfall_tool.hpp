#pragma once
// The waterfall tool around its picture: the settings with the values its
// tool bar offers, the data it hands the renderer each redraw, the
// strongest point of the highlighted slice, the read-out lines, and the
// renderer's smoothed frame and encode times.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ui/core/wavelab/waterfall_data.hpp"

namespace tonvel_ui::core {

struct WaterfallSettings {
  std::int64_t size = 2048;
  std::int64_t slices = 64;
  bool log_axis = true;
  double floor_db = -90;
  std::string map_raw = "viridis";
};

inline constexpr std::array<std::int64_t, 4> kWaterfallSizes{512, 1024, 2048, 4096};
inline constexpr std::array<std::int64_t, 4> kWaterfallSlices{32, 64, 96, 128};
inline constexpr std::array<double, 3> kWaterfallFloors{-60, -90, -120};
// Spectra a live engine keeps; the newest `slices` of them are shown.
inline constexpr std::int64_t kWaterfallLiveCapacity = 160;
inline constexpr std::int64_t kWaterfallPoints = 256;
// The upper clip stays at least this far above the lower one.
inline constexpr double kWaterfallClipGap = 0.05;

// Half the FFT size.
std::int64_t waterfall_hop(std::int64_t size);
// 40 Hz on a logarithmic axis, 0 on a linear one.
double waterfall_low_hz(bool log_axis);
// The capacity of a whole-file engine: one spectrum per slice shown.
std::int64_t waterfall_whole_capacity(std::int64_t slices);
// The whole-file analysis reruns when this changes: the source's title,
// size, slices, whether the document plays, the preview's revision.
std::string waterfall_whole_key(const std::string& title, const WaterfallSettings& settings, bool playing,
                                std::int64_t preview_revision);

// The data of one redraw: the rows, the slider's slice when it names one,
// the map a stored name selects (viridis for none), the clips with the
// upper one kept above the lower.
WaterfallData waterfall_data(std::vector<std::vector<float>> levels, double selected, const std::string& map_raw,
                             double clip_low, double clip_high);

// The loudest point of a row (its first maximum) at the centre of its band
// on the axis: frequency in Hz and normalised level.
struct WaterfallPeak {
  double hz = 0;
  double level = 0;

  bool operator==(const WaterfallPeak&) const = default;
};
WaterfallPeak waterfall_strongest(const std::vector<float>& row, double lo, double hi, bool log);

// The three read-out lines over the picture: the axes, the selected slice
// (none without one), the timing.
std::string waterfall_axes_line(const SpectrogramEngine& engine, const WaterfallSettings& settings, bool whole);
std::optional<std::string> waterfall_slice_line(const WaterfallData& data, const SpectrogramEngine& engine,
                                                const WaterfallSettings& settings);
std::string waterfall_timing_line(double frame_ms, double encode_ms, std::size_t rows);

// "-45 … 0 dB", and the clip sliders' accessible values, "-45 decibels".
std::string waterfall_range_text(double floor_db, double clip_low, double clip_high);
std::string waterfall_clip_accessible_value(double floor_db, double clip);
// "none" below 0, else the slice number.
std::string waterfall_slice_accessible_value(double selected);

// The renderer's frame interval and encode time, smoothed (a tenth of each
// new value), reported after every 20th completed frame. Times are seconds
// of a steady clock.
class WaterfallTiming {
 public:
  static constexpr std::int64_t kReportEvery = 20;

  explicit WaterfallTiming(double now) : last_frame_(now) {}

  struct Report {
    double frame_ms = 0;
    double encode_ms = 0;
  };
  // A frame that began encoding at `began` completed at `now`.
  std::optional<Report> frame_completed(double began, double now);

  double frame_ms() const { return frame_ms_; }
  double encode_ms() const { return encode_ms_; }
  std::int64_t frames() const { return frames_; }

 private:
  double last_frame_;
  double frame_ms_ = 0;
  double encode_ms_ = 0;
  std::int64_t frames_ = 0;
};

}  // namespace tonvel_ui::core
