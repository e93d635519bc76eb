/*
 * Tests the flat interface's audio file, measurement and effect response exports. Each test feeds
 * synthetic sines or silence to an export, compares the answer text or fields with take or
 * take_json, and checks the refusal messages case by case. AudioTest writes into a fresh project
 * folder, so the tests can also check what a file export leaves on disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "compiled_session.hpp"
#include "tonvel_testing/project_folder.hpp"

namespace tonvel_ffi {
namespace {

using nlohmann::json;

// Sample i is amplitude·sin(2π·hz·i/rate); at 440 Hz and 48 kHz one period lasts about 109 frames.
std::vector<float> sine(double hz, double amplitude, std::size_t frames, double rate = 48000.0) {
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return out;
}

class AudioTest : public tonvel_testing::ProjectFolder {
 protected:
  // Builds a path inside the test's own project folder.
  std::string out(std::string_view name) const { return (root_ / name).string(); }
};

TEST_F(AudioTest, WrittenAudioReadsBack) {
  const std::vector<float> left = sine(440.0, 0.5, 4800);
  const std::vector<float> right = sine(660.0, 0.25, 4800);
  // 4800 frames × 2 channels × 2 bytes gives 19200 data bytes; the remaining 44 bytes are the WAV
  // header. Amplitudes of 0.5 and 0.25 never clip.
  EXPECT_EQ(take(tonvel_write_audio(out("a.wav").c_str(), left.data(), right.data(), 4800, 16, false, false, false,
                                    48000.0)),
            R"({"bytes":19244,"clipped_samples":0,"error":null,"frames":4800,"ok":true})");
  char* error = nullptr;
  TonvelAudio* audio = tonvel_audio_open(out("a.wav").c_str(), &error);
  ASSERT_NE(audio, nullptr) << error;
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(tonvel_audio_channels(audio), 2u);
  EXPECT_EQ(tonvel_audio_frames(audio), 4800u);
  EXPECT_EQ(tonvel_audio_sample_rate(audio), 48000.0);
  const float* l = tonvel_audio_channel(audio, 0);
  const float* r = tonvel_audio_channel(audio, 1);
  for (std::size_t i = 0; i < 4800; ++i) {
    // A 16-bit file keeps each sample within one quantisation step, 1/32768, of what was written.
    ASSERT_NEAR(l[i], left[i], 1.0 / 32768.0);
    ASSERT_NEAR(r[i], right[i], 1.0 / 32768.0);
  }
  // The file has two channels, so channel index 2 answers null.
  EXPECT_EQ(tonvel_audio_channel(audio, 2), nullptr);

  // Overviews: 10 buckets of 480 frames cover the file; past the end none.
  std::vector<float> minima(1000), maxima(1000), rms(1000);
  EXPECT_EQ(tonvel_audio_overview(audio, 0, 0, 10, minima.data(), maxima.data(), rms.data(), 480.0), 10u);
  // Each 480-frame bucket spans more than four periods of the 440 Hz tone, so the first bucket
  // sees the full ±0.5 swing and the sine's RMS of 0.5/√2 ≈ 0.354.
  EXPECT_NEAR(maxima[0], 0.5f, 0.01f);
  EXPECT_NEAR(minima[0], -0.5f, 0.01f);
  EXPECT_NEAR(rms[0], 0.5f / std::numbers::sqrt2_v<float>, 0.01f);
  // A start at frame 4800 lies past the end, and a count of zero asks for nothing; both answer 0
  // buckets.
  EXPECT_EQ(tonvel_audio_overview(audio, 0, 4800, 10, minima.data(), maxima.data(), rms.data(), 1.0), 0u);
  EXPECT_EQ(tonvel_audio_overview(audio, 0, 0, 0, minima.data(), maxima.data(), rms.data(), 1.0), 0u);
  // Starting at 4790 with one-frame buckets leaves only 10 frames, so only 10 of the 1000
  // requested buckets are filled.
  EXPECT_EQ(tonvel_audio_overview(audio, 0, 4790, 1000, minima.data(), maxima.data(), rms.data(), 1.0), 10u);
  // A NaN bucket width and a missing channel are both refused with 0.
  EXPECT_EQ(tonvel_audio_overview(audio, 0, 0, 10, minima.data(), maxima.data(), rms.data(), std::nan("")), 0u);
  EXPECT_EQ(tonvel_audio_overview(audio, 2, 0, 10, minima.data(), maxima.data(), rms.data(), 1.0), 0u);
  tonvel_audio_free(audio);
}

// A failed open answers a null handle and puts plain text, not JSON, into the error out-parameter.
// Passing a null error pointer is allowed.
TEST_F(AudioTest, OpenFailuresAnswerPlainText) {
  char* error = nullptr;
  EXPECT_EQ(tonvel_audio_open(out("missing.wav").c_str(), &error), nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(std::string(error).find("missing.wav"), std::string::npos) << error;
  tonvel_string_free(error);
  EXPECT_EQ(tonvel_audio_open(out("missing.wav").c_str(), nullptr), nullptr);
  error = nullptr;
  EXPECT_EQ(tonvel_audio_open("\xff", &error), nullptr);
  EXPECT_EQ(take(error), "invalid path");
  // Queries on a null handle answer zero or null, and freeing a null handle does nothing.
  EXPECT_EQ(tonvel_audio_channels(nullptr), 0u);
  EXPECT_EQ(tonvel_audio_frames(nullptr), 0u);
  EXPECT_EQ(tonvel_audio_channel(nullptr, 0), nullptr);
  tonvel_audio_free(nullptr);
}

// Each case breaks one rule, and the expected message shows which check runs first. A .flac file
// with 32-bit integer samples reports the FLAC rule before the rate of 1.0 is looked at. A name
// that is not valid UTF-8 is reported before "nothing to write".
TEST_F(AudioTest, WriteRefusalsInTheirOrder) {
  const std::vector<float> x(100, 0.1f);
  const struct {
    std::string path;
    std::size_t frames;
    std::uint32_t depth;
    bool floating;
    double rate;
    std::string error;
  } cases[] = {
      {out("a.flac"), 100, 16, true, 48000, "FLAC stores 16 or 24-bit integer samples"},
      {out("a.flac"), 100, 32, false, 1.0, "FLAC stores 16 or 24-bit integer samples"},
      {out("a.mp3"), 100, 16, false, 48000, "the file name must end in .wav, .aiff or .flac"},
      {out("a.wav"), 100, 8, false, 48000, "unsupported bit depth (16, 24, 32)"},
      {out("a.wav"), 100, 16, false, 7999, "unsupported sample rate"},
      {out("a.wav"), 0, 16, false, 48000, "nothing to write"},
      // A name the caller could not have meant as text: not taken for a
      // missing one.
      {out("\xff\xfe.wav"), 100, 16, false, 48000, "the file name is not valid UTF-8"},
      {out("a\xc3.wav"), 0, 16, false, 48000, "the file name is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    json doc = take_json(tonvel_write_audio(c.path.c_str(), x.data(), nullptr, c.frames, c.depth, c.floating, true,
                                            false, c.rate));
    EXPECT_EQ(doc["error"], c.error) << c.path;
    EXPECT_EQ(doc["ok"], false);
  }
  EXPECT_EQ(take(tonvel_write_audio(nullptr, x.data(), nullptr, 100, 16, false, true, false, 48000)),
            R"({"error":"null pointer","ok":false})");
  // None of the refused writes leaves a file behind in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 0);
}

// Silence reads the -200 dB floor for both peak and RMS, a crest of 0 dB and no fundamental.
TEST(MeasureTest, SilenceAndPitch) {
  const std::vector<float> silence(2048, 0.0f);
  json quiet = take_json(tonvel_measure(silence.data(), silence.size(), 48000.0));
  EXPECT_EQ(quiet["peak_db"], -200.0);
  EXPECT_EQ(quiet["rms_db"], -200.0);
  EXPECT_EQ(quiet["crest_db"], 0.0);
  EXPECT_EQ(quiet["fundamental_hz"], nullptr);

  // A 1000-frame tone yields a fundamental but no harmonics and no THD, while the 1024-frame tone
  // below gets both. A sine's crest factor is 20·log10(√2) ≈ 3.01 dB.
  const std::vector<float> short_tone = sine(440.0, 0.5, 1000);
  json a = take_json(tonvel_measure(short_tone.data(), short_tone.size(), 48000.0));
  EXPECT_NEAR(a["fundamental_hz"].get<double>(), 440.0, 2.0);
  EXPECT_EQ(a["harmonics"], json::array());
  EXPECT_EQ(a["thd_percent"], nullptr);
  EXPECT_NEAR(a["crest_db"].get<double>(), 3.01, 0.1);

  const std::vector<float> tone = sine(440.0, 0.5, 1024);
  json b = take_json(tonvel_measure(tone.data(), tone.size(), 48000.0));
  EXPECT_FALSE(b["harmonics"].empty());
  EXPECT_EQ(b["harmonics"][0]["n"], 1);
  EXPECT_TRUE(b["thd_percent"].is_number());

  // Both a 999 Hz rate and a NaN rate are refused as "nothing to measure".
  for (double rate : {999.0, std::nan("")}) {
    EXPECT_EQ(take(tonvel_measure(tone.data(), tone.size(), rate)), R"({"error":"nothing to measure","ok":false})");
  }
}

TEST(MeasureTest, StereoWidth) {
  const std::vector<float> x = sine(440.0, 0.5, 4800);
  std::vector<float> minus(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) minus[i] = -x[i];
  // Identical channels have no side signal, which gives width 0 and a side RMS at the floor. An
  // inverted right channel reports the widest value, 99. A null channel is refused.
  json same = take_json(tonvel_measure_stereo(x.data(), x.data(), x.size()));
  EXPECT_EQ(same["width"], 0.0);
  EXPECT_EQ(same["side_rms_db"], -200.0);
  json opposite = take_json(tonvel_measure_stereo(x.data(), minus.data(), x.size()));
  EXPECT_EQ(opposite["width"], 99.0);
  EXPECT_EQ(take(tonvel_measure_stereo(x.data(), nullptr, x.size())), R"({"error":"nothing to measure","ok":false})");
}

TEST(MeasureTest, LoudnessOfTheReferenceSine) {
  // A stereo 1 kHz sine at -23 dBFS reads -23 LUFS.
  const std::vector<float> x = sine(1000.0, std::pow(10.0, -23.0 / 20.0), 48000 * 5);
  json doc = take_json(tonvel_loudness(x.data(), x.data(), x.size(), 48000.0));
  EXPECT_NEAR(doc["integrated"].get<double>(), -23.0, 0.1);
  EXPECT_NEAR(doc["momentary_max"].get<double>(), -23.0, 0.1);
  EXPECT_NEAR(doc["short_term_max"].get<double>(), -23.0, 0.1);
  EXPECT_NEAR(doc["sample_peak_db"].get<double>(), -23.0, 0.01);
  EXPECT_NEAR(doc["true_peak_db"].get<double>(), -23.0, 0.1);
  EXPECT_NEAR(doc["range"].get<double>(), 0.0, 0.1);

  const std::vector<float> silence(48000, 0.0f);
  // A fractional rate of 44100.4 is accepted; silence reports -200 for every level and a range of
  // 0. A rate of 7999, below 8000, is refused.
  EXPECT_EQ(take(tonvel_loudness(silence.data(), silence.data(), silence.size(), 44100.4)),
            R"({"integrated":-200.0,"momentary_max":-200.0,"range":0.0,"sample_peak_db":-200.0,)"
            R"("short_term_max":-200.0,"true_peak_db":-200.0})");
  EXPECT_EQ(take(tonvel_loudness(x.data(), x.data(), x.size(), 7999.0)), R"({"error":"nothing to measure","ok":false})");
}

TEST(MeasureTest, LoudnessRangeNeedsOneSecondOfSteps) {
  // A quiet half then a loud half: a wide range, but not under 1 s.
  std::vector<float> x = sine(1000.0, 0.01, 48000 * 8);
  for (std::size_t i = 48000 * 4; i < x.size(); ++i) x[i] *= 10.0f;
  EXPECT_GT(take_json(tonvel_loudness(x.data(), x.data(), x.size(), 48000.0))["range"].get<double>(), 15.0);
  const std::vector<float> short_tone = sine(1000.0, 0.5, 43200);  // nine steps
  EXPECT_EQ(take_json(tonvel_loudness(short_tone.data(), short_tone.data(), short_tone.size(), 48000.0))["range"], 0.0);
}

TEST(MeasureTest, SpectrumSizesAndWindows) {
  const std::vector<float> x = sine(3000.0, 1.0, 65536);
  std::vector<float> out(32769, 7.0f);
  // Sizes 65536, 1000 and 128 are refused with 0 and leave out untouched, so out[0] is still 7.
  // Size 1024 writes 513 bins (0 to 512), so out[513] keeps its 7.
  for (std::uint32_t size : {65536u, 1000u, 128u}) EXPECT_EQ(tonvel_spectrum(x.data(), size, 1, out.data()), 0);
  EXPECT_EQ(out[0], 7.0f);
  ASSERT_EQ(tonvel_spectrum(x.data(), 1024, 1, out.data()), 1);
  EXPECT_EQ(out[513], 7.0f);
  // 3000 Hz at 48 kHz is bin 64 of 1024.
  EXPECT_NEAR(out[64], 0.0f, 0.1f);
  std::vector<float> hann(out.begin(), out.begin() + 513);
  // Window code 9 gives exactly the same 513 values as window code 1.
  ASSERT_EQ(tonvel_spectrum(x.data(), 1024, 9, out.data()), 1);
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 513), hann);
  EXPECT_EQ(tonvel_spectrum(nullptr, 1024, 1, out.data()), 0);
}

TEST(MeasureTest, EnvelopeHops) {
  const std::vector<float> x = sine(440.0, 0.5, 4800);
  // A hop of 0 becomes 1, giving one value per frame, 4800 in all. A hop of 100000 is capped at
  // 65536, which leaves a single value for 4800 frames. Zero frames are refused.
  json one = take_json(tonvel_envelope(x.data(), x.size(), 0, 48000.0, 0.0));
  EXPECT_EQ(one["hop"], 1);
  EXPECT_EQ(one["envelope"].size(), 4800u);
  EXPECT_EQ(one["ok"], true);
  json wide = take_json(tonvel_envelope(x.data(), x.size(), 100000, 48000.0, 0.0));
  EXPECT_EQ(wide["hop"], 65536);
  EXPECT_EQ(wide["envelope"].size(), 1u);
  EXPECT_EQ(take(tonvel_envelope(x.data(), 0, 1, 48000.0, 0.0)), R"({"error":"nothing to measure","ok":false})");
}

json response(const char* kind, const char* params, std::uint32_t fft, double rate, float amplitude) {
  return take_json(tonvel_effect_response(kind, params, fft, rate, amplitude));
}

// Each case breaks one rule: the FFT size must be a power of two from 256 to 65536, the rate must
// be finite and positive, and parameters must name real choices with values of the right type.
TEST(EffectResponseTest, Refusals) {
  const struct {
    const char* kind;
    const char* params;
    std::uint32_t fft;
    double rate;
    std::string error;
  } cases[] = {
      {"filter", nullptr, 1000, 48000, "the FFT size must be a power of two between 256 and 65536"},
      {"filter", nullptr, 131072, 48000, "the FFT size must be a power of two between 256 and 65536"},
      {"filter", nullptr, 1024, std::nan(""), "unsupported sample rate"},
      {"filter", nullptr, 1024, -48000, "unsupported sample rate"},
      {"nothing", nullptr, 1024, 48000, "unknown effect 'nothing'"},
      {"filter", R"({"mode":1})", 1024, 48000, "parameter 'mode' expects one of its choices"},
      {"filter", R"({"mode":"sideways"})", 1024, 48000, "'sideways' is not a choice of 'mode'"},
      {"filter", R"({"cutoff":"high"})", 1024, 48000, "parameter 'cutoff' expects a number"},
      {"filter", R"({"colour":1})", 1024, 48000, "effect 'filter' has no parameter 'colour'"},
      {nullptr, nullptr, 1024, 48000, "null pointer"},
  };
  for (const auto& c : cases) {
    json doc = response(c.kind, c.params, c.fft, c.rate, 0.5f);
    EXPECT_EQ(doc["error"], c.error) << (c.params ? c.params : "");
    EXPECT_EQ(doc["ok"], false);
  }
}

TEST(EffectResponseTest, AmplitudeAndRangeLimits) {
  const struct {
    float given;
    double used;
  } cases[] = {{0.0f, 0.10000000149011612}, {-1.0f, 0.10000000149011612}, {std::nanf(""), 0.10000000149011612},
               {2.5f, 1.0}, {0.5f, 0.5}};
  for (const auto& c : cases) {
    json doc = response("filter", "not json", 256, 48000, c.given);
    EXPECT_EQ(doc["amplitude"], c.used);
  }
  // An out-of-range cutoff is clamped, not refused.
  json doc = response("filter", R"({"cutoff":1e9,"mode":"highpass"})", 1024, 48000, 1.0f);
  ASSERT_EQ(doc["ok"], true) << doc.dump();
  EXPECT_EQ(doc["fft_size"], 1024);
  // The bin spacing is 48000/1024 = 46.875 Hz, and 1024/2 + 1 = 513 bins come back for each curve.
  EXPECT_EQ(doc["bin_hz"], 46.875);
  EXPECT_EQ(doc["impulse"].size(), 1024u);
  EXPECT_EQ(doc["magnitude_db"].size(), 513u);
  EXPECT_EQ(doc["phase"].size(), 513u);
  EXPECT_EQ(doc["group_delay_ms"].size(), 513u);
  // A high-pass at 20 kHz: the bottom is far down, the top passes.
  EXPECT_LT(doc["magnitude_db"][10].get<double>(), -40.0);
  EXPECT_GT(doc["magnitude_db"][510].get<double>(), -6.0);
  // At FFT size 65536 the impulse is 8192 samples long, not the full FFT size.
  EXPECT_EQ(response("filter", nullptr, 65536, 48000, 1.0f)["impulse"].size(), 8192u);
}

TEST(EffectResponseTest, ReportedLatencyIsTakenOutOfThePhase) {
  // Every 97th bin that is louder than -100 dB shows a group delay equal to the reported latency
  // in milliseconds and a phase near 0, because the latency is taken out of the phase.
  json doc = response("limiter", nullptr, 4096, 48000, 0.1f);
  ASSERT_EQ(doc["ok"], true) << doc.dump();
  const double latency = doc["latency"];
  EXPECT_GT(latency, 0.0);
  const double expected_ms = latency / 48000.0 * 1000.0;
  for (std::size_t k = 1; k < 2000; k += 97) {
    if (doc["magnitude_db"][k].get<double>() <= -100.0) continue;
    EXPECT_NEAR(doc["group_delay_ms"][k].get<double>(), expected_ms, 0.05) << k;
    EXPECT_NEAR(doc["phase"][k].get<double>(), 0.0, 0.1) << k;
  }
}

}  // namespace
}  // namespace tonvel_ffi
