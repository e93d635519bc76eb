/*
 * Tests spectrum_window, which picks the frames to measure around a time: at most 32768 frames,
 * centred on that time and kept inside the audio. Audio of 4096 frames or fewer gets no window. It
 * also tests spectrum_text, which writes a Measurement and its window as JSON with sorted keys.
 * That JSON lists the first twelve harmonics and includes optional figures only when they are set.
 */
#include "tonvel_ui/core/assistant/spectrum_window.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tonvel_ui::core {
namespace {

TEST(SpectrumWindow, StaysInsideTheAudio) {
  struct Case {
    const char* name;
    std::int64_t frames;
    double at_seconds;
    std::optional<SpectrumWindow> window;
  };
  // This is ten seconds at the 48000 Hz rate used below.
  constexpr std::int64_t ten_seconds = 480000;
  // Worked numbers: 5 s is frame 240000, minus half a window (16384), which gives 223616. At 0.1 s
  // the start would be 4800 − 16384, which is below zero, so it clamps to 0. Past the end, the
  // window ends at the last frame, starting at 480000 − 32768. A time of 1e300 must clamp the same
  // way instead of overflowing. At 2 s plus 0.9 frame, the frame is cut down to 96000.
  const Case cases[] = {
      {"4096 frames are too short", 4096, 0, std::nullopt},
      {"4097 frames are measured whole", 4097, 1, SpectrumWindow{0, 4097}},
      {"centred on 5 s", ten_seconds, 5.0, SpectrumWindow{240000 - 16384, 32768}},
      {"at the start", ten_seconds, 0.0, SpectrumWindow{0, 32768}},
      {"near the start", ten_seconds, 0.1, SpectrumWindow{0, 32768}},
      {"past the end", ten_seconds, 100.0, SpectrumWindow{ten_seconds - 32768, 32768}},
      {"far past any frame number", ten_seconds, 1e300, SpectrumWindow{ten_seconds - 32768, 32768}},
      {"a fraction of a frame is cut", ten_seconds, 2.0 + 0.9 / 48000, SpectrumWindow{96000 - 16384, 32768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spectrum_window(c.frames, 48000, c.at_seconds), c.window);
  }
}

TEST(SpectrumWindow, TextListsTwelveHarmonicsAndWhatWasMeasured) {
  tonvel_bridge::Measurement measurement;
  measurement.peak_db = -6.5;
  measurement.rms_db = -18;
  measurement.confidence = 0.75;
  // Twenty harmonics at multiples of 110 Hz, each 6 dB lower than the one before; only the first
  // twelve should be written.
  for (int n = 1; n <= 20; ++n) measurement.harmonics.push_back({n, 110.0 * n, -6.0 * n});
  const std::string bare = spectrum_text({240000 - 16384, 32768}, 48000, measurement);
  EXPECT_TRUE(bare.starts_with("{\"harmonics\":[{\"dbfs\":-6,\"hz\":110,\"n\":1},"));
  // The list stops at n = 12 (1320 Hz, −72 dB). The window starts at frame 223616, and 223616 /
  // 48000 gives the start in seconds.
  EXPECT_NE(bare.find("{\"dbfs\":-72,\"hz\":1320,\"n\":12}],\"peak_dbfs\":-6.5,\"pitch_confidence\":0.75,"
                      "\"rms_dbfs\":-18,\"sample_rate\":48000,\"window_samples\":32768,"
                      "\"window_start_seconds\":4.658666666666667}"),
            std::string::npos);
  // When fundamental_hz and thd_percent are unset, their keys are left out entirely rather than
  // written as null.
  EXPECT_EQ(bare.find("fundamental_hz"), std::string::npos);
  EXPECT_EQ(bare.find("thd_percent"), std::string::npos);

  measurement.fundamental_hz = 110.25;
  measurement.thd_percent = 1.5;
  measurement.noise_db = -90;
  const std::string full = spectrum_text({0, 4097}, 48000, measurement);
  EXPECT_NE(full.find("\"fundamental_hz\":110.25,\"harmonics\""), std::string::npos);
  EXPECT_NE(full.find("\"noise_dbfs\":-90,\"peak_dbfs\""), std::string::npos);
  // A window that starts at frame 0 reports a start of 0 seconds.
  EXPECT_NE(full.find("\"thd_percent\":1.5,\"window_samples\":4097,\"window_start_seconds\":0}"), std::string::npos);
}

}  // namespace
}  // namespace tonvel_ui::core
