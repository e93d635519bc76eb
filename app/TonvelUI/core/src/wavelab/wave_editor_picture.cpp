/*
 * Turns a wave editor picture into a display list. It draws a panel fill, then an optional
 * selection highlight, then one lane per channel, each with its centre line, waveform, optional
 * sample dots and clip marks. At one frame per point or fewer, sample_view draws a polyline
 * through the samples and adds dots when they are spread far apart. Zoomed further out,
 * column_view draws one vertical stroke per point column from the lowest to the highest value. It
 * takes those values from precomputed WavePeaks blocks when frames per point reaches
 * kPeaksFromFramesPerPoint and peaks exist for the channel, and otherwise scans the samples.
 */
#include "tonvel_ui/core/wavelab/wave_editor_picture.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

using tonvel_base::saturating_cast;

namespace {

// Below a quarter frame per point each sample gets a dot of this size.
constexpr double kDotsBelowFramesPerPoint = 0.25;
// The diameter of each sample dot, in points.
constexpr double kSampleDotDiameter = 4;

struct EditorLane {
  // The vertical centre of the lane, in points from the top of the view.
  double centre = 0;
  // The height of full scale above the centre.
  double amplitude = 0;

  // Screen y grows downward, so +1 maps to centre − amplitude, the top of the lane.
  double y(double v) const { return centre - amplitude * v; }
};

// A line through every visible sample, plus the two beyond the right edge
// so that the line leaves the view rather than ending inside it.
void sample_view(std::span<const float> ch, const WaveViewport& view, double width, const EditorLane& lane,
                 td::Path& wave, std::vector<td::PointF>& dots) {
  const double s = view.start;
  const double p = view.frames_per_point;
  const auto len = static_cast<std::int64_t>(ch.size());
  // The first drawn frame is the floor of the view start, never below 0.
  const std::int64_t first = std::max<std::int64_t>(saturating_cast<std::int64_t>(std::floor(s)), 0);
  // The range runs two frames past the right edge: with start 10.5, width 100 and 0.5 frames per
  // point, end is floor(60.5) + 2 = 62, capped at the channel length.
  const std::int64_t end = std::min(saturating_cast<std::int64_t>(std::floor(s + width * p)) + 2, len);
  // Dots appear only when samples are more than 4 points apart.
  const bool with_dots = p < kDotsBelowFramesPerPoint;
  for (std::int64_t j = first; j < end; ++j) {
    const float v = ch[static_cast<std::size_t>(j)];
    // A sample that is no number is drawn on the centre line.
    const double shown = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), -1.0, 1.0);
    // x is the frame's offset from the view start divided by frames per point.
    const td::PointF pt{(static_cast<double>(j) - s) / p, lane.y(shown)};
    // The first visible sample opens the subpath; the following samples extend it.
    if (j == first)
      wave.move_to(pt);
    else
      wave.line_to(pt);
    if (with_dots) dots.push_back(pt);
  }
}

// One stroke per point of width from the smallest to the largest sample of
// its frames (neighbouring columns share a frame, so the strokes join).
void column_view(std::span<const float> ch, const WavePeaks* peaks, const WaveViewport& view, double width,
                 const EditorLane& lane, td::Path& wave, td::Path& clips) {
  const double s = view.start;
  const double p = view.frames_per_point;
  const auto len = static_cast<std::int64_t>(ch.size());
  // Only whole columns are drawn; a fractional width is dropped.
  const std::int64_t columns = saturating_cast<std::int64_t>(std::floor(width));
  const bool from_peaks = p >= kPeaksFromFramesPerPoint && peaks != nullptr;
  const std::int64_t block = WavePeaks::kBlockFrames;
  for (std::int64_t c = 0; c < columns; ++c) {
    // The extra +1 on j1 makes each column include the first frame of the next one. With start 0
    // and 3 frames per point, column 1 covers frames 3 to 6.
    const std::int64_t j0 = saturating_cast<std::int64_t>(std::floor(s + p * static_cast<double>(c)));
    const std::int64_t j1 =
        std::min(saturating_cast<std::int64_t>(std::floor(s + p * static_cast<double>(c + 1))) + 1, len);
    // Once a column starts at or past the channel end, every later column would too.
    if (j0 >= j1) break;
    // Starting from the opposite limits means any sample within full scale replaces them.
    float low = 1;
    float high = -1;
    if (from_peaks) {
      const std::int64_t b0 = j0 / block;
      // b1 is forced to at least b0 + 1, so a column narrower than a block still reads the block
      // that holds j0. It is also capped at the number of blocks.
      const std::int64_t b1 = std::max(std::min((j1 + block - 1) / block, peaks->blocks()), b0 + 1);
      // The extra bound skips the loop when b0 itself lies past the last block.
      for (std::int64_t b = b0; b < b1 && b < peaks->blocks(); ++b) {
        const auto k = static_cast<std::size_t>(b);
        low = peaks->lo[k] < low ? peaks->lo[k] : low;
        high = peaks->hi[k] > high ? peaks->hi[k] : high;
      }
    } else {
      for (std::int64_t j = j0; j < j1; ++j) {
        const float v = ch[static_cast<std::size_t>(j)];
        low = v < low ? v : low;
        high = v > high ? v : high;
      }
    }
    const double x = static_cast<double>(c) + 0.5;
    wave.move_to({x, lane.y(std::min(high, 1.0f))});
    // Both ends are clamped to full scale. The bottom is pushed 0.5 down so that a flat column,
    // where high equals low, still draws a visible stroke.
    wave.line_to({x, lane.y(std::max(low, -1.0f)) + 0.5});
    // Full scale on either side marks the top of the lane.
    if (high >= 1 || low <= -1) {
      // The mark spans from 1 point above to 3 points below the lane's top.
      clips.move_to({x, lane.centre - lane.amplitude - 1});
      clips.line_to({x, lane.centre - lane.amplitude + 3});
    }
  }
}

}  // namespace

td::DisplayList wave_editor_display(const WaveEditorPicture& picture, double width, double height,
                                    td::Appearance appearance) {
  td::DisplayList list;
  list.push_back(td::FillOp{{{0, 0, width, height}}, td::color(td::ColorToken::panel, appearance)});
  const WaveViewport& view = picture.view;
  const double s = view.start;
  const double p = view.frames_per_point;
  if (picture.selection) {
    const double x0 = (static_cast<double>(picture.selection->lower) - s) / p;
    // The width is at least one point, so an empty or very narrow selection still shows.
    const double w = std::max((static_cast<double>(picture.selection->upper) - s) / p - x0, 1.0);
    list.push_back(
        td::FillOp{{{x0, 0, w, height}}, td::with_opacity(td::color(td::ColorToken::accent, appearance), 0.22)});
  }
  // Without channels, only the background and the selection are drawn.
  if (picture.channels == nullptr || picture.channels->empty()) return list;

  const WaveChannels& channels = *picture.channels;
  const double lane_height = height / static_cast<double>(channels.size());
  const td::Rgba wave_color = td::color(td::ColorToken::wave, appearance);
  for (std::size_t i = 0; i < channels.size(); ++i) {
    // Each lane is an equal share of the height; the amplitude leaves a 2-point margin above and
    // below the peaks.
    const EditorLane lane{lane_height * (static_cast<double>(i) + 0.5), lane_height * 0.5 - 2};
    td::Path centre_line;
    centre_line.move_to({0, lane.centre});
    centre_line.line_to({width, lane.centre});
    list.push_back(td::PathStrokeOp{std::move(centre_line), td::color(td::ColorToken::gridMinor, appearance), {}});

    td::Path wave;
    td::Path clips;
    std::vector<td::PointF> dots;
    if (p <= 1) {
      sample_view(channels[i], view, width, lane, wave, dots);
    } else {
      // Peaks are used only when a peaks entry exists for this channel index.
      const WavePeaks* peaks = picture.peaks != nullptr && i < picture.peaks->size() ? &(*picture.peaks)[i] : nullptr;
      column_view(channels[i], peaks, view, width, lane, wave, clips);
    }
    // Empty paths and dot lists add no op.
    if (!wave.empty()) list.push_back(td::PathStrokeOp{std::move(wave), wave_color, {}});
    if (!dots.empty()) list.push_back(td::DotsOp{std::move(dots), kSampleDotDiameter, wave_color});
    if (!clips.empty())
      list.push_back(td::PathStrokeOp{std::move(clips), td::color(td::ColorToken::meterHigh, appearance), {}});
  }
  return list;
}

}  // namespace tonvel_ui::core
