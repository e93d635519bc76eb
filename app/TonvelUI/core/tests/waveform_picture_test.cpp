/*
 * Checks the strokes of waveform_display against audio whose min, max and RMS overview is computed
 * in memory, so each lane's centre line, peak, RMS and clip-mark strokes can be predicted point by
 * point. picture() supplies a colour and the light appearance, and segments() splits a stroke path
 * into its separate vertical lines. MemoryAudio's call log shows which channel, start frame and
 * bucket size were requested. A final test decodes a written file and expects the same picture.
 */
#include "tonvel_ui/core/waveform_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {
namespace {

using td::test_support::ops_of;

// Audio in memory whose overview is computed here, bucket by bucket, and
// which remembers what it was asked.
class MemoryAudio final : public WaveformAudio {
 public:
  // One recorded overview request, so tests can check the channel, first frame, frames per bucket
  // and bucket count the picture chose.
  struct Call {
    std::int64_t channel;
    std::int64_t start;
    double frames_per_bucket;
    std::int64_t buckets;
  };

  MemoryAudio(std::vector<std::vector<float>> channels, double rate) : channels_(std::move(channels)), rate_(rate) {}

  std::int64_t frames() const override {
    return channels_.empty() ? 0 : static_cast<std::int64_t>(channels_[0].size());
  }
  std::int64_t channels() const override { return static_cast<std::int64_t>(channels_.size()); }
  double sample_rate() const override { return rate_; }
  // Bucket b covers frames floor(b*fpb) up to floor((b+1)*fpb) after start, clipped to the audio.
  // With fpb 2, bucket 7 reads frames 14 and 15.
  tonvel_bridge::DecodedAudio::Overview overview(std::int64_t channel, std::int64_t start, double fpb,
                                                 std::int64_t buckets) const override {
    calls.push_back({channel, start, fpb, buckets});
    tonvel_bridge::DecodedAudio::Overview ov;
    const std::vector<float>& s = channels_.at(static_cast<std::size_t>(channel));
    for (std::int64_t b = 0; b < buckets; ++b) {
      const auto from = static_cast<std::size_t>(start + static_cast<std::int64_t>(std::floor(b * fpb)));
      const auto to = std::min(s.size(), static_cast<std::size_t>(start + static_cast<std::int64_t>(std::floor((b + 1) * fpb))));
      // A bucket that starts at or past the last frame ends the loop, so the overview can hold
      // fewer buckets than were asked for.
      if (from >= s.size()) break;
      float lo = s[from], hi = s[from];
      double squares = 0;
      // At least one frame is read even when fpb is below 1 and the bucket's range is empty, and
      // the RMS divides by that same frame count.
      for (std::size_t i = from; i < std::max(to, from + 1); ++i) {
        lo = std::min(lo, s[i]);
        hi = std::max(hi, s[i]);
        squares += static_cast<double>(s[i]) * s[i];
      }
      ov.min.push_back(lo);
      ov.max.push_back(hi);
      ov.rms.push_back(static_cast<float>(std::sqrt(squares / static_cast<double>(std::max(to, from + 1) - from))));
    }
    return ov;
  }

  // Mutable because overview is const; every request appends one entry.
  mutable std::vector<Call> calls;

 private:
  std::vector<std::vector<float>> channels_;
  double rate_;
};

// Alternates +level and -level from frame 0, so any bucket of two or more frames has min -level,
// max +level and RMS level.
std::vector<float> square_wave(std::size_t n, float level = 1) {
  std::vector<float> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = i % 2 == 0 ? level : -level;
  return s;
}

const td::Rgba kInk = td::hex(0x3366CC);

// Uses kInk when the request leaves its colour at the default Rgba{}, and draws in the light
// appearance, so the colours expected below are fixed.
td::DisplayList picture(const WaveformAudio& audio, WaveformRequest request, double w, double h) {
  if (request.color == td::Rgba{}) request.color = kInk;
  return waveform_display(audio, request, w, h, td::Appearance::light);
}

// The segments of a path of separate strokes: (from, to) for each move
// followed by one line.
std::vector<std::pair<td::PointF, td::PointF>> segments(const td::Path& path) {
  std::vector<std::pair<td::PointF, td::PointF>> out;
  // Assumes each move is followed by exactly one line; a trailing unpaired point is dropped.
  for (std::size_t i = 0; i + 1 < path.points().size(); i += 2) out.push_back({path.points()[i], path.points()[i + 1]});
  return out;
}

TEST(WaveformPicture, FullScaleSquareWave) {
  // Two channels of 200 frames at 100 Hz on 100 points: two frames a point.
  MemoryAudio audio({square_wave(200), square_wave(200)}, 100);
  // The request gives start 0, no end, the default colour and stereo on. With 200 points of
  // height, each channel gets a 100-point lane, centred at 50 and 150.
  const td::DisplayList list = picture(audio, {0, std::nullopt, {}, true}, 100, 200);
  const auto strokes = ops_of<td::PathStrokeOp>(list);
  // Per lane, in order: centre line, peaks, RMS, clip marks.
  ASSERT_EQ(strokes.size(), 8u);
  ASSERT_EQ(audio.calls.size(), 2u);
  EXPECT_EQ(audio.calls[1].channel, 1);
  EXPECT_EQ(audio.calls[1].start, 0);
  EXPECT_EQ(audio.calls[1].frames_per_bucket, 2.0);
  EXPECT_EQ(audio.calls[1].buckets, 100);
  for (int lane = 0; lane < 2; ++lane) {
    SCOPED_TRACE(lane);
    const double centre = 100.0 * lane + 50;
    const auto& line = strokes[4 * lane];
    EXPECT_EQ(segments(line.path), (std::vector<std::pair<td::PointF, td::PointF>>{{{0, centre}, {100, centre}}}));
    EXPECT_EQ(line.color, td::color(td::ColorToken::gridMinor, td::Appearance::light));
    const auto peaks = segments(strokes[4 * lane + 1].path);
    const auto rms = segments(strokes[4 * lane + 2].path);
    const auto clips = segments(strokes[4 * lane + 3].path);
    ASSERT_EQ(peaks.size(), 100u);
    ASSERT_EQ(rms.size(), 100u);
    ASSERT_EQ(clips.size(), 100u);
    // Top to bottom of the lane less its 1-point margins; the peak stroke
    // half a point longer.
    EXPECT_EQ(peaks[7], (std::pair<td::PointF, td::PointF>{{7.5, centre - 49}, {7.5, centre + 49.5}}));
    // A square wave's RMS is 1, so the RMS stroke spans the same height as the peaks, without the
    // extra half point.
    EXPECT_EQ(rms[7], (std::pair<td::PointF, td::PointF>{{7.5, centre - 49}, {7.5, centre + 49}}));
    EXPECT_EQ(clips[7], (std::pair<td::PointF, td::PointF>{{7.5, centre - 49}, {7.5, centre - 46}}));
    EXPECT_EQ(strokes[4 * lane + 1].color, td::with_opacity(kInk, 0.45));
    EXPECT_EQ(strokes[4 * lane + 2].color, kInk);
    EXPECT_EQ(strokes[4 * lane + 3].color, td::color(td::ColorToken::meterHigh, td::Appearance::light));
  }
}

TEST(WaveformPicture, SilenceShowsHalfPointStrokesAndNoRms) {
  MemoryAudio audio({std::vector<float>(100, 0.0f)}, 100);
  const auto strokes = ops_of<td::PathStrokeOp>(picture(audio, {0, std::nullopt, {}, true}, 50, 40));
  // A mono file with stereo on: one lane over the whole height.
  ASSERT_EQ(strokes.size(), 2u);
  const auto peaks = segments(strokes[1].path);
  ASSERT_EQ(peaks.size(), 50u);
  // The single 40-point lane centres at 20. A silent bucket still gets a half-point peak stroke,
  // so the line stays visible.
  EXPECT_EQ(peaks[0], (std::pair<td::PointF, td::PointF>{{0.5, 20}, {0.5, 20.5}}));
}

TEST(WaveformPicture, LoudBucketsAreDrawnAtFullScaleAndMarked) {
  // One frame a bucket: quiet, over the top, under the bottom.
  MemoryAudio audio({{0.5f, 1.5f, -1.2f}}, 3);
  // With 22 points of height the centre is 11, and full scale reaches 10 points either side once
  // the 1-point margins are taken off.
  const auto strokes = ops_of<td::PathStrokeOp>(picture(audio, {0, std::nullopt, {}, false}, 3, 22));
  ASSERT_EQ(strokes.size(), 4u);
  const auto peaks = segments(strokes[1].path);
  // 1.5 is drawn at the top, at 1, and -1.2 at the bottom, at 21 plus the half point.
  EXPECT_EQ(peaks[1].first.y, 11 - 10);
  EXPECT_EQ(peaks[2].second.y, 11 + 10 + 0.5);
  const auto clips = segments(strokes[3].path);
  // Only the two buckets beyond full scale get clip marks, at x 1.5 and 2.5; the quiet first
  // bucket gets none.
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0].first.x, 1.5);
  EXPECT_EQ(clips[1].first.x, 2.5);
}

TEST(WaveformPicture, SpansBeforeAndAfterTheAudio) {
  // Two seconds at 100 Hz.
  MemoryAudio audio({square_wave(200, 0.5f)}, 100);
  // From -1 s: the first 100 points stay empty; reading starts at frame 0.
  auto strokes = ops_of<td::PathStrokeOp>(picture(audio, {-1, 1, {}, false}, 200, 50));
  ASSERT_EQ(audio.calls.size(), 1u);
  EXPECT_EQ(audio.calls[0].start, 0);
  // 200 points over 2 s is 100 points a second, so one frame a bucket. The first drawn bucket
  // centres at 100.5.
  EXPECT_EQ(audio.calls[0].frames_per_bucket, 1.0);
  EXPECT_EQ(segments(strokes[1].path).front().first.x, 100.5);
  // Past the end: the waveform stops at the point of 2 s.
  strokes = ops_of<td::PathStrokeOp>(picture(audio, {0, 4, {}, false}, 100, 50));
  // Over 0 to 4 s on 100 points, the 2 s of audio end at point 50, so the last peak sits at 49.5.
  EXPECT_EQ(segments(strokes[1].path).back().first.x, 49.5);
  // The centre line still runs the whole width.
  EXPECT_EQ(segments(strokes[0].path).front().second.x, 100);
}

TEST(WaveformPicture, LanesAndEmptyPictures) {
  MemoryAudio stereo({square_wave(10), std::vector<float>(10, 0.0f)}, 10);
  picture(stereo, {0, std::nullopt, {}, false}, 10, 10);
  // Stereo off draws the left channel alone.
  ASSERT_EQ(stereo.calls.size(), 1u);
  EXPECT_EQ(stereo.calls[0].channel, 0);
  // A width under one point, an empty span and a NaN start each give an empty display list, as
  // does audio with no channels.
  EXPECT_TRUE(picture(stereo, {0, std::nullopt, {}, true}, 0.9, 10).empty());
  EXPECT_TRUE(picture(stereo, {0.5, 0.5, {}, true}, 100, 10).empty());
  EXPECT_TRUE(picture(stereo, {std::nan(""), 1, {}, true}, 100, 10).empty());
  MemoryAudio none({}, 10);
  EXPECT_TRUE(picture(none, {0, 1, {}, true}, 100, 10).empty());
}

TEST(WaveformPicture, AccessibleValue) {
  MemoryAudio audio({std::vector<float>(88200), std::vector<float>(88200)}, 44100);
  // 88200 frames at 44100 Hz make 2 s. With a rate of 0, the duration reads 0:00.000.
  EXPECT_EQ(waveform_accessible_value(audio), "0:02.000, 2 channels, 44100 hertz");
  MemoryAudio rateless({std::vector<float>(10)}, 0);
  EXPECT_EQ(waveform_accessible_value(rateless), "0:00.000, 1 channels, 0 hertz");
}

// The same picture from a file decoded by the engine library.
TEST(WaveformPicture, DecodedFile) {
  tonvel_testing::TempDir dir("tonvel-waveform");
  const std::vector<float> left = square_wave(4800);
  const std::vector<float> right(4800, 0.0f);
  const std::string path = (dir / "square.wav").string();
  ASSERT_TRUE(tonvel_bridge::TonvelLab::write_audio(path, left, std::span<const float>(right), 48000, 32, true, false,
                                                    false));
  auto decoded = tonvel_bridge::DecodedAudio::open(path);
  ASSERT_TRUE(decoded);
  const DecodedWaveformAudio audio(*decoded);
  EXPECT_EQ(waveform_accessible_value(audio), "0:00.100, 2 channels, 48000 hertz");
  const auto strokes = ops_of<td::PathStrokeOp>(picture(audio, {0, std::nullopt, {}, true}, 120, 100));
  // Left: a full-scale lane with clip marks; right: silence.
  ASSERT_EQ(strokes.size(), 6u);
  const auto peaks = segments(strokes[1].path);
  ASSERT_EQ(peaks.size(), 120u);
  // There are two 50-point lanes. The left square wave fills 1 to 49.5 in its lane centred at 25,
  // and the silent right channel is a half-point stroke at 75.
  EXPECT_EQ(peaks[60], (std::pair<td::PointF, td::PointF>{{60.5, 1}, {60.5, 49.5}}));
  EXPECT_EQ(segments(strokes[3].path).size(), 120u);
  EXPECT_EQ(segments(strokes[5].path)[0], (std::pair<td::PointF, td::PointF>{{0.5, 75}, {0.5, 75.5}}));
}

}  // namespace
}  // namespace tonvel_ui::core
