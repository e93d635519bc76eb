#pragma once
// The rules of the studio workspace that move its time axis: fitting the
// whole composition into view, the zoom slider (which keeps the playhead in
// place), paging along with the playhead during playback, and the zoom
// readout. The workspace keeps one StudioView while it is on screen; a new
// visit starts from the initial axis and fits again.

#include <cstdint>
#include <optional>
#include <string>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/studio/time_axis.hpp"

namespace tonvel_ui::core {

struct StudioView {
  // The header column (and the piano roll's keyboard) left of the time area.
  static constexpr double kHeaderWidth = tonvel_design::core::metrics::trackHeaderWidth;
  // At or below this width of the area below the tool bar nothing is fitted.
  static constexpr double kNarrowestFit = 288;
  // A fitted composition fills this share of the lanes' width ...
  static constexpr double kFitShare = 0.94;
  // ... and starts this share of its duration after the left edge.
  static constexpr double kFitLead = 0.02;
  // During playback the view pages once the playhead passes this share of
  // the visible span, and leaves this share before the playhead.
  static constexpr double kPageAt = 0.98;
  static constexpr double kPageLead = 0.05;
  // The narrowest lanes' width paging assumes, and the one it assumes
  // before the workspace has been laid out.
  static constexpr double kLeastFollowWidth = 200;
  static constexpr double kUnlaidFollowWidth = 1012;

  TimeAxis axis = TimeAxis::initial();
  // Whether the composition has been fitted since the workspace was shown.
  bool fitted = false;

  // Fits a composition of `duration` seconds (none when nothing is
  // compiled) into an area `width` points wide (the workspace below its
  // tool bar). Nothing happens without a positive duration, in an area of
  // 288 points or less, or when already fitted unless forced. Returns
  // whether it fitted.
  bool fit(std::optional<double> duration, double width, bool force);

  // The zoom slider moved to `value` (the natural logarithm of the points
  // per second). The playhead keeps its x when it is at or after the left
  // edge; otherwise the left edge keeps its time. Not clamped.
  void zoom_to(double value, double position);

  // Playback moved the playhead to `position`. While playing, the view
  // pages when the playhead leaves the visible span (or nears its right
  // end). `width` is the workspace's width below the tool bar, none before
  // it is laid out. Seeking while stopped or paused never moves the view.
  void follow(double position, bool playing, std::optional<double> width);
};

// The zoom slider's range: ln 4 to ln 96000.
inline constexpr double kZoomSliderMin = 1.3862943611198906;
inline constexpr double kZoomSliderMax = 11.472103470449973;
// The compiled rate the readout assumes when nothing is compiled.
inline constexpr std::int64_t kReadoutSampleRate = 48000;

// "0.5 samples/pt", "20 ms/pt", "2.50 ms/pt": samples per point when a
// point holds fewer than 4 samples, whole milliseconds from 0.01 s per
// point, else hundredths. `sample_rate` is the compiled master's, none when
// nothing is compiled.
std::string zoom_text(double points_per_second, std::optional<std::int64_t> sample_rate);

// "95 points per second": the zoom slider's value for assistive technology.
std::string zoom_accessible_value(double points_per_second);

}  // namespace tonvel_ui::core
