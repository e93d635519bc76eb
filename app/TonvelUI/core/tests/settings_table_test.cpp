/*
 * Checks how read_setting turns a stored value, or none, into what a settings row yields, and how
 * picked_setting decides which text a picker marks. Each table line pairs a row from settings:: or
 * a local constant with a stored value and the expected reading, so a new case is one more line.
 * Number rows clamp into their range and fall back for values that are no number. Rows that list
 * offered values take only those, and text rows match offered texts exactly, case included.
 */
#include "tonvel_ui/core/settings_table.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tonvel_ui::core {
namespace {

// Infinity and NaN stand for stored values that are no usable number: a level sends them to its
// ends, and the other rows read their default.
constexpr double kSettingInf = std::numeric_limits<double>::infinity();
constexpr double kSettingNaN = std::numeric_limits<double>::quiet_NaN();

// A stored number reads clamped into its row's range; what is no number
// reads as the default, or for a level as its floor; rows that offer some
// numbers take those only.
TEST(SettingsTable, NumbersReadWithinTheirRows) {
  // By the last two cases, this row has default 4, range 1 to 10, and reads whole numbers: 2.5
  // rounds to 3, and 11.7 is clamped to 10 before rounding.
  constexpr NumberSetting kSlices{"slices", 4, 1, 10, true};
  struct Case {
    const char* what;
    const NumberSetting& row;
    std::optional<double> stored;
    double read;
  };
  // Monitor gain reads -6 when nothing is stored and clamps into -60 … 0. Console height clamps
  // into 90 … 100000 with default 170. Depth 20 is not offered and 64 is past the range, and both
  // read 24.
  const Case cases[] = {
      {"nothing stored", settings::kMonitorGainDb, std::nullopt, -6},
      {"inside", settings::kMonitorGainDb, -12.5, -12.5},
      {"below the floor", settings::kMonitorGainDb, -75, -60},
      {"above the top", settings::kMonitorGainDb, 4, 0},
      {"a level's NaN at its floor", settings::kMonitorGainDb, kSettingNaN, -60},
      {"a level's infinity at its top", settings::kMonitorGainDb, kSettingInf, 0},
      {"below the least height", settings::kConsoleHeight, 50, 90},
      {"a huge height", settings::kConsoleHeight, 1e12, 100000},
      {"NaN is the default", settings::kConsoleHeight, kSettingNaN, 170},
      {"infinity is the default", settings::kConsoleHeight, -kSettingInf, 170},
      {"a huge zoom", settings::kScoreZoom, 1e300, 8},
      {"an offered depth", settings::kRenderDepth, 32, 32},
      {"a depth not offered", settings::kRenderDepth, 20, 24},
      {"a depth past the range", settings::kRenderDepth, 64, 24},
      {"an offered rate", settings::kRenderRate, 96000, 96000},
      {"a fraction of a rate", settings::kRenderRate, 96000.5, 0},
      // The wave lab's settings that the command line's overlay could make
      // allocate without bound.
      {"a scope span of a million seconds", settings::kScopeSpanMs, 1e9, 1000},
      {"a vectorscope window not offered", settings::kVectorFrames, 1e12, 4096},
      {"an FFT size not offered", settings::kFftSize, 3, 4096},
      {"an offered FFT size", settings::kFftSize, 32768, 32768},
      {"a window code of no window", settings::kFftWindow, 9, 1},
      {"a spectrogram size not offered", settings::kStftSize, 1e9, 2048},
      {"an offered spectrogram size", settings::kStftSize, 8192, 8192},
      {"a hop divisor of 0", settings::kStftOverlap, 0, 4},
      {"an offered hop divisor", settings::kStftOverlap, 8, 8},
      {"a spectrogram floor above 0 dB", settings::kStftFloor, 6, -60},
      {"a refresh rate of 0", settings::kWaveLabRate, 0, 0},
      {"a refresh rate past 60", settings::kWaveLabRate, 1e6, 60},
      {"a waterfall size not offered", settings::kWfSize, 1e9, 2048},
      {"a waterfall slice count not offered", settings::kWfSlices, 1e12, 64},
      {"an offered slice count", settings::kWfSlices, 128, 128},
      {"a whole number rounds", kSlices, 2.5, 3},
      {"and is clamped first", kSlices, 11.7, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(read_setting(c.row, c.stored), c.read) << c.what;
}

// A text the row does not offer reads as the default, and a picker marks
// nothing for it; a row that offers nothing in particular takes any text.
TEST(SettingsTable, TextsAndWhatPickersMark) {
  // With no offered texts, kFree reads any stored text as it is, and the picker marks that text.
  constexpr TextSetting kFree{"free", "none"};
  struct Case {
    const TextSetting& row;
    std::optional<std::string_view> stored;
    std::string read;
    std::optional<std::string> picked;
  };
  // Matching is exact: "Roll", "Score" and "Viridis" fall back to the default and mark nothing.
  // kAppearance's fallback reads as an empty text.
  const Case cases[] = {
      {settings::kStudioDock, std::nullopt, "mixer", "mixer"},
      {settings::kStudioDock, "roll", "roll", "roll"},
      {settings::kStudioDock, "Roll", "mixer", std::nullopt},
      {settings::kStudioSnap, "eighth", "quarter", std::nullopt},
      {settings::kStftMap, "Viridis", "viridis", std::nullopt},
      {settings::kStftMap, "gray", "gray", "gray"},
      {settings::kSpace, "score", "score", "score"},
      {settings::kSpace, "Score", "code", std::nullopt},
      {settings::kEditorTheme, "graphite", "graphite", "graphite"},
      {settings::kEditorTheme, "solarised", "aurora", std::nullopt},
      {settings::kScorePaper, std::nullopt, "US Letter", "US Letter"},
      {settings::kWfMap, "magma", "magma", "magma"},
      {settings::kWfMap, "rainbow", "viridis", std::nullopt},
      {settings::kScorePaper, "Folio", "US Letter", std::nullopt},
      {settings::kAppearance, "dark", "dark", "dark"},
      {settings::kAppearance, "system", "", std::nullopt},
      {settings::kWaveLabTool, "vector", "vector", "vector"},
      {settings::kWaveLabTool, "oscilloscope", "spectrum", std::nullopt},
      {kFree, "anything", "anything", "anything"},
  };
  for (const Case& c : cases) {
    // "(none)" only labels the failure message; both calls get the optional itself.
    const std::string stored(c.stored.value_or("(none)"));
    EXPECT_EQ(read_setting(c.row, c.stored), c.read) << c.row.key << " " << stored;
    EXPECT_EQ(picked_setting(c.row, c.stored), c.picked) << c.row.key << " " << stored;
  }
  // With nothing stored, kShowMasterWaveform reads true and kNoAudio false; a stored false wins
  // over the default.
  EXPECT_TRUE(read_setting(settings::kShowMasterWaveform, std::nullopt));
  EXPECT_FALSE(read_setting(settings::kShowMasterWaveform, false));
  EXPECT_FALSE(read_setting(settings::kNoAudio, std::nullopt));
}

}  // namespace
}  // namespace tonvel_ui::core
