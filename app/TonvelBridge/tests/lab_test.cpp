/*
 * Tests the lab measurements and audio writing. effect_response runs a named effect with
 * parameters given as numbers or choices, and returns its magnitude, phase, group delay and
 * impulse. envelope measures a level envelope along with attack, sustain and release figures.
 * write_audio writes mono or stereo WAV files, which DecodedAudio then reads back. The last tests
 * decode lab answers, which either carry an ok flag and an error message or are the record itself,
 * and they write records back to JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "lab_answer.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_bridge/lab.hpp"

namespace tonvel_bridge {
namespace {

using Params = std::map<std::string, LabParam>;

// A highpass at 20 kHz: the bin width is 48000/1024 = 46.875 Hz, so bin 10 is about 469 Hz, far
// below the cutoff, and must be under -40 dB. A 1024-point FFT gives 513 bins and a 1024-sample
// impulse.
TEST(Lab, EffectResponseOfARealEffect) {
  auto r = TonvelLab::effect_response("filter", Params{{"mode", LabParam::choice("highpass")},
                                                       {"cutoff", LabParam::number(20000)}},
                                      48000, 1024, 1.0);
  ASSERT_TRUE(r) << r.error().description();
  EXPECT_EQ(r->sample_rate, 48000);
  EXPECT_EQ(r->fft_size, 1024);
  EXPECT_EQ(r->bin_hz, 46.875);
  EXPECT_EQ(r->amplitude, 1.0);
  EXPECT_EQ(r->magnitude_db.size(), 513U);
  EXPECT_EQ(r->phase.size(), 513U);
  EXPECT_EQ(r->group_delay_ms.size(), 513U);
  EXPECT_EQ(r->impulse.size(), 1024U);
  EXPECT_LT(r->magnitude_db[10], -40.0f);
  // Default settings with no parameters at all.
  EXPECT_TRUE(TonvelLab::effect_response("filter", {}, 48000, 256, 0.1));
}

TEST(Lab, EffectResponseRefusals) {
  struct Case {
    const char* what;
    const char* kind;
    Params params;
    std::int64_t fft;
    const char* error;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Valid FFT sizes are powers of two from 256 to 65536. The size reaches the library clamped into
  // 32 bits, so both -1024 and 2^40 get the size message.
  const Case cases[] = {
      {"negative size reaches the library as 0", "filter", {}, -1024,
       "the FFT size must be a power of two between 256 and 65536"},
      {"size beyond 32 bits is clamped", "filter", {}, std::int64_t{1} << 40,
       "the FFT size must be a power of two between 256 and 65536"},
      {"unknown effect", "nothing", {}, 1024, "unknown effect 'nothing'"},
      {"a choice given as a number", "filter", {{"mode", LabParam::number(1)}}, 1024,
       "parameter 'mode' expects one of its choices"},
      // A value JSON cannot carry is refused here rather than silently
      // measured at the default setting.
      {"NaN parameter", "filter", {{"cutoff", LabParam::number(nan)}}, 1024, "parameter 'cutoff' is not finite"},
      {"infinite parameter", "filter", {{"mode", LabParam::choice("lowpass")}, {"q", LabParam::number(-inf)}}, 1024,
       "parameter 'q' is not finite"},
  };
  for (const Case& c : cases) {
    auto r = TonvelLab::effect_response(c.kind, c.params, 48000, c.fft, 0.5);
    ASSERT_FALSE(r) << c.what;
    // Errors are compared whole: they must be Library kind with the exact text.
    EXPECT_EQ(r.error(), TonvelError::library(c.error)) << c.what << ": " << r.error().description();
  }
}

TEST(Lab, LabParamEquality) {
  EXPECT_EQ(LabParam::number(1.5), LabParam::number(1.5));
  // NaN numbers are unequal, just as doubles are, and a choice never equals a number even when its
  // text reads the same.
  EXPECT_NE(LabParam::number(std::nan("")), LabParam::number(std::nan("")));
  EXPECT_NE(LabParam::choice("1"), LabParam::number(1));
  EXPECT_EQ(LabParam::choice("lowpass"), LabParam::choice("lowpass"));
}

TEST(Lab, Envelopes) {
  // An empty buffer is refused with its own message.
  EXPECT_EQ(TonvelLab::envelope({}, 48000, 0, 128).error(), TonvelError::library("Nothing to measure."));

  // A decaying tone released halfway.
  std::vector<float> note(48000);
  for (std::size_t i = 0; i < note.size(); ++i) {
    const double t = static_cast<double>(i) / 48000.0;
    // The level rises linearly to 0.8 within 10 ms (t*100 reaches 1 at 0.01 s). After release at
    // 0.5 s, it decays as 0.8*exp(-40(t-0.5)).
    const double level = i < 24000 ? std::fmin(t * 100.0, 1.0) * 0.8 : 0.8 * std::exp(-(t - 0.5) * 40.0);
    note[i] = static_cast<float>(level * std::sin(2 * 3.141592653589793 * 220.0 * t));
  }
  auto e = TonvelLab::envelope(note, 48000, 0.5, 128);
  ASSERT_TRUE(e) << e.error().description();
  EXPECT_EQ(e->hop, 128);
  EXPECT_DOUBLE_EQ(e->hop_sec, 128.0 / 48000.0);
  // 48000 samples at a hop of 128 give 48000/128 = 375 envelope points.
  EXPECT_EQ(e->envelope.size(), 375U);
  ASSERT_TRUE(e->peak);
  EXPECT_NEAR(*e->peak, 0.8, 0.01);
  EXPECT_TRUE(e->attack_10_90_sec);

  auto silent = TonvelLab::envelope(std::vector<float>(4800), 48000, 0.05, 128);
  ASSERT_TRUE(silent) << silent.error().description();
  // 4800/128 = 37.5, which becomes 38 points. Silence yields none of the peak or timing figures.
  EXPECT_EQ(silent->envelope.size(), 38U);
  EXPECT_FALSE(silent->peak || silent->peak_time_sec || silent->attack_10_90_sec || silent->sustain_level ||
               silent->decay_sec || silent->release_t60_sec);

  // Hops are clamped into 32 bits; the answer says what the library used.
  auto one = TonvelLab::envelope(std::vector<float>(1, 0.5f), 48000, 0, -5);
  ASSERT_TRUE(one) << one.error().description();
  // The returned hop shows that -5 was used as 1 and 2^40 as 65536.
  EXPECT_EQ(one->hop, 1);
  auto wide = TonvelLab::envelope(std::vector<float>(10, 0.5f), 48000, 0, std::int64_t{1} << 40);
  ASSERT_TRUE(wide) << wide.error().description();
  EXPECT_EQ(wide->hop, 65536);
}

TEST(Lab, WritesAudioFiles) {
  tonvel_testing::TempDir folder;
  const std::vector<float> left(1000, 0.25f);
  const std::vector<float> right(600, -0.25f);

  // The last argument allows overwriting; false here means an existing file is refused.
  auto mono = TonvelLab::write_audio((folder / "mono.wav").string(), left, std::nullopt, 48000, 16, false, false,
                                     false);
  ASSERT_TRUE(mono) << mono.error().description();
  EXPECT_EQ(mono->frames, 1000);
  EXPECT_EQ(mono->clipped_samples, 0);
  auto opened = DecodedAudio::open((folder / "mono.wav").string());
  ASSERT_TRUE(opened);
  EXPECT_EQ((*opened)->channels(), 1);
  EXPECT_EQ((*opened)->frames(), 1000);

  auto stereo = TonvelLab::write_audio((folder / "stereo.wav").string(), left, right, 44100, 24, false, false,
                                       false);
  ASSERT_TRUE(stereo) << stereo.error().description();
  // The shorter right channel limits the stereo file to 600 frames, the smaller of 1000 and 600.
  EXPECT_EQ(stereo->frames, 600);
  auto pair = DecodedAudio::open((folder / "stereo.wav").string());
  ASSERT_TRUE(pair);
  EXPECT_EQ((*pair)->channels(), 2);
  EXPECT_EQ((*pair)->frames(), 600);
  // The reported byte count equals the size of the written file.
  EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(folder / "stereo.wav")), stereo->bytes);

  // The existing file is kept unless overwriting is asked for.
  auto again = TonvelLab::write_audio((folder / "mono.wav").string(), left, std::nullopt, 48000, 16, false, false,
                                      false);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind(), TonvelError::Kind::Library);
  EXPECT_TRUE(TonvelLab::write_audio((folder / "mono.wav").string(), left, std::nullopt, 48000, 16, false, false,
                                     true));

  const std::vector<float> none;
  // An empty right channel, or an empty mono channel, is refused before any file is created.
  EXPECT_EQ(TonvelLab::write_audio((folder / "x.wav").string(), left, none, 48000, 16, false, false, false).error(),
            TonvelError::library("Nothing to write."));
  EXPECT_EQ(
      TonvelLab::write_audio((folder / "x.wav").string(), none, std::nullopt, 48000, 16, false, false, false).error(),
      TonvelError::library("Nothing to write."));
  EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
}

TEST(LabAnswers, FailuresAndBrokenAnswers) {
  const std::string response =
      R"({"amplitude":0.5,"bin_hz":187.5,"fft_size":256,"group_delay_ms":[0.0],"impulse":[1.0,null],)"
      R"("latency":0,"magnitude_db":[0.0],"ok":true,"phase":[0.0],"sample_rate":48000})";
  auto read = lab_answer::decode<read_effect_response>(response);
  ASSERT_TRUE(read) << read.error().description();
  ASSERT_EQ(read->impulse.size(), 2U);
  // A null inside the impulse reads as NaN rather than failing the decode.
  EXPECT_TRUE(std::isnan(read->impulse[1]));

  struct Case {
    const char* what;
    int record;  // 0 response, 1 envelope, 2 write report
    const char* answer;
    TonvelError::Kind kind;
    const char* text;
  };
  using K = TonvelError::Kind;
  // When ok is false, the result is a Library error carrying the message, or a generic text when
  // the message is null or absent, even beside a full record. When ok is true or not a boolean,
  // the answer is read as the record, so its missing fields become Decoding errors. Empty or
  // non-JSON text is a Decoding error with a fixed prefix.
  const Case cases[] = {
      {"ok false with a message", 0, R"({"ok":false,"error":"unsupported sample rate"})", K::Library,
       "unsupported sample rate"},
      {"ok false with a null message", 1, R"({"ok":false,"error":null})", K::Library, "The measurement failed."},
      {"ok false without a message", 2, R"({"ok":false})", K::Library, "The measurement failed."},
      {"ok false beside a whole record", 2, R"({"ok":false,"frames":1,"bytes":2,"clipped_samples":0})", K::Library,
       "The measurement failed."},
      {"ok true without bin_hz", 0,
       R"({"ok":true,"amplitude":0.5,"fft_size":256,"group_delay_ms":[],"impulse":[],"latency":0,)"
       R"("magnitude_db":[],"phase":[],"sample_rate":48000})",
       K::Decoding, "missing field `bin_hz`"},
      {"an error beside ok true is no failure", 2, R"({"ok":true,"error":"x","frames":1,"bytes":2})", K::Decoding,
       "missing field `clipped_samples`"},
      {"ok not a boolean: read as the record", 2, R"({"ok":"no","frames":1,"bytes":2})", K::Decoding,
       "missing field `clipped_samples`"},
      {"envelope values not numbers", 1, R"({"hop":1,"hop_sec":0.1,"envelope":["a"]})", K::Decoding,
       "invalid type"},
      {"hop fractional", 1, R"({"hop":1.5,"hop_sec":0.1,"envelope":[]})", K::Decoding, "expected i64"},
      {"no answer", 2, "", K::Decoding, "Unexpected answer from the Tonvel library: "},
      {"not JSON", 0, "{nope", K::Decoding, "Unexpected answer from the Tonvel library: "},
  };
  for (const Case& c : cases) {
    std::optional<TonvelError> error;
    if (c.record == 0) {
      if (auto r = lab_answer::decode<read_effect_response>(c.answer); !r) error = r.error();
    } else if (c.record == 1) {
      if (auto r = lab_answer::decode<read_envelope_measurement>(c.answer); !r) error = r.error();
    } else {
      if (auto r = lab_answer::decode<read_audio_write_report>(c.answer); !r) error = r.error();
    }
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->kind(), c.kind) << c.what;
    // Library errors must match exactly, while Decoding errors need only contain the fragment.
    if (c.kind == K::Library) {
      EXPECT_EQ(error->description(), c.text) << c.what;
    } else {
      EXPECT_NE(error->description().find(c.text), std::string::npos) << c.what << ": " << error->description();
    }
  }

  // An answer without "ok" is read directly as the record.
  auto report = lab_answer::decode<read_audio_write_report>(R"({"frames":3,"bytes":44,"clipped_samples":1})");
  ASSERT_TRUE(report);
  EXPECT_EQ(*report, (AudioWriteReport{3, 44, 1}));
}

TEST(LabRecords, WrittenInTheirOwnJSONForm) {
  EnvelopeMeasurement e{128, 128.0 / 48000.0, {0.5f, 0.25f}, 0.5, std::nullopt, 0.01, std::nullopt, std::nullopt,
                        std::nullopt};
  // Absent optionals are left out of the written JSON, and the present fields appear in the
  // record's own order.
  EXPECT_EQ(json_text(e),
            R"({"hop":128,"hop_sec":0.0026666666666666666,"envelope":[0.5,0.25],"peak":0.5,"attack_10_90_sec":0.01})");
  auto back = lab_answer::decode<read_envelope_measurement>(json_text(e));
  ASSERT_TRUE(back);
  // Reading the written text back gives an equal record, so writing and decoding round-trip.
  EXPECT_EQ(*back, e);
  EXPECT_EQ(json_text(AudioWriteReport{3, 44, 1}), R"({"frames":3,"bytes":44,"clipped_samples":1})");
}

}  // namespace
}  // namespace tonvel_bridge
