// The mixer's strips and texts from a timeline: which strips exist and what
// each kind shows, the effect rows and their tooltips, the peak hold and
// the loudness panel's rows.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tonvel_ui/core/studio/loudness_texts.hpp"
#include "tonvel_ui/core/studio/mixer_strips.hpp"

namespace {

using namespace tonvel_ui::core;
namespace td = tonvel_design::core;
using tonvel_bridge::StripID;
using tonvel_bridge::StripKind;
using tonvel_bridge::TimelineEffect;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The huge track's id is 2^32 and the negative bus's id is -1, both outside 32 bits. So only bass,
// loop, drums and master get strips. Bass has an instrument, while loop has only a kind.
tonvel_bridge::Timeline mixer_timeline() {
  tonvel_bridge::Timeline t;
  tonvel_bridge::TimelineTrack bass;
  bass.id = 2;
  bass.name = "bass";
  bass.kind = "instrument";
  bass.instrument = "sub";
  bass.gain_db = -3.5;
  bass.pan = -0.25;
  bass.mute = true;
  bass.output = "drums";
  tonvel_bridge::TimelineTrack loop;
  loop.id = 7;
  loop.name = "loop";
  loop.kind = "audio";
  loop.solo = true;
  tonvel_bridge::TimelineTrack huge;
  huge.id = std::int64_t{1} << 32;
  huge.name = "huge";
  t.tracks = {bass, loop, huge};
  tonvel_bridge::TimelineBus drums;
  drums.id = 0;
  drums.name = "drums";
  drums.gain_db = 1;
  drums.pan = 0.5;
  drums.mute = true;
  drums.output = "master";
  tonvel_bridge::TimelineBus negative;
  negative.id = -1;
  negative.name = "negative";
  t.buses = {drums, negative};
  t.master.gain_db = -1.5;
  t.master.peak_limit_db = -1;
  return t;
}

TEST(MixerStrips, TracksThenBusesThenMasterEachWithItsControls) {
  // The colour callback returns id + 1, so bass (id 2) must use track colour 3.
  const auto strips = mixer_strips(mixer_timeline(), [](const tonvel_bridge::TimelineTrack& t) { return t.id + 1; });
  // The track and the bus whose ids leave 32 bits get no strip.
  ASSERT_EQ(strips.size(), 4u);

  const StripValues& bass = strips[0];
  EXPECT_EQ(bass.strip, (StripID{StripKind::track, 2}));
  EXPECT_EQ(bass.name, "bass");
  EXPECT_EQ(bass.subtitle, "sub");
  EXPECT_EQ(bass.color.light, td::track_color(3).light);
  EXPECT_EQ(bass.gain_db, -3.5);
  EXPECT_EQ(bass.pan, -0.25);
  EXPECT_EQ(bass.mute, true);
  EXPECT_EQ(bass.solo, false);
  EXPECT_EQ(bass.output, "drums");

  // Without an instrument the track's kind is its subtitle.
  EXPECT_EQ(strips[1].subtitle, "audio");
  EXPECT_EQ(strips[1].solo, true);

  const StripValues& bus = strips[2];
  EXPECT_EQ(bus.strip, (StripID{StripKind::bus, 0}));
  EXPECT_EQ(bus.subtitle, "Bus");
  EXPECT_EQ(bus.color.dark, td::dynamic_color(td::ColorToken::textSecondary).dark);
  EXPECT_EQ(bus.pan, 0.5);
  EXPECT_EQ(bus.mute, true);
  // Buses carry no solo, so it stays empty.
  EXPECT_FALSE(bus.solo.has_value());

  const StripValues& master = strips[3];
  EXPECT_EQ(master.strip, StripID::master());
  EXPECT_EQ(master.name, "Master");
  EXPECT_EQ(master.subtitle, "Limiter -1.0 dB");
  EXPECT_EQ(master.color.light, td::dynamic_color(td::ColorToken::accent).light);
  EXPECT_EQ(master.gain_db, -1.5);
  // The master has no pan, mute or solo, and its empty output shows as a single space.
  EXPECT_FALSE(master.pan || master.mute || master.solo);
  EXPECT_EQ(output_text(master.output), " ");
}

// With no tracks or buses only the master remains, and an unset peak limit reads as No limiter.
TEST(MixerStrips, AnEmptyTimelineHasTheMasterOnly) {
  const auto strips = mixer_strips(tonvel_bridge::Timeline{}, [](const auto&) { return std::int64_t{0}; });
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].subtitle, "No limiter");
}

// Only ids from 0 to 4294967295 inclusive give a strip, and the value is kept unchanged.
TEST(MixerStrips, StripIdsCoverExactlyTheUnsigned32BitRange) {
  const struct {
    std::int64_t id;
    bool has_strip;
  } cases[] = {{0, true}, {4294967295, true}, {4294967296, false}, {-1, false},
               {std::numeric_limits<std::int64_t>::min(), false}};
  for (const auto& c : cases) {
    const auto id = strip_id(StripKind::bus, c.id);
    EXPECT_EQ(id.has_value(), c.has_strip) << c.id;
    if (id) {
      EXPECT_EQ(id->id, static_cast<std::uint32_t>(c.id));
    }
  }
}

// The limit shows one decimal and an explicit sign, so -0.04 rounds to -0.0 and 0.26 to +0.3. Both
// -120 dB and NaN read as minus infinity.
TEST(MixerStrips, MasterSubtitles) {
  const struct {
    std::optional<double> limit;
    const char* text;
  } cases[] = {{std::nullopt, "No limiter"},
               {-1, "Limiter -1.0 dB"},
               {-0.04, "Limiter -0.0 dB"},
               {0.26, "Limiter +0.3 dB"},
               {-120, "Limiter -∞ dB"},
               {kNaN, "Limiter -∞ dB"}};
  for (const auto& c : cases) EXPECT_EQ(master_subtitle(c.limit), c.text);
}

// An empty output still yields one space, never an empty string.
TEST(MixerStrips, OutputLines) {
  EXPECT_EQ(output_text("drums"), "→ drums");
  EXPECT_EQ(output_text(""), " ");
}

TimelineEffect effect(std::string kind, std::optional<std::string> preset, double mix,
                      std::map<std::string, double> params = {}) {
  TimelineEffect e;
  e.kind = std::move(kind);
  e.preset = std::move(preset);
  e.mix = mix;
  e.params = std::move(params);
  return e;
}

TEST(MixerEffects, RowTextNamesThePreset) {
  EXPECT_EQ(effect_row_text(effect("reverb", std::nullopt, 1)), "reverb");
  EXPECT_EQ(effect_row_text(effect("reverb", "hall", 1)), "reverb hall");
}

// Parameters come one per line, sorted by name, in short general notation (1e6 as 1e+06). The mix
// line always comes last, so an effect without parameters starts with a newline. 0.999 × 100
// truncates to 99, and NaN or infinity give a dash.
TEST(MixerEffects, HelpListsParametersByNameThenTheTruncatedMix) {
  const struct {
    TimelineEffect effect;
    const char* help;
  } cases[] = {
      {effect("delay", std::nullopt, 0.5), "\nmix 50 %"},
      // Truncated toward zero as the product stands: 0.29 × 100 is just
      // under 29.
      {effect("delay", std::nullopt, 0.29), "\nmix 28 %"},
      {effect("delay", std::nullopt, 0.42), "\nmix 42 %"},
      {effect("delay", std::nullopt, 0.999), "\nmix 99 %"},
      {effect("delay", std::nullopt, 1.25), "\nmix 125 %"},
      {effect("delay", std::nullopt, kNaN), "\nmix – %"},
      {effect("delay", std::nullopt, kInf), "\nmix – %"},
      {effect("eq", std::nullopt, 1, {{"q", 0.707}, {"freq", 12000}, {"gain", -3}, {"tiny", 0.00001}, {"big", 1e6}}),
       "big = 1e+06\nfreq = 12000\ngain = -3\nq = 0.707\ntiny = 1e-05\nmix 100 %"},
  };
  for (const auto& c : cases) EXPECT_EQ(effect_help(c.effect), c.help) << c.effect.mix;
}

// Two effect rows show, so n effects leave n - 2 hidden: 3 gives +1 and 12 gives +10.
TEST(MixerEffects, CountLineFollowsTheFirstTwoRows) {
  EXPECT_EQ(hidden_effects_text(0), std::nullopt);
  EXPECT_EQ(hidden_effects_text(2), std::nullopt);
  EXPECT_EQ(hidden_effects_text(3), "+1 more");
  EXPECT_EQ(hidden_effects_text(12), "+10 more");
}

// The louder hold converts by 20·log10, so 2.0 gives +6.0 and 0.25 against 0.5 gives -6.0. Danger
// starts at 1.0, so 0.99999 prints -0.0 yet stays tertiary. A NaN channel gives way to the other
// one.
TEST(MixerPeakHold, LouderChannelInDecibelsDangerAtFullScale) {
  const auto level = [](double left, double right) {
    td::MeterLevel m;
    m.holdLeft = left;
    m.holdRight = right;
    return m;
  };
  const struct {
    td::MeterLevel level;
    const char* text;
    td::ColorToken color;
  } cases[] = {
      {level(1.0, 0.5), "+0.0 dB", td::ColorToken::danger},
      {level(0.5, 2.0), "+6.0 dB", td::ColorToken::danger},
      {level(0.5, 0.25), "-6.0 dB", td::ColorToken::textTertiary},
      {level(0.99999, 0), "-0.0 dB", td::ColorToken::textTertiary},
      {level(0, 0), "-∞ dB", td::ColorToken::textTertiary},
      // -90 dB is the floor.
      {level(std::pow(10.0, -90.0 / 20), 0), "-∞ dB", td::ColorToken::textTertiary},
      {level(kNaN, 0.1), "-20.0 dB", td::ColorToken::textTertiary},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(peak_hold(&c.level), (PeakHold{c.text, c.color})) << c.text;
  }
  // No meter entry: silence.
  EXPECT_EQ(peak_hold(nullptr), (PeakHold{"-∞ dB", td::ColorToken::textTertiary}));
}

// Missing loudness values show a dash with their unit, timings and counts show zero, and no
// scrubbed-samples row appears.
TEST(LoudnessPanel, EmptyStatisticsReadAsDashes) {
  const tonvel_bridge::EngineStatistics none;
  const std::vector<LoudnessRow> loudness{{"Momentary (400 ms)", "– LUFS"},
                                          {"Short-term (3 s)", "– LUFS"},
                                          {"Integrated", "– LUFS"},
                                          {"True peak", "– dBTP"}};
  EXPECT_EQ(loudness_rows(none), loudness);
  const std::vector<LoudnessRow> engine{
      {"Callback p50 / p99 / max", "0 µs / 0 µs / 0 µs"}, {"Voices now / peak", "0 / 0"}, {"Overruns", "0"}};
  EXPECT_EQ(engine_rows(none), engine);
}

// Loudness rounds to one decimal, and NaN shows a dash. Timings round to whole microseconds, so
// 999.6 becomes 1000 µs, while 1520 shows as 1.5 ms. The uint64 maximum prints in full, and a
// nonzero scrubbed count adds a fourth row.
TEST(LoudnessPanel, MeasuredStatistics) {
  tonvel_bridge::EngineStatistics s;
  s.lufs_momentary = -14.26;
  s.lufs_short_term = -16;
  s.lufs_integrated = kNaN;
  s.true_peak_db = -0.31;
  s.p50_micros = 250.4;
  s.p99_micros = 999.6;
  s.max_micros = 1520;
  s.active_voices = 3;
  s.peak_voices = 24;
  s.overruns = 18446744073709551615u;
  s.scrubbed_samples = 48000;
  const std::vector<LoudnessRow> loudness{{"Momentary (400 ms)", "-14.3 LUFS"},
                                          {"Short-term (3 s)", "-16.0 LUFS"},
                                          {"Integrated", "– LUFS"},
                                          {"True peak", "-0.3 dBTP"}};
  EXPECT_EQ(loudness_rows(s), loudness);
  const std::vector<LoudnessRow> engine{{"Callback p50 / p99 / max", "250 µs / 1000 µs / 1.5 ms"},
                                        {"Voices now / peak", "3 / 24"},
                                        {"Overruns", "18446744073709551615"},
                                        {"Scrubbed samples", "48000"}};
  EXPECT_EQ(engine_rows(s), engine);
}

}  // namespace
