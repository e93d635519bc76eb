// The wave editor's edit list: captions, equality and every edit applied to
// channels, in single precision.

#include "tonvel_ui/core/wavelab/wave_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tonvel_ui/core/wavelab/wave_editor_texts.hpp"

namespace tonvel_ui::core::wave_edit_tests {
namespace {

// Each of the two channels holds `frames` copies of one level, so any sample the tests read has a
// known value before editing.
WaveChannels stereo_of(std::size_t frames, float left, float right) {
  return {std::vector<float>(frames, left), std::vector<float>(frames, right)};
}

// The edits run in vector order; the normalise tests below rely on that, since gain-then-normalise
// and normalise-then-gain end at different levels.
WaveChannels applied(std::vector<WaveEdit> edits, const WaveChannels& in) {
  WaveEditList list;
  list.edits = std::move(edits);
  return list.apply(in);
}

TEST(WaveEditList, GainMultipliesExactlyItsRangeBySingleTenToTheDbOverTwenty) {
  const WaveChannels in = stereo_of(1000, 0.25f, -0.5f);
  const WaveChannels out = applied({WaveEdit::gain(100, 200, 6)}, in);
  // +6 dB gives 10^(6/20) = 10^0.3, computed in double and then rounded once to float (1.9952623).
  // The exact equality checks below therefore fix how the factor is rounded.
  const float g = static_cast<float>(std::pow(10.0, 0.3));
  EXPECT_EQ(g, 1.9952623f);
  for (std::size_t c = 0; c < 2; ++c) {
    // The range is half-open: frame 99 and frame 200 keep their values, while frames 100 and 199
    // are scaled.
    EXPECT_EQ(out[c][99], in[c][99]);
    EXPECT_EQ(out[c][100], in[c][100] * g);
    EXPECT_EQ(out[c][199], in[c][199] * g);
    EXPECT_EQ(out[c][200], in[c][200]);
  }
  // 0 dB is the factor 1 exactly.
  const WaveChannels odd{{0.1f, 0.3f, 0.7f}};
  EXPECT_EQ(applied({WaveEdit::gain(0, 3, 0)}, odd), odd);
}

TEST(WaveEditList, FadesAreMirroredSinglePrecisionRamps) {
  const WaveChannels in{{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}};
  // Five frames step by k/(n−1): 0, 0.25, 0.5, 0.75, 1. Each channel's samples are multiplied by
  // these steps, and fade_out runs the same steps in reverse.
  EXPECT_EQ(applied({WaveEdit::fade_in(0, 5)}, in), (WaveChannels{{0, 0.25f, 0.5f, 0.75f, 1}, {0, 0.5f, 1, 1.5f, 2}}));
  EXPECT_EQ(applied({WaveEdit::fade_out(0, 5)}, in), (WaveChannels{{1, 0.75f, 0.5f, 0.25f, 0}, {2, 1.5f, 1, 0.5f, 0}}));
  // Over two frames: 0 then 1. Over one frame, or none, nothing changes.
  EXPECT_EQ(applied({WaveEdit::fade_in(1, 3)}, in)[0], (std::vector<float>{1, 0, 1, 1, 1}));
  // A fade over two frames (3 … 5) multiplies frame 3 by 1 and frame 4 by 0.
  EXPECT_EQ(applied({WaveEdit::fade_out(3, 5)}, in)[0], (std::vector<float>{1, 1, 1, 1, 0}));
  // A fade over one frame (2 … 3) or over none (4 … 4) leaves every sample as it was.
  EXPECT_EQ(applied({WaveEdit::fade_in(2, 3), WaveEdit::fade_out(4, 4)}, in), in);
  // Each step is k/(n − 1) in single precision: 1/3 here.
  const WaveChannels thirds = applied({WaveEdit::fade_in(0, 4)}, WaveChannels{{3, 3, 3, 3}});
  // Exact equality with 3 * (1.0f / 3.0f) means the step must be formed in float, not in double.
  EXPECT_EQ(thirds[0][1], 3 * (1.0f / 3.0f));
}

TEST(WaveEditList, RangesAreClampedToTheShortestChannel) {
  WaveChannels in = stereo_of(1000, 0.5f, 0.5f);
  // -50 … 10 acts on frames 0 … 9.
  const WaveChannels head = applied({WaveEdit::silence(-50, 10)}, in);
  EXPECT_EQ(head[0][9], 0.0f);
  EXPECT_EQ(head[1][10], 0.5f);
  // 2000 … 3000 lies beyond the signal: nothing.
  EXPECT_EQ(applied({WaveEdit::silence(2000, 3000), WaveEdit::reverse(5, 2)}, in), in);

  // Channels of 1000 and 800 frames: the last 200 of the longer one are
  // never touched, not even by normalise.
  in[1].resize(800);
  // All three edits stop at frame 800, the length of the shorter channel. Silence zeroes frames 0
  // … 799, so gain and normalise find only zeros there and leave them. Normalise never looks at
  // the 0.5 samples beyond frame 800.
  const WaveChannels out =
      applied({WaveEdit::silence(0, 5000), WaveEdit::gain(-10, 9000, 12), WaveEdit::normalize(0)}, in);
  EXPECT_EQ(out[0][799], 0.0f);
  EXPECT_EQ(out[0][800], 0.5f);
  EXPECT_EQ(out[0][999], 0.5f);
  EXPECT_EQ(out[1].size(), 800u);
}

TEST(WaveEditList, ReverseTwiceRestores) {
  WaveChannels in{{0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}};
  // Frames 2 … 5 (values 2, 3, 4, 5) come out as 5, 4, 3, 2, and the frames outside the range stay
  // put.
  const WaveChannels once = applied({WaveEdit::reverse(2, 6)}, in);
  EXPECT_EQ(once[0], (std::vector<float>{0, 1, 5, 4, 3, 2, 6, 7}));
  EXPECT_EQ(applied({WaveEdit::reverse(2, 6), WaveEdit::reverse(2, 6)}, in), in);
}

TEST(WaveEditList, NormaliseScalesTheWholeSignalToItsTarget) {
  const WaveChannels in{{0.5f, -0.25f, 0.1f}, {0.2f, -0.5f, 0}};
  const WaveChannels out = applied({WaveEdit::normalize(-1)}, in);
  // The peak over both channels is 0.5 (0.5 in channel 0, −0.5 in channel 1). The factor that
  // takes it to −1 dBFS is 10^(−1/20) / 0.5 ≈ 1.7825.
  const float g = static_cast<float>(std::pow(10.0, -0.05)) / 0.5f;
  EXPECT_NEAR(g, 1.7825019, 1e-6);
  EXPECT_EQ(out[0][0], 0.5f * g);
  EXPECT_EQ(out[1][1], -0.5f * g);

  // The peak is measured after the gain before it: a whole-signal gain
  // then normalise ends where normalise alone does; the reverse order ends
  // db above the target.
  const WaveChannels a = applied({WaveEdit::gain(0, 3, -12), WaveEdit::normalize(-1)}, in);
  EXPECT_NEAR(a[0][0], out[0][0], 1e-6);
  const WaveChannels b = applied({WaveEdit::normalize(-1), WaveEdit::gain(0, 3, 6)}, in);
  EXPECT_NEAR(20 * std::log10(b[0][0]), -1 + 6, 1e-4);

  // Silence stays silence; a NaN never counts as the peak.
  const WaveChannels quiet{{0, 0, 0}};
  // An all-zero signal has a peak of 0; it comes back unchanged rather than being scaled.
  EXPECT_EQ(applied({WaveEdit::normalize(-1)}, quiet), quiet);
  EXPECT_EQ(applied({WaveEdit::silence(0, 3), WaveEdit::normalize(-1)}, in), (WaveChannels{{0, 0, 0}, {0, 0, 0}}));
  // The peak found among many samples and in the last few.
  for (const std::size_t at : {9u, 20u}) {
    WaveChannels many{std::vector<float>(21, 0.1f), std::vector<float>(21, -0.1f)};
    many[1][at] = -0.5f;
    many[0][3] = std::nanf("");
    EXPECT_EQ(applied({WaveEdit::normalize(-1)}, many)[0][0], 0.1f * g) << at;
  }
  const WaveChannels nan{{0.5f, std::nanf(""), 0.25f}};
  EXPECT_EQ(applied({WaveEdit::normalize(-1)}, nan)[0][2], 0.25f * g);
}

TEST(WaveEditList, EmptyListsAndSignalsComeBackUnchanged) {
  const WaveChannels in{{0.1f, 0.2f}};
  EXPECT_EQ(applied({}, in), in);
  // The input may have no channels, or channels with no frames.
  EXPECT_EQ(applied({WaveEdit::gain(0, 2, 6)}, WaveChannels{}), WaveChannels{});
  EXPECT_EQ(applied({WaveEdit::normalize(0)}, WaveChannels{{}, {}}), (WaveChannels{{}, {}}));

  // Applied into a reused buffer, a longer earlier result is replaced whole.
  WaveEditList list;
  list.edits = {WaveEdit::reverse(0, 2)};
  // The buffer starts with three channels, the first four frames long; after apply it holds
  // exactly one channel of two frames.
  WaveChannels out{{9, 9, 9, 9}, {9}, {9}};
  list.apply(in, out);
  EXPECT_EQ(out, (WaveChannels{{0.2f, 0.1f}}));
}

TEST(WaveEdit, CaptionsCountTheStoredRange) {
  EXPECT_EQ(WaveEdit::gain(0, 48000, -6).title(), "Gain -6.0 dB · 48000 frames");
  EXPECT_EQ(WaveEdit::gain(0, 10, 3).title(), "Gain +3.0 dB · 10 frames");
  EXPECT_EQ(WaveEdit::fade_in(0, 48000).title(), "Fade in · 48000 frames");
  // The caption counts end − start as stored, without clamping: −50 … 10 gives 60.
  EXPECT_EQ(WaveEdit::fade_out(-50, 10).title(), "Fade out · 60 frames");
  EXPECT_EQ(WaveEdit::reverse(2000, 3000).title(), "Reverse · 1000 frames");
  EXPECT_EQ(WaveEdit::silence(5, 5).title(), "Silence · 0 frames");
  EXPECT_EQ(WaveEdit::normalize(-1).title(), "Normalise to -1.0 dBFS");
  constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  // For the widest int64 range, the caption shows the int64 maximum as the frame count.
  EXPECT_EQ(WaveEdit::silence(lo, hi).title(), "Silence · 9223372036854775807 frames");
  // The row number is the zero-based index plus one.
  EXPECT_EQ(wave_edit_row(0, WaveEdit::fade_in(0, 48000)), "1. Fade in · 48000 frames");
}

TEST(WaveEdit, EqualityComparesLevelsAsNumbers) {
  // Levels compare as numbers, so 0 equals −0.0, and a NaN gain never equals another NaN gain.
  EXPECT_EQ(WaveEdit::gain(0, 1, 0), WaveEdit::gain(0, 1, -0.0));
  EXPECT_NE(WaveEdit::gain(0, 1, 0), WaveEdit::gain(0, 2, 0));
  EXPECT_NE(WaveEdit::fade_in(0, 1), WaveEdit::fade_out(0, 1));
  EXPECT_NE(WaveEdit::gain(0, 1, std::nan("")), WaveEdit::gain(0, 1, std::nan("")));
  WaveEditList a, b;
  a.edits = {WaveEdit::reverse(0, 4)};
  b.edits = {WaveEdit::reverse(0, 4)};
  EXPECT_EQ(a, b);
  b.edits.push_back(WaveEdit::normalize(-1));
  EXPECT_NE(a, b);
}

TEST(WaveEditorTexts, InfoBarAndMessages) {
  // 48000 frames at 48000 Hz last one second, shown as 0:01.000.
  EXPECT_EQ(wave_signal_facts(48000, 48000, 2), "48000 frames · 0:01.000 · 48000 Hz · 2 ch");
  // 580 − 100 = 480 frames; at 48000 Hz that is 10.0 ms.
  EXPECT_EQ(wave_selection_text({100, 580}, 48000), "Selection 100 – 580 (10.0 ms)");
  // Below one sample per point the value is inverted: 0.25 samples per point reads as 4.0 points
  // per sample.
  EXPECT_EQ(wave_zoom_text(0.25), "4.0 points per sample");
  EXPECT_EQ(wave_zoom_text(100), "100.0 samples per point");
  EXPECT_EQ(wave_editor_accessible_value(48000, 2, FrameRange{0, 480}),
            "48000 frames, 2 edits, selection of 480 frames");
  EXPECT_EQ(wave_editor_accessible_value(10, 0, std::nullopt), "10 frames, 0 edits, no selection");
  // With no selection, the edit targets the whole signal, 0 … 48000.
  EXPECT_EQ(wave_edit_target(std::nullopt, 48000), (FrameRange{0, 48000}));
  EXPECT_EQ(wave_edit_target(FrameRange{5, 9}, 48000), (FrameRange{5, 9}));
  EXPECT_EQ(wave_export_message("edited.wav", 48000, 0), "Exported edited.wav: 48000 frames");
  EXPECT_EQ(wave_export_message("edited.wav", 48000, 12),
            "Exported edited.wav: 48000 frames, 12 samples clipped at full scale");
  // Float goes into WAV or AIFF, never into FLAC, in any case.
  EXPECT_TRUE(wave_export_refused("/tmp/x.FLAC", 0));
  EXPECT_TRUE(wave_export_refused("x.flac", 0));
  EXPECT_FALSE(wave_export_refused("x.flac", 24));
  EXPECT_FALSE(wave_export_refused("x.wav", 0));
  EXPECT_FALSE(wave_export_refused("flac", 0));
}

}  // namespace
}  // namespace tonvel_ui::core::wave_edit_tests
