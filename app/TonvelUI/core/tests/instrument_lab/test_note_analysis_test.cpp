/*
 * Checks how a rendered test note is measured and described. One part picks a spectrum window from
 * the signal's length and sample rate. Others mix the channels to mono, cut or zero-pad the
 * window's samples, and measure the spectrum, fundamental, envelope and peak. Further parts build
 * the analysis record and format its texts: the summary line, harmonic rows, readouts and tab
 * names.
 */
#include "tonvel_ui/core/instrument_lab/test_note_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tonvel_ui/core/instrument_lab/analysis_texts.hpp"

namespace tonvel_ui::core {
namespace {

TEST(TestNoteWindow, WindowsBySignalLength) {
  struct Case {
    std::int64_t frames;
    double rate;
    TestNoteWindow window;
  };
  // At 44100 Hz, 0.15 s is 6615 frames, which leaves 9768 frames of a 16383-frame signal, enough
  // for 8192 but not 16384. Signals of exactly 16384, 4096 or 2048 frames are taken whole from
  // frame 0. Zero frames still get the 1024 window, with an empty measured range.
  const Case cases[] = {
      // 2.5 s at 48 kHz: 16384 samples from 0.15 s; at most 32768 measured.
      {120000, 48000, {7200, 16384, 7200, 39968}},
      // Too short to start at 0.15 s: the last 1024 samples.
      {1500, 48000, {476, 1024, 476, 1500}},
      // Shorter than the smallest window: all of it, padded.
      {600, 48000, {0, 1024, 0, 600}},
      {16384, 48000, {0, 16384, 0, 16384}},
      {16383, 44100, {6615, 8192, 6615, 16383}},
      {4096, 48000, {0, 4096, 0, 4096}},
      {2048, 48000, {0, 2048, 0, 2048}},
      {0, 48000, {0, 1024, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(test_note_window(c.frames, c.rate), c.window) << c.frames;
}

TEST(TestNoteWindow, MonoAndPaddedWindow) {
  // A right channel shorter than the left: only the common part is averaged.
  EXPECT_EQ(test_note_mono({1, 0.5f, 0.25f, 1}, std::vector<float>{0, 0.5f}),
            (std::vector<float>{0.5f, 0.5f, 0.25f, 1}));
  EXPECT_EQ(test_note_mono({1, 1}, std::vector<float>{0, 0, 3}), (std::vector<float>{0.5f, 0.5f}));

  std::vector<float> short_note(600, 0.25f);
  // 600 frames start at 0 in a 1024 window, so samples 600 to 1023 are zeros.
  const auto padded = test_note_window_samples(short_note, test_note_window(600, 48000));
  ASSERT_EQ(padded.size(), 1024u);
  EXPECT_EQ(padded[599], 0.25f);
  EXPECT_EQ(padded[600], 0.0f);
  EXPECT_EQ(padded[1023], 0.0f);

  std::vector<float> ramp(1500);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
  // The window starts at frame 476, so the 1024 samples hold the ramp values 476 through 1499.
  const auto tail = test_note_window_samples(ramp, test_note_window(1500, 48000));
  ASSERT_EQ(tail.size(), 1024u);
  EXPECT_EQ(tail.front(), 476.0f);
  EXPECT_EQ(tail.back(), 1499.0f);
}

std::vector<float> test_sine(double hz, double seconds, double rate, float amplitude) {
  // The frame count is seconds times rate, truncated: 2.5 s at 48000 Hz is 120000 frames.
  std::vector<float> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return s;
}

TEST(TestNoteMeasure, AToneIsMeasured) {
  const auto measures = measure_test_note(test_sine(440, 2.5, 48000, 0.5f), 48000, kTestNoteGateSec);
  EXPECT_EQ(measures.window, (TestNoteWindow{7200, 16384, 7200, 39968}));
  // A 16384-sample window gives 16384 / 2 + 1 = 8193 bins.
  ASSERT_EQ(measures.spectrum_db.size(), 8193u);
  // The spectrum's loudest bin is the tone's: 440 / (48000 / 16384) ≈ 150.
  const auto loudest = std::max_element(measures.spectrum_db.begin(), measures.spectrum_db.end());
  EXPECT_EQ(loudest - measures.spectrum_db.begin(), 150);
  ASSERT_TRUE(measures.measurement);
  ASSERT_TRUE(measures.measurement->fundamental_hz);
  EXPECT_NEAR(*measures.measurement->fundamental_hz, 440, 0.5);
  EXPECT_TRUE(measures.envelope);
  // A sine of amplitude 0.5 peaks at 0.5, give or take sampling.
  EXPECT_NEAR(measures.peak, 0.5, 1e-4);
}

TEST(TestNoteMeasure, SilenceAndTheAnalysisRecord) {
  const auto silent = measure_test_note(std::vector<float>(600, 0.0f), 48000, kTestNoteGateSec);
  EXPECT_EQ(silent.peak, 0);
  // The 1024 window of this short note gives 1024 / 2 + 1 = 513 bins.
  EXPECT_EQ(silent.spectrum_db.size(), 513u);
  // A silent note has no envelope, long as it may be.
  EXPECT_FALSE(silent.envelope);
  EXPECT_FALSE(measure_test_note(std::vector<float>(96000, 0.0f), 48000, kTestNoteGateSec).envelope);
  // A zero peak becomes -200 dB, the value the summary writes as minus infinity. The window size,
  // 1024, is carried into the record.
  const LabAnalysis a = lab_analysis(nullptr, silent, {28, 1.0, 0.55, 0.004, 250});
  EXPECT_EQ(a.peak_db, -200);
  EXPECT_EQ(a.midi, 28);
  EXPECT_EQ(a.velocity, 0.55);
  EXPECT_EQ(a.window_frames, 1024);
}

TEST(TestNoteTexts, Summary) {
  LabAnalysis a;
  a.sample_rate = 48000;
  a.midi = 60;
  a.gate = 1.0;
  // The velocity the note was rendered at, whatever the live slider says now.
  a.velocity = 0.55;
  a.window_frames = 16384;
  a.window_start = 0.15;
  a.bin_hz = 48000.0 / 16384;
  a.peak_db = -6.02;
  a.render_seconds = 0.0123;
  a.realtime_factor = 81.3;
  // The 0.0123 s render reads 12 ms and the factor 81.3 reads 81×. MIDI 60 is C4, the 0.15 s start
  // reads 150 ms, and -6.02 dB rounds to -6.0.
  EXPECT_EQ(analysis_summary(a),
            "One note, C4 held 1.0 s at velocity 0.55, rendered offline at 48000 Hz without limiter in 12 ms (81\u00D7 "
            "real time) \u00B7 peak -6.0 dB \u00B7 spectrum: 16384 samples from 150 ms, Blackman-Harris");
  a.peak_db = -200;
  EXPECT_NE(analysis_summary(a).find("peak -\u221E dB"), std::string::npos);
}

TEST(TestNoteTexts, HarmonicsTableAndReadouts) {
  // Cents compare a harmonic with n times the fundamental. 880 is exactly 2 × 440, so +0.0. 5300
  // against 12 × 440 = 5280 gives about +6.5. -60.25 prints as -60.2.
  EXPECT_EQ(harmonic_line({2, 880, -12.5}, 440), " 2     880.00    -12.5    +0.0 \u00A2");
  EXPECT_EQ(harmonic_line({12, 5300, -60.25}, 440), "12    5300.00    -60.2    +6.5 \u00A2");
  tonvel_bridge::Measurement m;
  m.fundamental_hz = 444.4;
  m.confidence = 0.98765;
  m.thd_percent = 1.23456;
  // For MIDI 69 the expected pitch is 440 Hz. 444.4 Hz is about 17.2 cents sharp, shown rounded to
  // +17 beside the note name. Confidence and THD print with three decimals, and the unset
  // inharmonicity and noise print as an en dash.
  const auto rows = harmonics_readouts(m, 69);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].caption, "Measured fundamental");
  EXPECT_EQ(rows[0].value, "444.4 Hz \u00B7 A4 +17\u00A2");
  EXPECT_EQ(rows[1].value, "440.0 Hz \u00B7 error +17.2 \u00A2");
  EXPECT_EQ(rows[2].value, "0.988");
  EXPECT_EQ(rows[3].value, "1.235 %");
  EXPECT_EQ(rows[4].value, "\u2013");
  EXPECT_EQ(rows[5].value, "\u2013");
  m.inharmonicity = 0.000123;
  m.noise_db = -250;
  // Inharmonicity prints in scientific notation, and a noise level of -250 dB, below the floor,
  // prints as minus infinity.
  EXPECT_EQ(harmonics_readouts(m, 69)[4].value, "1.23e-04");
  EXPECT_EQ(harmonics_readouts(m, 69)[5].value, "-\u221E dB");
}

TEST(TestNoteTexts, TabsAndLabels) {
  // Only exact lowercase names match a tab. "Wave" and the empty string fall back to the spectrum
  // tab.
  EXPECT_EQ(analysis_tab("wave"), AnalysisTab::wave);
  EXPECT_EQ(analysis_tab("harmonics"), AnalysisTab::harmonics);
  EXPECT_EQ(analysis_tab("envelope"), AnalysisTab::envelope);
  EXPECT_EQ(analysis_tab("spectrum"), AnalysisTab::spectrum);
  EXPECT_EQ(analysis_tab("Wave"), AnalysisTab::spectrum);
  EXPECT_EQ(analysis_tab(""), AnalysisTab::spectrum);
  EXPECT_EQ(analysis_tab_value(AnalysisTab::envelope), "envelope");
  EXPECT_EQ(test_note_label(21), "Test note A0");
}

}  // namespace
}  // namespace tonvel_ui::core
