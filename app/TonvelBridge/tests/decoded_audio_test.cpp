/*
 * Tests reading rendered audio and measuring buffers. A suite fixture compiles a one-note song,
 * renders it to a WAV file in a temporary folder and opens that file once as DecodedAudio. The
 * fixture's tests then check the file's properties, sample copies and bucketed overviews against
 * the frame count the render reported. Other tests open a non-audio file and a missing file, check
 * the FFT window table, and run spectrum, mono, stereo and loudness measurements on generated sine
 * buffers. The last test feeds malformed JSON answers to the measurement decoders, and each must
 * be refused as a Decoding error that names the problem.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "answers.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_bridge/analysis.hpp"
#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_bridge/decoded_audio.hpp"

namespace tonvel_bridge {
namespace {

using testing::answer_of;

// A composition with one lead instrument playing a single quarter-note A4; it is compiled at 44100
// Hz below, so the rendered file has that rate.
const std::string kOneNoteSong =
    "composition \"song\" {\n    instrument lead: SynthLead {\n        play A4 duration 1/4\n    }\n}\n";

// One mix rendered through the compiler session, shared by the tests of
// this file (rendering is the slow part).
class RenderedMixFile : public ::testing::Test {
 protected:
  // Runs once before the fixture's tests, and the render runs on the same session only after its
  // compile has succeeded. If an ASSERT fails here, setup returns early and audio_ stays null.
  static void SetUpTestSuite() {
    folder_ = new tonvel_testing::TempDir();
    CompilerSession session;
    // Only the sample rate, 44100, is given; the other two option slots stay empty. get() waits
    // for the asynchronous compile, and value() throws instead of asserting if no result came
    // back.
    ASSERT_TRUE(session.compile("main.tonvel", kOneNoteSong, {std::nullopt, 44100, std::nullopt}).get().value().ok);
    auto rendered = session.render(RenderOptions((*folder_ / "mix.wav").string())).get();
    ASSERT_TRUE(rendered && rendered->ok);
    // The first rendered file's frame count becomes the reference that the decoded file is
    // compared against.
    frames_ = rendered->files[0].frames;
    auto audio = DecodedAudio::open((*folder_ / "mix.wav").string());
    ASSERT_TRUE(audio) << audio.error().description();
    audio_ = new std::shared_ptr<DecodedAudio>(*audio);
  }
  static void TearDownTestSuite() {
    // The decoded audio is released before the temporary folder holding mix.wav is deleted.
    delete audio_;
    delete folder_;
  }

  // Dereferences twice, first the heap shared_ptr and then the DecodedAudio. It is only usable
  // between a successful setup and teardown.
  static const DecodedAudio& audio() { return **audio_; }

  static inline tonvel_testing::TempDir* folder_ = nullptr;
  static inline std::shared_ptr<DecodedAudio>* audio_ = nullptr;
  static inline std::int64_t frames_ = 0;
};

// The decoded file must match the render: the same frame count, two channels, 44100 Hz, and a
// duration of frames divided by rate (44100 frames would be exactly 1.0 s).
TEST_F(RenderedMixFile, OpensWithTheRendersProperties) {
  EXPECT_EQ(audio().frames(), frames_);
  EXPECT_EQ(audio().channels(), 2);
  EXPECT_EQ(audio().sample_rate(), 44100.0);
  EXPECT_DOUBLE_EQ(audio().duration(), static_cast<double>(frames_) / 44100.0);
  EXPECT_EQ(audio().path(), (*folder_ / "mix.wav").string());
}

// samples(channel, start, count) returns at most count values, trimmed at the end of the file. It
// returns nothing for a channel outside 0..1, a start outside the file, or a count of zero or
// less.
TEST_F(RenderedMixFile, SamplesCopyOnlyWhatExists) {
  const std::int64_t n = audio().frames();
  EXPECT_EQ(audio().samples(0, 0, 100).size(), 100U);
  // Starting ten frames before the end, a request for 100 yields only the 10 that exist.
  EXPECT_EQ(audio().samples(1, n - 10, 100).size(), 10U);
  EXPECT_TRUE(audio().samples(2, 0, 100).empty());
  EXPECT_TRUE(audio().samples(-1, 0, 100).empty());
  EXPECT_TRUE(audio().samples(0, n, 1).empty());
  EXPECT_TRUE(audio().samples(0, -1, 1).empty());
  EXPECT_TRUE(audio().samples(0, 0, 0).empty());
  EXPECT_TRUE(audio().samples(0, 0, -5).empty());
  // The A4 is audible somewhere in the first half second.
  std::vector<float> head = audio().samples(0, 0, 22050);
  // This is the peak absolute value over the first 22050 frames, half a second at 44100 Hz; the
  // 0.01 threshold is -40 dBFS.
  float peak = 0;
  for (float v : head) peak = std::fmax(peak, std::fabs(v));
  EXPECT_GT(peak, 0.01f);
}

// overview(channel, start, frames per bucket, bucket count) gives a min, max and rms for each
// bucket. Zero buckets, a channel past the last one, or a start at the file's end all give empty
// vectors.
TEST_F(RenderedMixFile, OverviewsAreCutWhereTheFileEnds) {
  const std::int64_t n = audio().frames();
  DecodedAudio::Overview none = audio().overview(0, 0, 100, 0);
  EXPECT_TRUE(none.min.empty() && none.max.empty() && none.rms.empty());
  EXPECT_TRUE(audio().overview(2, 0, 100, 10).min.empty());
  EXPECT_TRUE(audio().overview(0, n, 100, 10).min.empty());

  // 40 buckets of 1000 frames over the last 15,000 frames: 15 filled.
  DecodedAudio::Overview tail = audio().overview(0, n - 15000, 1000, 40);
  EXPECT_EQ(tail.min.size(), 15U);
  EXPECT_EQ(tail.max.size(), 15U);
  EXPECT_EQ(tail.rms.size(), 15U);
  for (std::size_t i = 0; i < tail.min.size(); ++i) {
    EXPECT_LE(tail.min[i], tail.max[i]);
    EXPECT_GE(tail.rms[i], 0.0f);
  }

  // Less than a frame per bucket is one frame per bucket; a start before
  // the file is its first frame.
  DecodedAudio::Overview fine = audio().overview(0, -50, 0.25, 8);
  std::vector<float> first = audio().samples(0, 0, 8);
  ASSERT_EQ(fine.max.size(), 8U);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(fine.max[i], first[i]);

  // A bucket count far beyond the file is answered without making room for
  // all of it.
  EXPECT_EQ(audio().overview(0, 0, 1, std::int64_t{1} << 50).max.size(), static_cast<std::size_t>(n));
}

// A text file and a missing path both fail with a Library-kind error. For the text file, the
// description is a specific message rather than the generic unreadable-file text.
TEST(DecodedAudio, OpenFailuresCarryTheLibrarysMessage) {
  tonvel_testing::TempDir folder;
  std::ofstream(folder / "notes.txt") << "not audio at all";
  auto text = DecodedAudio::open((folder / "notes.txt").string());
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), TonvelError::Kind::Library);
  EXPECT_FALSE(text.error().description().empty());
  EXPECT_NE(text.error().description(), "The audio file could not be read.");
  auto missing = DecodedAudio::open((folder / "missing.wav").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), TonvelError::Kind::Library);
}

// Returns n samples of a sine at hz, sampled at rate, where sample i is gain*sin(2*pi*hz*i/rate).
// With the default gain of 0.5 the peak is 20*log10(0.5), about -6.02 dB, which is the value the
// measurement tests expect.
std::vector<float> sine(double hz, double rate, std::size_t n, double gain = 0.5) {
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = static_cast<float>(gain * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return x;
}

// The table has four entries. Raw code 1 is Hann, and codes 4 and -1 fall outside the table and
// give nothing.
TEST(FFTWindows, TableAndCodes) {
  ASSERT_EQ(kFFTWindows.size(), 4U);
  EXPECT_EQ(fft_window_info(FFTWindow::BlackmanHarris).title, "Blackman-Harris");
  EXPECT_EQ(fft_window_info(FFTWindow::Blackman).main_lobe_bins, 6.0);
  EXPECT_EQ(fft_window_from_raw(1), FFTWindow::Hann);
  EXPECT_FALSE(fft_window_from_raw(4));
  EXPECT_FALSE(fft_window_from_raw(-1));
}

// spectrum refuses 1000 samples and an empty buffer, but takes 1024 and 256. An N-sample spectrum
// has N/2+1 bins, so 1024 samples give 513.
TEST(Analysis, SpectrumTakesOnlyTheOfferedSizes) {
  EXPECT_FALSE(TonvelAnalysis::spectrum(std::vector<float>(1000), FFTWindow::Hann));
  EXPECT_FALSE(TonvelAnalysis::spectrum({}, FFTWindow::Hann));
  // Bin 32 of 1024 at 48 kHz is 1500 Hz.
  auto bins = TonvelAnalysis::spectrum(sine(1500, 48000, 1024), FFTWindow::Hann);
  ASSERT_TRUE(bins);
  ASSERT_EQ(bins->size(), 513U);
  // The bin width is 48000/1024 = 46.875 Hz, so 1500 Hz lands exactly on bin 32. That bin must
  // stand more than 40 above bin 100, which is about 4.7 kHz.
  EXPECT_GT((*bins)[32], (*bins)[100] + 40);
  auto silence = TonvelAnalysis::spectrum(std::vector<float>(256), FFTWindow::Rectangular);
  ASSERT_TRUE(silence);
  // Silence reads as -200 at bin 5, a finite floor rather than negative infinity.
  EXPECT_EQ((*silence)[5], -200.0f);
}

TEST(Analysis, MeasurementsOfRealBuffers) {
  auto tone = TonvelAnalysis::measure(sine(440, 48000, 4800), 48000);
  ASSERT_TRUE(tone);
  ASSERT_TRUE(tone->fundamental_hz);
  EXPECT_NEAR(*tone->fundamental_hz, 440.0, 2.0);
  EXPECT_NEAR(tone->peak_db, 20 * std::log10(0.5), 0.1);
  EXPECT_FALSE(tone->harmonics.empty());
  EXPECT_FALSE(TonvelAnalysis::measure({}, 48000));
  EXPECT_FALSE(TonvelAnalysis::measure(sine(440, 48000, 4800), 500));

  std::vector<float> left = sine(440, 48000, 48000);
  std::vector<float> right = sine(440, 48000, 44100);
  // The channels differ in length (48000 and 44100 samples) but are in phase, so the correlation
  // is about 1. A call with an empty right channel is refused.
  auto stereo = TonvelAnalysis::measure_stereo(left, right);
  ASSERT_TRUE(stereo);
  EXPECT_NEAR(stereo->correlation, 1.0, 1e-3);
  EXPECT_FALSE(TonvelAnalysis::measure_stereo(left, {}));

  // Loudness is measured over both channels at 48000 Hz. A rate of 4000 Hz and an empty left
  // channel are both refused.
  auto loud = TonvelAnalysis::loudness(left, right, 48000);
  ASSERT_TRUE(loud);
  EXPECT_LT(loud->integrated, 0.0);
  EXPECT_NEAR(loud->sample_peak_db, 20 * std::log10(0.5), 0.1);
  EXPECT_FALSE(TonvelAnalysis::loudness(left, right, 4000));
  EXPECT_FALSE(TonvelAnalysis::loudness({}, right, 48000));
}

// The answer is shaped as the library sends it. Null fields read as absent optionals, and each
// harmonic reads as a record.
TEST(AnalysisRecords, MalformedMeasurementsAreRefused) {
  const std::string measurement =
      R"({"confidence":0.9,"crest_db":3.0,"dc":0.0,"fundamental_hz":null,"harmonics":[{"db":-6.0,"hz":440.0,"n":1}],)"
      R"("inharmonicity":null,"noise_db":null,"peak_db":-6.0,"rms_db":-9.0,"thd_percent":null})";
  auto read = ffi::decode<read_measurement>(answer_of(measurement));
  ASSERT_TRUE(read) << read.error().description();
  EXPECT_FALSE(read->fundamental_hz);
  // Harmonic is built in n, hz, db order, which differs from the alphabetical key order of the
  // JSON.
  EXPECT_EQ(read->harmonics, (std::vector<Harmonic>{{1, 440.0, -6.0}}));

  struct Case {
    const char* what;
    std::expected<void, TonvelError> (*decode)(const std::string&);
    const char* answer;
    const char* complaint;
  };
  // These three lambdas wrap decoders with different result types into one signature that keeps
  // only success or the error, so a single table can list them all.
  auto mono = [](const std::string& a) -> std::expected<void, TonvelError> {
    auto r = ffi::decode<read_measurement>(answer_of(a));
    if (!r) return std::unexpected(r.error());
    return {};
  };
  auto stereo = [](const std::string& a) -> std::expected<void, TonvelError> {
    auto r = ffi::decode<read_stereo_measurement>(answer_of(a));
    if (!r) return std::unexpected(r.error());
    return {};
  };
  auto loudness = [](const std::string& a) -> std::expected<void, TonvelError> {
    auto r = ffi::decode<read_loudness_measurement>(answer_of(a));
    if (!r) return std::unexpected(r.error());
    return {};
  };
  // The refusals covered are missing required fields, a fractional integer, null where a list is
  // needed, a string where a number is needed, a duplicated key, and an array where an object is
  // needed.
  const Case cases[] = {
      {"no crest", mono, R"({"confidence":0,"dc":0,"harmonics":[],"peak_db":0,"rms_db":0})", "missing field `crest_db`"},
      {"harmonic n fractional", mono,
       R"({"confidence":0,"crest_db":0,"dc":0,"harmonics":[{"db":0,"hz":1,"n":1.5}],"peak_db":0,"rms_db":0})",
       "expected i64"},
      {"harmonics null", mono, R"({"confidence":0,"crest_db":0,"dc":0,"harmonics":null,"peak_db":0,"rms_db":0})",
       "expected a sequence"},
      {"peak a string", mono, R"({"confidence":0,"crest_db":0,"dc":0,"harmonics":[],"peak_db":"0","rms_db":0})",
       "invalid type"},
      {"stereo without width", stereo, R"({"balance":0,"correlation":1,"mid_rms_db":0,"side_rms_db":0})",
       "missing field `width`"},
      {"stereo twice balance", stereo,
       R"({"balance":0,"balance":0,"correlation":1,"mid_rms_db":0,"side_rms_db":0,"width":0})",
       "duplicate field `balance`"},
      {"loudness without range", loudness,
       R"({"integrated":0,"short_term_max":0,"momentary_max":0,"true_peak_db":0,"sample_peak_db":0})",
       "missing field `range`"},
      {"loudness a list", loudness, "[1]", "invalid"},
  };
  // Each case must fail with a Decoding error whose description contains the expected fragment.
  // The case name is streamed so that a failure shows which case it was.
  for (const Case& c : cases) {
    auto r = c.decode(c.answer);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().kind(), TonvelError::Kind::Decoding) << c.what;
    EXPECT_NE(r.error().description().find(c.complaint), std::string::npos) << c.what << ": "
                                                                            << r.error().description();
  }
}

}  // namespace
}  // namespace tonvel_bridge
