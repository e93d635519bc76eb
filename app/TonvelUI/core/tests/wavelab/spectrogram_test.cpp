// The spectrogram: colour maps, the history ring, live feeding and
// whole-signal analysis, the image, look-ups, CSV, the axes and the export
// canvas.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/wavelab/color_map.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_axes.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_engine.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_picture.hpp"
#include "wavelab_fixtures.hpp"

namespace tonvel_ui::core::spectrogram_tests {
namespace {

using td::test_support::ops_of;
using tonvel_bridge::FFTWindow;
using wavelab_fixtures::MemoryAudio;
using wavelab_fixtures::OfflineSignal;
using wavelab_fixtures::ToneSignal;

std::array<int, 4> entry(const ColorTable& t, std::size_t i) {
  return {t[4 * i], t[4 * i + 1], t[4 * i + 2], t[4 * i + 3]};
}

TEST(ColorMap, TablesMatchTheirKnownEntries) {
  const ColorTable viridis = color_map_table(ColorMap::viridis);
  EXPECT_EQ(entry(viridis, 0), (std::array<int, 4>{68, 1, 84, 255}));
  EXPECT_EQ(entry(viridis, 1), (std::array<int, 4>{68, 3, 85, 255}));
  EXPECT_EQ(entry(viridis, 128), (std::array<int, 4>{33, 145, 140, 255}));
  EXPECT_EQ(entry(viridis, 255), (std::array<int, 4>{253, 231, 37, 255}));
  const ColorTable gray = color_map_table(ColorMap::gray);
  EXPECT_EQ(entry(gray, 0), (std::array<int, 4>{5, 5, 5, 255}));
  EXPECT_EQ(entry(gray, 128), (std::array<int, 4>{131, 131, 131, 255}));
  EXPECT_EQ(entry(gray, 255), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST(ColorMap, LevelsOutsideTheScaleTakeItsEnds) {
  const MapColor first{0.267, 0.005, 0.329};
  const MapColor last{0.993, 0.906, 0.144};
  for (const double level : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(color_map_rgb(ColorMap::viridis, level), first) << level;
  EXPECT_EQ(color_map_rgb(ColorMap::viridis, 1), last);
  EXPECT_EQ(color_map_rgb(ColorMap::viridis, 7), last);
  const MapColor half = color_map_rgb(ColorMap::viridis, 0.5);
  EXPECT_NEAR(half.r, 0.128, 1e-12);
  EXPECT_NEAR(half.g, 0.567, 1e-12);
  EXPECT_NEAR(half.b, 0.551, 1e-12);
  EXPECT_EQ(color_map_rgb(ColorMap::magma, 1), (MapColor{0.987, 0.991, 0.75}));
}

TEST(ColorMap, OnlyExactStoredNamesNameAMap) {
  EXPECT_EQ(color_map_from_raw("cividis"), ColorMap::cividis);
  EXPECT_EQ(color_map_from_raw("gray"), ColorMap::gray);
  EXPECT_EQ(color_map_from_raw("Viridis"), std::nullopt);
  EXPECT_EQ(color_map_from_raw("Grey"), std::nullopt);
  EXPECT_EQ(color_map_or_viridis("Grey"), ColorMap::viridis);
  EXPECT_EQ(color_map_title(ColorMap::cividis), "Cividis (colour-blind safe)");
  EXPECT_EQ(color_map_raw(ColorMap::magma), "magma");
}

std::vector<std::vector<float>> ordered_of(const SpectrumHistory& h) {
  std::vector<std::vector<float>> out;
  for (std::int64_t i = 0; i < h.count(); ++i) out.push_back(h.ordered(i));
  return out;
}

TEST(SpectrumHistory, ARingOfTheNewestColumns) {
  using C = std::vector<float>;
  const C a{1}, b{2}, c{3}, d{4}, e{5};
  SpectrumHistory h(3);
  for (const C& x : {a, b, c}) h.push(x);
  EXPECT_EQ(h.head(), 0);
  EXPECT_EQ(ordered_of(h), (std::vector<C>{a, b, c}));
  h.push(d);
  EXPECT_EQ(h.columns(), (std::vector<C>{d, b, c}));
  EXPECT_EQ(h.head(), 1);
  EXPECT_EQ(ordered_of(h), (std::vector<C>{b, c, d}));
  h.push(e);
  EXPECT_EQ(h.columns(), (std::vector<C>{d, e, c}));
  EXPECT_EQ(h.head(), 2);
  EXPECT_EQ(ordered_of(h), (std::vector<C>{c, d, e}));
  // Another length starts the history again.
  const C x{7, 7};
  h.push(x);
  EXPECT_EQ(h.columns(), (std::vector<C>{x}));
  EXPECT_EQ(h.head(), 0);
  h.reset();
  h.push(a);
  EXPECT_EQ(ordered_of(h), (std::vector<C>{a}));
  EXPECT_EQ(h.capacity(), 3);
  // An empty column is stored; a following longer one restarts.
  SpectrumHistory empty(2);
  empty.push({});
  EXPECT_EQ(empty.count(), 1);
  empty.push(a);
  EXPECT_EQ(ordered_of(empty), (std::vector<C>{a}));
}

constexpr std::int64_t kSize = 256;
constexpr std::int64_t kHop = 64;

// The spectrum of the `size` frames of a signal's tone that end at `end`.
std::vector<float> column_ending_at(const ToneSignal& tone, std::int64_t end, std::int64_t size = kSize) {
  ToneSignal at = tone;
  at.stamp = static_cast<std::uint64_t>(end);
  return *tonvel_bridge::TonvelAnalysis::spectrum(at.window(size)->mono(), FFTWindow::Hann);
}

TEST(SpectrogramEngine, FeedingCountsWholeHopsSinceTheLastColumn) {
  SpectrogramEngine engine(600);
  ToneSignal signal;
  signal.stamp = 10000;
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 1);
  EXPECT_EQ(engine.last_stamp(), 10000);
  EXPECT_EQ(engine.key(), "256-64-1-Engine: master (live)");

  // 3.5 hops: three columns, from a window reaching back to the first one's
  // start; the half hop waits for the next call.
  signal.stamp += 3 * kHop + kHop / 2;
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 4);
  EXPECT_EQ(engine.last_stamp(), 10000 + 3 * kHop);
  EXPECT_EQ(signal.asked.back(), kSize + 2 * kHop + kHop / 2);
  for (std::int64_t i = 1; i <= 3; ++i)
    EXPECT_EQ(engine.history().ordered(i), column_ending_at(signal, 10000 + i * kHop)) << i;

  // Under a hop since the last column: nothing, and the stamp stays. The
  // half hop carried over completes a hop with the next half.
  signal.stamp += kHop / 2 - 1;
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 4);
  EXPECT_EQ(engine.last_stamp(), 10000 + 3 * kHop);
  signal.stamp += 1;
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 5);
  EXPECT_EQ(engine.last_stamp(), static_cast<std::int64_t>(signal.stamp));

  // 40 hops: forty columns, the last the spectrum of the newest frames.
  signal.stamp += 40 * kHop;
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 45);
  EXPECT_EQ(signal.asked.back(), kSize + 39 * kHop);
  EXPECT_EQ(engine.history().ordered(44), column_ending_at(signal, static_cast<std::int64_t>(signal.stamp)));

  // The same stamp again adds nothing.
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 45);

  // A stamp that went back starts again with one column.
  signal.stamp = 500;
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 1);
  EXPECT_EQ(engine.last_stamp(), 500);
}

// The defaults of the view (2048 points, a hop of 512 at 48 kHz: 93.75
// columns a second) fed at 60 redraws a second for ten seconds, with a few
// stalls: every hop is a column, each of the frames it stands for, and the
// columns span the ten seconds.
TEST(SpectrogramEngine, SixtyRedrawsASecondKeepEveryHop) {
  constexpr std::int64_t kDefaultSize = 2048;
  constexpr std::int64_t kDefaultHop = 512;
  constexpr std::int64_t kStart = 96000;
  SpectrogramEngine engine(1000);
  ToneSignal signal;
  // A sweep, so that no two columns are alike.
  signal.sweep = true;
  signal.stamp = kStart;
  engine.feed(signal, kDefaultSize, kDefaultHop, FFTWindow::Hann);
  for (int redraw = 1; redraw <= 600; ++redraw) {
    // 800 frames a redraw; every 50th the window stalls for eight redraws
    // (150 ms), and the next one finds all the frames that came meanwhile.
    if (redraw % 50 >= 25 && redraw % 50 < 33) continue;
    signal.stamp = static_cast<std::uint64_t>(kStart + redraw * 800);
    engine.feed(signal, kDefaultSize, kDefaultHop, FFTWindow::Hann);
  }
  const std::int64_t audio = 600 * 800;
  EXPECT_EQ(engine.history().count(), 1 + audio / kDefaultHop);
  const double seconds = static_cast<double>(engine.history().count()) * kDefaultHop / 48000;
  EXPECT_NEAR(seconds, 10.0, static_cast<double>(kDefaultHop) / 48000);
  for (const std::int64_t i : {std::int64_t{0}, std::int64_t{1}, std::int64_t{400}, audio / kDefaultHop})
    EXPECT_EQ(engine.history().ordered(i), column_ending_at(signal, kStart + i * kDefaultHop, kDefaultSize)) << i;
}

// Stamps of any spacing, around the hop and far beyond it: the columns are
// those of every hop, the same as one read of the whole stretch gives. So
// too when the audio thread writes on between the read that finds new
// frames and the one that fetches them: the later read's end counts, and
// no column is lost or shifted.
TEST(SpectrogramEngine, EveryHopOfTheLiveSignalBecomesAColumn) {
  const std::vector<std::int64_t> steps{1, 63, 64, 65, 100, 127, 128, 1000, 5000, 17, 200, 3, 300, 300};
  for (const std::uint64_t moves : {std::uint64_t{0}, std::uint64_t{96}}) {
    SCOPED_TRACE(moves);
    SpectrogramEngine engine(600);
    ToneSignal signal;
    signal.sweep = true;
    signal.stamp = 4000;
    engine.feed(signal, kSize, kHop, FFTWindow::Hann);
    signal.moves_per_read = moves;
    for (int round = 0; round < 3; ++round)
      for (const std::int64_t step : steps) {
        signal.stamp += static_cast<std::uint64_t>(step);
        engine.feed(signal, kSize, kHop, FFTWindow::Hann);
      }
    // Every hop up to the newest frames the last read saw.
    const std::int64_t last = *engine.last_stamp();
    EXPECT_GT(last, static_cast<std::int64_t>(signal.stamp - moves * SpectrogramEngine::kReadsPerFeed) - kHop);
    ASSERT_EQ(engine.history().count(), 1 + (last - 4000) / kHop);
    for (std::int64_t i = 0; i < engine.history().count(); ++i)
      ASSERT_EQ(engine.history().ordered(i), column_ending_at(signal, 4000 + i * kHop)) << i;
  }
}

// A gap no read of the tap reaches back over (a long stall, a hold let go,
// the cursor moved far ahead) starts the history again from the newest
// frames; so does a source that moved back. An offline source's windows
// end at its cursor, and its hops count the same way.
TEST(SpectrogramEngine, AGapBeyondReachStartsTheHistoryAgain) {
  SpectrogramEngine engine(2000);
  ToneSignal signal;
  signal.sweep = true;
  signal.stamp = 4000;
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  // Within reach: every hop, from one window of nearly all of a tap read.
  const std::int64_t within = (kTapReadFrames - kSize) / kHop * kHop;
  signal.stamp += static_cast<std::uint64_t>(within + kHop);
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 2 + within / kHop);
  EXPECT_EQ(signal.asked.back(), kSize + within);
  // Beyond it: the newest frames alone.
  signal.stamp += static_cast<std::uint64_t>(kTapReadFrames);
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 1);
  EXPECT_EQ(engine.last_stamp(), static_cast<std::int64_t>(signal.stamp));
  EXPECT_EQ(engine.history().ordered(0), column_ending_at(signal, static_cast<std::int64_t>(signal.stamp)));

  // An offline source: the stamp is the window's first frame, and windows
  // of every size end at the cursor.
  const MemoryAudio file({wavelab_fixtures::sine(48000, 0.02)}, 48000, "/music/a.wav");
  OfflineSignal offline(file);
  SpectrogramEngine follower(600);
  offline.cursor_sec = 0.5;
  follower.feed(offline, kSize, kHop, FFTWindow::Hann);
  // 375 frames on (a 128th of a second): five hops and 55 frames.
  offline.cursor_sec = 0.5 + 1.0 / 128;
  follower.feed(offline, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(follower.history().count(), 6);
  EXPECT_EQ(follower.last_stamp(), 24000 + 5 * kHop);
  offline.cursor_sec = 0.25;
  follower.feed(offline, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(follower.history().count(), 1);
  EXPECT_EQ(follower.last_stamp(), 12000);
}

TEST(SpectrogramEngine, AChangedKeyEmptiesEvenAHeldHistory) {
  SpectrogramEngine engine(600);
  ToneSignal signal;
  signal.stamp = 5000;
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  signal.held = true;
  signal.stamp += 10 * kHop;
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 1);
  engine.feed(signal, 512, kHop, FFTWindow::Hann);
  EXPECT_TRUE(engine.history().empty());
  EXPECT_EQ(engine.size(), 512);
  EXPECT_FALSE(engine.last_stamp());

  // A new source title starts afresh too; a hop below 1 counts as 1.
  signal.held = false;
  engine.feed(signal, kSize, 0, FFTWindow::Hann);
  EXPECT_EQ(engine.hop(), 1);
  signal.title_text = "Rendered master";
  signal.stamp += 1;
  engine.feed(signal, kSize, 1, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 1);
  // No window: nothing.
  signal.silent_source = true;
  signal.stamp += 1000;
  engine.feed(signal, kSize, 1, FFTWindow::Hann);
  EXPECT_EQ(engine.history().count(), 1);
}

TEST(SpectrogramEngine, WholeSignalsSpreadTheirColumnsOverTheCapacity) {
  SpectrogramEngine engine(600);
  const MemoryAudio minute({wavelab_fixtures::sine(48000, 0.02)}, 48000, "/music/a.wav");
  engine.analyse(minute, 2048, 512, FFTWindow::Blackman);
  EXPECT_EQ(engine.hop(), 512);
  EXPECT_EQ(engine.history().count(), 90);
  EXPECT_EQ(engine.key(), "file-/music/a.wav-2048-2");

  // 10084 frames past the size at hop 16: 631 columns, the newest 600 kept.
  std::vector<float> rising(kSize + 10084);
  for (std::size_t i = 0; i < rising.size(); ++i)
    rising[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.3) * static_cast<double>(i) / 10340.0);
  const MemoryAudio long_one({rising, std::vector<float>(rising.size(), 0.0f)}, 48000);
  engine.analyse(long_one, kSize, 16, FFTWindow::Hann);
  EXPECT_EQ(engine.hop(), 16);
  EXPECT_EQ(engine.history().count(), 600);
  // The oldest kept column starts at frame 31 × 16, the mean of both sides.
  std::vector<float> expected(rising.begin() + 496, rising.begin() + 496 + kSize);
  for (float& v : expected) v = (v + 0.0f) * 0.5f;
  EXPECT_EQ(engine.history().ordered(0), *tonvel_bridge::TonvelAnalysis::spectrum(expected, FFTWindow::Hann));

  // A longer signal widens the hop to keep near the capacity.
  const MemoryAudio hour({std::vector<float>(600 * 4096, 0.0f)}, 48000);
  engine.analyse(hour, 1024, 16, FFTWindow::Hann);
  EXPECT_EQ(engine.hop(), (600 * 4096 - 1024) / 599);
  EXPECT_EQ(engine.history().count(), 600);

  // Shorter than the size: nothing, with the hop set all the same.
  const MemoryAudio tiny({std::vector<float>(100, 0.1f)}, 44100);
  engine.analyse(tiny, kSize, 32, FFTWindow::Hann);
  EXPECT_TRUE(engine.history().empty());
  EXPECT_EQ(engine.hop(), 32);
  EXPECT_EQ(engine.sample_rate(), 44100);
}

TEST(SpectrogramEngine, LooksUpTheNearestBinOfAStoredColumn) {
  SpectrogramEngine engine(600);
  const MemoryAudio audio({wavelab_fixtures::sine(kSize + kHop, 0.25)}, 48000);
  engine.analyse(audio, kSize, kHop, FFTWindow::Hann);
  ASSERT_EQ(engine.history().count(), 2);
  // Bins of 187.5 Hz: 12000 Hz is bin 64, where the tone is.
  const std::optional<float> peak = engine.value(1, 12000 + 90);
  ASSERT_TRUE(peak);
  EXPECT_EQ(*peak, engine.history().ordered(1)[64]);
  EXPECT_FALSE(engine.value(-1, 1000));
  EXPECT_FALSE(engine.value(2, 1000));
  EXPECT_FALSE(engine.value(0, 24100));
  EXPECT_FALSE(engine.value(0, -200));
}

TEST(SpectrogramEngine, CsvHeadIsByteForByteWhateverTheLocale) {
  SpectrogramEngine engine(600);
  EXPECT_EQ(engine.csv(), "");
  const MemoryAudio audio({wavelab_fixtures::sine(kSize + kHop, 0.1)}, 48000);
  engine.analyse(audio, kSize, kHop, FFTWindow::Hann);
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  const std::string csv = engine.csv();
  std::setlocale(LC_ALL, saved.c_str());
  if (!german) GTEST_LOG_(INFO) << "no German locale: checked in the C locale";
  std::string header = "time_s";
  for (int k = 0; k <= 128; ++k) header += "," + tonvel_base::fixed_number_text(k * 187.5, 3);
  ASSERT_EQ(csv.substr(0, header.size() + 1), header + "\n");
  EXPECT_EQ(csv.substr(header.size() + 1, 9), "0.000000,");
  const std::size_t second = csv.find('\n', header.size() + 1) + 1;
  EXPECT_EQ(csv.substr(second, 9), "0.001333,");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  EXPECT_NE(header.find(",187.500,375.000,"), std::string::npos);
  EXPECT_EQ(header.substr(header.size() - 10), ",24000.000");
}

// A history whose columns hold given levels in every bin.
SpectrumHistory flat_history(const std::vector<float>& levels, std::size_t bins) {
  SpectrumHistory h(600);
  for (const float v : levels) h.push(std::vector<float>(bins, v));
  return h;
}

TEST(SpectrogramImage, RightAlignedColumnsThroughTheMap) {
  const ColorTable table = color_map_table(ColorMap::viridis);
  const SpectrumHistory h = flat_history({-100, -50, 0, 6, -300}, 129);
  const std::optional<SpectrogramImage> img =
      spectrogram_image(h, 256, 48000, 8, 4, 0, 24000, false, -100, ColorMap::viridis);
  ASSERT_TRUE(img);
  const std::vector<std::uint8_t>& px = *img->pixels;
  const auto pixel = [&](int x, int y) {
    const std::size_t i = 4 * (static_cast<std::size_t>(y) * 8 + static_cast<std::size_t>(x));
    return std::array<int, 4>{px[i], px[i + 1], px[i + 2], px[i + 3]};
  };
  // Five columns in eight pixels: three opaque black on the left.
  EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(2, 3), (std::array<int, 4>{0, 0, 0, 255}));
  // -100 dB entry 0, -50 entry 127, 0 and above entry 255, below the floor 0.
  EXPECT_EQ(pixel(3, 0), entry(table, 0));
  EXPECT_EQ(pixel(4, 2), entry(table, 127));
  EXPECT_EQ(pixel(5, 1), entry(table, 255));
  EXPECT_EQ(pixel(6, 3), entry(table, 255));
  EXPECT_EQ(pixel(7, 0), entry(table, 0));

  EXPECT_FALSE(spectrogram_image(SpectrumHistory(3), 256, 48000, 8, 4, 0, 24000, false, -100, ColorMap::viridis));
  EXPECT_FALSE(spectrogram_image(h, 256, 48000, 0, 4, 0, 24000, false, -100, ColorMap::viridis));
  EXPECT_FALSE(spectrogram_image(h, 0, 48000, 8, 4, 0, 24000, false, -100, ColorMap::viridis));
}

TEST(SpectrogramImage, ARowTakesTheLoudestBinOfItsBand) {
  SpectrumHistory h(600);
  std::vector<float> column(129, -100.0f);
  // One loud bin among the 32 that the top row of four covers.
  column[110] = 0;
  h.push(column);
  const auto img = spectrogram_image(h, 256, 48000, 1, 4, 0, 24000, false, -100, ColorMap::gray);
  ASSERT_TRUE(img);
  EXPECT_EQ((*img->pixels)[0], 255);
  EXPECT_EQ((*img->pixels)[4], 5);
  // A floor at or above 0 dB counts as -1 dB rather than dividing by zero.
  const auto folded = spectrogram_image(h, 256, 48000, 1, 4, 0, 24000, false, 0, ColorMap::gray);
  ASSERT_TRUE(folded);
  EXPECT_EQ((*folded->pixels)[0], 255);
  EXPECT_EQ((*folded->pixels)[4], 5);
}

// An engine fed live, one hop at a time, until it holds `columns` columns.
SpectrogramEngine live_engine(int columns) {
  SpectrogramEngine engine(600);
  ToneSignal signal;
  signal.stamp = 1'000'000;
  for (int i = 0; i < columns; ++i) {
    engine.feed(signal, kSize, kHop, FFTWindow::Hann);
    signal.stamp += kHop;
  }
  return engine;
}

TEST(SpectrogramImage, HundredColumnsInThreeHundredPixels) {
  const SpectrogramEngine engine = live_engine(100);
  ASSERT_EQ(engine.history().count(), 100);
  const auto img = engine.image(300, 50, 30, 24000, true, -100, ColorMap::magma);
  ASSERT_TRUE(img);
  const std::vector<std::uint8_t>& px = *img->pixels;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 300; ++x) {
      // The newest 100 columns on the right; opaque black left of them.
      const std::size_t at = 4 * (static_cast<std::size_t>(y) * 300 + static_cast<std::size_t>(x));
      ASSERT_EQ(px[at + 3], 255) << x << "," << y;
      if (x < 200) {
        ASSERT_EQ(px[at] | px[at + 1] | px[at + 2], 0) << x << "," << y;
      }
    }
  }
}

TEST(SpectrogramImage, TheEnginesKeptRowsPaintWhatAFreshPaintingDoes) {
  // A small ring that wraps while the picture is redrawn, at changing
  // heights, axes and floors: every image must equal one painted afresh.
  SpectrogramEngine engine(24);
  ToneSignal signal;
  signal.stamp = 50'000;
  struct Geometry {
    std::int64_t width, height;
    double lo;
    bool log;
    double floor;
  };
  const std::vector<Geometry> looks{{30, 20, 30, true, -100}, {30, 20, 30, true, -100}, {16, 33, 0, false, -60},
                                    {40, 20, 30, true, -100}, {30, 20, 30, true, 0}};
  for (int tick = 0; tick < 40; ++tick) {
    // Tones that change, so that columns differ.
    signal.hz = 500 + 700 * tick;
    engine.feed(signal, kSize, kHop, FFTWindow::Hann);
    signal.stamp += kHop * (1 + tick % 3);
    const Geometry& g = looks[static_cast<std::size_t>(tick) % looks.size()];
    const auto kept = engine.image(g.width, g.height, g.lo, 24000, g.log, g.floor, ColorMap::magma);
    const auto fresh = spectrogram_image(engine.history(), engine.size(), engine.sample_rate(), g.width, g.height,
                                         g.lo, 24000, g.log, g.floor, ColorMap::magma);
    ASSERT_TRUE(kept && fresh);
    ASSERT_EQ(*kept->pixels, *fresh->pixels) << tick;
  }
  // After a reset the history refills; nothing kept from before shows.
  engine.reset();
  signal.stamp += 10 * kHop;
  engine.feed(signal, kSize, kHop, FFTWindow::Hann);
  const auto again = engine.image(30, 20, 30, 24000, true, -100, ColorMap::magma);
  EXPECT_EQ(*again->pixels, *spectrogram_image(engine.history(), kSize, engine.sample_rate(), 30, 20, 30, 24000, true,
                                               -100, ColorMap::magma)
                                  ->pixels);
}

TEST(SpectrogramAxes, TicksOfTimeAndLevel) {
  const auto labels = [](const std::vector<AxisTick>& ticks) {
    std::vector<std::string> out;
    for (const AxisTick& t : ticks) out.push_back(t.label);
    return out;
  };
  using S = std::vector<std::string>;
  EXPECT_EQ(labels(spectrogram_time_ticks(8.533)), (S{"0", "−2", "−4", "−6", "−8"}));
  // 6 × 0.05 lies above 0.3: the last tick is lost.
  EXPECT_EQ(labels(spectrogram_time_ticks(0.3)), (S{"0", "−0.05", "−0.10", "−0.15", "−0.20", "−0.25"}));
  EXPECT_TRUE(spectrogram_time_ticks(0).empty());
  EXPECT_TRUE(spectrogram_time_ticks(std::numeric_limits<double>::infinity()).empty());
  // Above a minute the eighth itself is the step.
  EXPECT_EQ(spectrogram_time_ticks(800).size(), 9u);
  EXPECT_EQ(labels(spectrogram_db_ticks(-100)), (S{"0", "-20", "-40", "-60", "-80", "-100"}));
  EXPECT_EQ(labels(spectrogram_db_ticks(-60)), (S{"0", "-20", "-40", "-60"}));
  EXPECT_TRUE(spectrogram_db_ticks(1).empty());
}

std::vector<std::string> texts_of(const td::DisplayList& list) {
  std::vector<std::string> out;
  for (const auto& t : ops_of<td::AnchoredTextOp>(list)) out.push_back(t.text);
  return out;
}

TEST(SpectrogramAxes, FrequencyLabelsOnScreenAndForExport) {
  const PlotArea plot{{46, 6, 800, 600}};
  SpectrogramAxes axes;
  axes.lo = 30;
  axes.hi = 24000;
  td::DisplayList screen;
  spectrogram_axes(screen, plot, axes, td::Appearance::light);
  std::vector<std::string> texts = texts_of(screen);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 9),
            (std::vector<std::string>{"50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"}));
  // The bar: 64 cells from full scale down to the floor.
  const auto cells = ops_of<td::FillOp>(screen);
  ASSERT_EQ(cells.size(), 64u);
  EXPECT_EQ(cells[0].shape.rect, (td::RectF{858, 6, 12, 600.0 / 64 + 0.5}));
  EXPECT_EQ(texts.back(), "dBFS");

  axes.for_export = true;
  axes.log = false;
  axes.lo = 0;
  td::DisplayList exported;
  spectrogram_axes(exported, plot, axes, td::Appearance::dark);
  texts = texts_of(exported);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
            (std::vector<std::string>{"0 Hz", "5k Hz", "10k Hz", "15k Hz", "20k Hz"}));
  for (const auto& t : ops_of<td::AnchoredTextOp>(exported)) {
    EXPECT_EQ(t.color, (td::Rgba{0, 0, 0, 1.0}));
    EXPECT_EQ(t.font.size, 11);
  }
}

TEST(SpectrogramPicture, HoverReadsTheColumnUnderThePointer) {
  const SpectrogramEngine engine = live_engine(10);
  SpectrogramSettings settings;
  settings.size = kSize;
  settings.log_axis = false;
  // A plot of 100 × 100 at (46, 6): ten columns at its right end.
  SpectrogramPlot plot{&engine, settings, td::PointF{46 + 95.5, 6 + 50}};
  const std::optional<std::string> text = spectrogram_hover_text(plot, 210, 126, false);
  ASSERT_TRUE(text);
  // Column 5 of 10, four hops before the newest: 4 × 64 / 48000 s.
  EXPECT_EQ(text->substr(0, text->find(" · ")), "\u22120.01 s");
  EXPECT_NE(text->find(" · 12.00 kHz · F#9 +23¢ · "), std::string::npos) << *text;
  EXPECT_NE(text->find(" dBFS"), std::string::npos);
  EXPECT_EQ(spectrogram_hover_text(plot, 210, 126, true)->substr(0, 15), "t = 0.007 s · ");
  plot.hover = td::PointF{46 + 10, 6 + 50};
  const std::string black = *spectrogram_hover_text(plot, 210, 126, false);
  EXPECT_EQ(black.substr(black.size() - 7), "no data");
  plot.hover = td::PointF{20, 20};
  EXPECT_FALSE(spectrogram_hover_text(plot, 210, 126, false));
  EXPECT_EQ(spectrogram_hover_origin({900, 10}, 1000), (td::PointF{670, 4}));

  // The crosshair shows only over the plot.
  plot.hover = td::PointF{100, 50};
  const auto strokes = ops_of<td::PathStrokeOp>(spectrogram_display(plot, 210, 126, td::Appearance::dark));
  EXPECT_EQ(strokes.back().style.width, 0.5);
}

TEST(SpectrogramPicture, StatusCaptionAndExportCanvas) {
  SpectrogramEngine engine(kSpectrogramCapacity);
  SpectrogramSettings settings;
  EXPECT_EQ(spectrogram_hop(settings), 512);
  settings.size = 256;
  settings.overlap = 8;
  EXPECT_EQ(spectrogram_hop(settings), 32);
  settings.overlap = 0;
  EXPECT_EQ(spectrogram_hop(settings), 256);
  settings = {};
  settings.size = 256;
  settings.overlap = 32;
  EXPECT_EQ(spectrogram_hop(settings), 16);
  settings = {};

  EXPECT_FALSE(spectrogram_export_display(engine, settings, "Rendered master"));
  const MemoryAudio audio({wavelab_fixtures::sine(48000 * 3, 0.01)}, 48000);
  engine.analyse(audio, 2048, spectrogram_hop(settings), FFTWindow::Hann);
  EXPECT_EQ(spectrogram_status_line(engine, settings, "Rendered master"),
            "STFT 2048 points · hop 512 samples (10.7 ms) · Hann · 48000 Hz · bin 23.4 Hz · history 278/600 columns · "
            "Rendered master");
  EXPECT_EQ(spectrogram_accessible_value(engine, settings), "278 columns of 10.7 milliseconds, 2048-point FFT");
  const std::string caption = spectrogram_caption(engine, settings, "Rendered master");
  EXPECT_EQ(caption,
            "ZUPH Tonvel — Rendered master — STFT 2048 points, hop 512 samples, Hann window, 48000 Hz — dBFS "
            "(sine-calibrated)");

  settings.map_raw = "Grey";
  const std::optional<td::DisplayList> canvas = spectrogram_export_display(engine, settings, "Rendered master");
  ASSERT_TRUE(canvas);
  const auto fills = ops_of<td::FillOp>(*canvas);
  EXPECT_EQ(fills[0].shape.rect, (td::RectF{0, 0, 1400, 760}));
  EXPECT_EQ(fills[0].color, (td::Rgba{255, 255, 255, 1.0}));
  // The plot is black under the image, so that the columns not yet filled
  // read as black even where an image is not drawn yet.
  EXPECT_EQ(fills[1].shape.rect, kExportPlot);
  EXPECT_EQ(fills[1].color, (td::Rgba{0, 0, 0, 1.0}));
  // A map name of none paints with viridis: its top colour heads the bar.
  const MapColor top = color_map_rgb(ColorMap::viridis, 1);
  EXPECT_EQ(fills[2].color.r, static_cast<std::uint8_t>(std::lround(top.r * 255)));
  const auto images = ops_of<td::ImageOp>(*canvas);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].box, kExportPlot);
  EXPECT_EQ(images[0].width, 1250);
  const std::vector<std::string> texts = texts_of(*canvas);
  EXPECT_EQ(texts[texts.size() - 2], caption);
  EXPECT_EQ(texts.back(), "time (s)");
  EXPECT_EQ(spectrogram_csv_saved("spectrogram.csv", 600), "Saved spectrogram.csv (600 rows of dBFS)");
  EXPECT_EQ(spectrogram_csv_saved("spectrogram.csv", 0), "Saved spectrogram.csv (0 rows of dBFS)");
  EXPECT_EQ(spectrogram_png_saved("s.png"), "Saved s.png");
}

}  // namespace
}  // namespace tonvel_ui::core::spectrogram_tests
