#include "tonvel_ui/core/waveform_picture.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

using tonvel_base::saturating_cast;

double WaveformAudio::duration() const {
  const double rate = sample_rate();
  return rate > 0 ? static_cast<double>(frames()) / rate : 0;
}

td::DisplayList waveform_display(const WaveformAudio& audio, const WaveformRequest& request, double width,
                                 double height, td::Appearance appearance) {
  td::DisplayList list;
  const double end_sec = request.end_sec.value_or(audio.duration());
  const std::int64_t lanes = request.stereo && audio.channels() >= 2 ? 2
                             : request.stereo && audio.channels() < 1 ? 0
                                                                      : 1;
  if (lanes == 0 || !(width >= 1) || !(request.start_sec < end_sec)) return list;

  const std::int64_t buckets = saturating_cast<std::int64_t>(std::floor(width));
  const double rate = audio.sample_rate();
  const auto start_frame = saturating_cast<std::int64_t>(request.start_sec * rate);
  const double frames_per_bucket = rate * (end_sec - request.start_sec) / static_cast<double>(buckets);
  const double lane_height = height / static_cast<double>(lanes);
  // A 1-point margin at the top and bottom of each lane.
  const double half = lane_height / 2 - 1;
  // A span that starts before the audio draws the audio's start that many
  // buckets to the right.
  const double offset =
      start_frame < 0
          ? static_cast<double>(saturating_cast<std::int64_t>(-static_cast<double>(start_frame) / frames_per_bucket))
          : 0.0;
  const std::int64_t read_from = std::max<std::int64_t>(start_frame, 0);

  const td::Rgba peak_color = td::with_opacity(request.color, 0.45);
  const td::Rgba grid = td::color(td::ColorToken::gridMinor, appearance);
  const td::Rgba clip_color = td::color(td::ColorToken::meterHigh, appearance);
  list.reserve(static_cast<std::size_t>(lanes) * 4);
  for (std::int64_t lane = 0; lane < lanes; ++lane) {
    const tonvel_bridge::DecodedAudio::Overview ov = audio.overview(lane, read_from, frames_per_bucket, buckets);
    const std::size_t n = std::min({ov.min.size(), ov.max.size(), ov.rms.size()});
    const double centre = lane_height * (static_cast<double>(lane) + 0.5);

    td::Path centre_line;
    centre_line.move_to({0, centre});
    centre_line.line_to({width, centre});
    // Each group of strokes is one path, drawn once: translucent strokes
    // that touch do not darken each other, and the painter gets four calls
    // per lane whatever the width.
    td::Path peaks;
    td::Path rms;
    td::Path clips;
    peaks.reserve(2 * n, 2 * n);
    rms.reserve(2 * n, 2 * n);
    for (std::size_t i = 0; i < n; ++i) {
      const double x = offset + static_cast<double>(i) + 0.5;
      const double hi = ov.max[i];
      const double lo = ov.min[i];
      // Louder than full scale is drawn at full scale (and marked below).
      peaks.move_to({x, centre - half * std::fmin(hi, 1.0)});
      // Half a point more keeps a silent bucket visible.
      peaks.line_to({x, centre - half * std::fmax(lo, -1.0) + 0.5});
      if (ov.rms[i] > 0) {
        const double r = std::fmin(ov.rms[i], 1.0);
        rms.move_to({x, centre - half * r});
        rms.line_to({x, centre + half * r});
      }
      if (hi >= 1 || lo <= -1) {
        clips.move_to({x, centre - half});
        clips.line_to({x, centre - half + 3});
      }
    }
    list.push_back(td::PathStrokeOp{std::move(centre_line), grid, {}});
    if (!peaks.empty()) list.push_back(td::PathStrokeOp{std::move(peaks), peak_color, {}});
    if (!rms.empty()) list.push_back(td::PathStrokeOp{std::move(rms), request.color, {}});
    if (!clips.empty()) list.push_back(td::PathStrokeOp{std::move(clips), clip_color, {}});
  }
  return list;
}

std::string waveform_accessible_value(const WaveformAudio& audio) {
  const double rate = audio.sample_rate();
  return td::format::time(audio.duration()) + ", " + std::to_string(audio.channels()) + " channels, " +
         std::to_string(saturating_cast<std::int64_t>(rate)) + " hertz";
}

}  // namespace tonvel_ui::core
