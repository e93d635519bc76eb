// The signal source's pure parts: windows, where they are cut, the stored
// source text and its reading back, the captions and the empty reasons.

#include <gtest/gtest.h>

#include <set>

#include "tonvel_ui/core/wavelab/lab_empty.hpp"
#include "tonvel_ui/core/wavelab/lab_source.hpp"
#include "tonvel_ui/core/wavelab/lab_windows.hpp"
#include "tonvel_ui/core/wavelab/wave_lab_tool.hpp"
#include "wavelab_fixtures.hpp"

namespace tonvel_ui::core::lab_signal_tests {
namespace {

using wavelab_fixtures::counting;
using wavelab_fixtures::MemoryAudio;

// mono() averages the two sides in single precision, so the expected values repeat the same float
// arithmetic; the opposite samples 1 and -1 cancel to exactly 0.
TEST(LabWindow, MonoIsTheSinglePrecisionMeanAndSilenceHasAThreshold) {
  LabWindow w{{0.1f, 1.0f, -0.3f}, {0.2f, -1.0f, 0.7f}, 48000, false, 0};
  EXPECT_EQ(w.mono(), (std::vector<float>{(0.1f + 0.2f) * 0.5f, 0.0f, (-0.3f + 0.7f) * 0.5f}));

  // Samples of magnitude 1e-7 on both sides count as silent, but raising one of them to 2e-7 does
  // not, so the silence threshold lies between the two.
  LabWindow quiet{{1e-7f, -1e-7f}, {-1e-7f, 1e-7f}, 48000, false, 0};
  EXPECT_TRUE(quiet.is_silent());
  quiet.right[1] = 2e-7f;
  EXPECT_FALSE(quiet.is_silent());
}

// The fixture's samples equal their frame index here, as the front and back checks rely on, so a
// window's first and last samples give its start frame directly.
TEST(LabWindows, OfflineWindowsEndAtTheCursorWithinTheSignal) {
  const MemoryAudio audio({counting(48000)}, 48000);
  struct Case {
    double cursor;
    std::int64_t start;
  };
  // A window of 1024 ends at the cursor. 0.5 s at 48000 Hz is frame 24000, so it starts at 24000 −
  // 1024 = 22976. 10 s lies past the 48000 frames and is pulled back to 48000 − 1024 = 46976.
  // Negative, NaN and infinite cursors start at frame 0.
  for (const Case c : {Case{0, 0}, Case{0.5, 22976}, Case{10, 46976}, Case{-3, 0}, Case{std::nan(""), 0},
                       Case{std::numeric_limits<double>::infinity(), 0}}) {
    SCOPED_TRACE(c.cursor);
    const std::optional<LabWindow> w = offline_window(audio, c.cursor, 1024);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->stamp, static_cast<std::uint64_t>(c.start));
    EXPECT_FALSE(w->is_live);
    EXPECT_EQ(w->left.front(), static_cast<float>(c.start));
    EXPECT_EQ(w->left.back(), static_cast<float>(c.start + 1023));
    // A mono signal shows on both sides.
    EXPECT_EQ(w->right, w->left);
  }
}

TEST(LabWindows, SpansNeverStartBeforeTheFirstFrameNorEndPastTheLast) {
  // offline_span yields a start and a frame count. A cursor of 0.01 s is 480 frames, and 480 −
  // 1024 is below zero, so the start is held at 0.
  EXPECT_EQ(offline_span(0, 48000, 48000, 1024), (OfflineSpan{0, 1024}));
  EXPECT_EQ(offline_span(0.01, 48000, 48000, 1024), (OfflineSpan{0, 1024}));
  EXPECT_EQ(offline_span(0.5, 48000, 48000, 1024), (OfflineSpan{22976, 1024}));
  EXPECT_EQ(offline_span(99, 48000, 48000, 1024), (OfflineSpan{46976, 1024}));
  // A 100-frame signal with a 256-frame window reads all 100 frames from 0, whatever the cursor,
  // so the count never passes the signal's length.
  EXPECT_EQ(offline_span(3, 48000, 100, 256), (OfflineSpan{0, 100}));
  EXPECT_EQ(offline_span(1e300, 48000, 100, 256), (OfflineSpan{0, 100}));
}

// The second channel counts down, which tells the right side apart from the left; the 156 frames
// past the signal's end are filled with zeros.
TEST(LabWindows, AShortSignalIsPaddedAtTheEnd) {
  const MemoryAudio audio({counting(100), counting(100, -1)}, 44100);
  const std::optional<LabWindow> w = offline_window(audio, 5, 256);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->stamp, 0u);
  EXPECT_EQ(w->sample_rate, 44100);
  ASSERT_EQ(w->left.size(), 256u);
  ASSERT_EQ(w->right.size(), 256u);
  EXPECT_EQ(w->left[99], 99.0f);
  EXPECT_EQ(w->right[99], -99.0f);
  for (std::size_t i = 100; i < 256; ++i) {
    EXPECT_EQ(w->left[i], 0.0f);
    EXPECT_EQ(w->right[i], 0.0f);
  }
}

TEST(LabWindows, RequestsOutsideTheBoundGetNoWindow) {
  const MemoryAudio audio({counting(10)}, 48000);
  // A window of zero or negative frames is refused rather than read as empty.
  EXPECT_FALSE(offline_window(audio, 0, 0));
  EXPECT_FALSE(offline_window(audio, 0, -5));
  // 2 × 1000 ms at 768 kHz is the largest window any tool needs.
  EXPECT_TRUE(window_frames_allowed(2'097'152));
  // The bound is inclusive: 2'097'152 frames pass and one more is refused, and offline_window
  // likewise refuses one frame past kMaxWindowFrames.
  EXPECT_FALSE(window_frames_allowed(2'097'153));
  EXPECT_FALSE(offline_window(audio, 0, kMaxWindowFrames + 1));
  // A signal with no frames gives no window, even for a valid size.
  EXPECT_FALSE(offline_window(MemoryAudio({{}}, 48000), 0, 16));
}

TEST(LabWindows, ALiveReadEndsAtTheNewestFrame) {
  // 100000 frames asked, 65536 copied to the front by the tap.
  std::vector<float> side(100000, 0.0f);
  for (std::size_t i = 0; i < 65536; ++i) side[i] = static_cast<float>(i + 1);
  // right_align_tap_read moves the copied samples to the end of the buffer and zeros the rest.
  // That leaves 100000 − 65536 = 34464 leading zeros, then 1 at index 34464 and 65536 at the last
  // index.
  right_align_tap_read(side, 65536);
  EXPECT_EQ(side[34463], 0.0f);
  EXPECT_EQ(side[34464], 1.0f);
  EXPECT_EQ(side[99999], 65536.0f);
  EXPECT_EQ(std::count(side.begin(), side.begin() + 34464, 0.0f), 34464);

  std::vector<float> full{1, 2, 3};
  // When every frame was copied the buffer is unchanged; when none was, it is cleared to zeros.
  right_align_tap_read(full, 3);
  EXPECT_EQ(full, (std::vector<float>{1, 2, 3}));
  std::vector<float> none{1, 2, 3};
  right_align_tap_read(none, 0);
  EXPECT_EQ(none, (std::vector<float>{0, 0, 0}));
}

// Gives one track (id 7, named Lead) and one bus (id 2, named Verb) for lookups and titles; any
// other id is absent, like track 8 in the cases below.
tonvel_bridge::Timeline timeline_with_lead() {
  tonvel_bridge::Timeline t;
  t.tracks.push_back({});
  t.tracks.back().id = 7;
  t.tracks.back().name = "Lead";
  t.buses.push_back({});
  t.buses.back().id = 2;
  t.buses.back().name = "Verb";
  return t;
}

TEST(LabSource, StoredTextsReadBackAgainstWhatExists) {
  const tonvel_bridge::Timeline timeline = timeline_with_lead();
  const std::set<std::string> stems{"drums", "a:b"};
  // The choices hold the timeline that ids are looked up in, a predicate telling whether a stem
  // name exists, and whether a file is held.
  SourceChoices choices{&timeline, [&](const std::string& s) { return stems.count(s) > 0; }, false};
  struct Case {
    std::string text;
    LabSource want;
  };
  // Prefixes are case-sensitive. Ids take an optional leading plus but no trailing text, second
  // sign or out-of-range value. A missing or malformed track or bus falls back to master, while a
  // missing or empty stem falls back to preview, and a stem name keeps everything after the first
  // colon.
  const std::vector<Case> cases{
      {"track:7", LabSource::track(7)},
      {"track:+7", LabSource::track(7)},
      {"track:8", LabSource::master()},
      {"track::5", LabSource::master()},
      {"track:abc", LabSource::master()},
      {"track:7x", LabSource::master()},
      {"track:+-7", LabSource::master()},
      {"track:99999999999999999999", LabSource::master()},
      {"track", LabSource::master()},
      {"Track:1", LabSource::master()},
      {"bus:2", LabSource::bus(2)},
      {"bus:", LabSource::master()},
      {"::bus:2", LabSource::bus(2)},
      {"mixer", LabSource::master()},
      {"", LabSource::master()},
      {"master", LabSource::master()},
      {"preview", LabSource::preview()},
      {"preview:anything", LabSource::preview()},
      {"stem:drums", LabSource::stem("drums")},
      {"stem:a:b", LabSource::stem("a:b")},
      {"stem:bass", LabSource::preview()},
      {"stem:", LabSource::preview()},
      {"file", LabSource::master()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wanted_source(c.text, choices), c.want);
  }
  // "file" reads back as the file source only once a file is held.
  choices.file_held = true;
  EXPECT_EQ(wanted_source("file", choices), LabSource::file());
  // Without a timeline no track or bus exists.
  choices.timeline = nullptr;
  EXPECT_EQ(wanted_source("track:7", choices), LabSource::master());
}

TEST(LabSource, AppliedTextsLeaveEqualSourcesAndTheStoredFileAlone) {
  const tonvel_bridge::Timeline timeline = timeline_with_lead();
  SourceChoices choices{&timeline, {}, false};
  // source_to_apply returns the source to switch to, or nullopt when it equals the current one.
  EXPECT_EQ(source_to_apply("track:7", LabSource::master(), choices), LabSource::track(7));
  EXPECT_EQ(source_to_apply("track:7", LabSource::track(7), choices), std::nullopt);
  // "file" never switches, with or without a held file.
  EXPECT_EQ(source_to_apply("file", LabSource::master(), choices), std::nullopt);
  choices.file_held = true;
  EXPECT_EQ(source_to_apply("file", LabSource::preview(), choices), std::nullopt);
  // A fallback is applied (and then stored in place of the text).
  EXPECT_EQ(source_to_apply("stem:gone", LabSource::master(), choices), LabSource::preview());
}

// source_raw writes the same texts that wanted_source reads. Titles use the timeline's names when
// one is given and fall back to the id, and a file title shows only the path's last component.
TEST(LabSource, RawTextsAndTitles) {
  const tonvel_bridge::Timeline timeline = timeline_with_lead();
  struct Case {
    LabSource source;
    std::string raw;
    std::string title;
  };
  const std::vector<Case> cases{
      {LabSource::master(), "master", "Engine: master (live)"},
      {LabSource::track(7), "track:7", "Engine: track Lead (live)"},
      {LabSource::track(-3), "track:-3", "Engine: track -3 (live)"},
      {LabSource::bus(2), "bus:2", "Engine: bus Verb (live)"},
      {LabSource::preview(), "preview", "Rendered master"},
      {LabSource::stem("a:b"), "stem:a:b", "Rendered stem: a:b"},
      {LabSource::file(), "file", "File: take.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(source_raw(c.source), c.raw);
    EXPECT_EQ(source_title(c.source, &timeline, std::string("/home/me/take.wav")), c.title);
  }
  EXPECT_EQ(source_title(LabSource::track(7), nullptr, std::nullopt), "Engine: track 7 (live)");
  EXPECT_EQ(source_title(LabSource::file(), nullptr, std::nullopt), "Imported file");
}

TEST(LabSource, OnlyEngineSourcesWithinStripNumbersAreTapped) {
  using tonvel_bridge::StripID;
  using tonvel_bridge::StripKind;
  // Only master, track and bus sources map to a strip, and only with ids from 0 to 4294967295, the
  // unsigned 32-bit range; -1 and 4294967296 get no strip.
  EXPECT_EQ(tap_strip(LabSource::master()), StripID::master());
  EXPECT_EQ(tap_strip(LabSource::track(7)), (StripID{StripKind::track, 7}));
  EXPECT_EQ(tap_strip(LabSource::bus(4294967295)), (StripID{StripKind::bus, 4294967295u}));
  EXPECT_EQ(tap_strip(LabSource::bus(4294967296)), std::nullopt);
  EXPECT_EQ(tap_strip(LabSource::track(-1)), std::nullopt);
  EXPECT_EQ(tap_strip(LabSource::preview()), std::nullopt);
  EXPECT_EQ(tap_strip(LabSource::file()), std::nullopt);
}

TEST(LabEmpty, ReasonsFollowTheSourceAndItsState) {
  using namespace lab_empty_text;
  struct Case {
    EmptyReasonFacts facts;
    std::optional<std::string_view> reason;
  };
  // With the second field true no reason is given, even over a stored file error. Otherwise the
  // reason depends on the source kind and the remaining fields, and a file's stored error replaces
  // the import prompt.
  const std::vector<Case> cases{
      {{LabSource::master(), false, {}, true, false, 100}, kNotInEngine},
      {{LabSource::track(1), false, {}, true, true, 0}, kNoAudioYet},
      {{LabSource::bus(1), false, {}, true, true, 1}, std::nullopt},
      {{LabSource::preview(), false, {}, false, true, 1}, kCompileFirst},
      {{LabSource::stem("x"), false, {}, true, false, 0}, kRenderNotReady},
      {{LabSource::preview(), true, {}, false, false, 0}, std::nullopt},
      {{LabSource::file(), false, {}, true, false, 0}, kImportPrompt},
      {{LabSource::file(), false, std::string("Not audio."), true, false, 0}, "Not audio."},
      {{LabSource::file(), true, std::string("Not audio."), true, false, 0}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::optional<std::string> reason = empty_reason(cases[i].facts);
    EXPECT_EQ(reason, cases[i].reason ? std::optional<std::string>(*cases[i].reason) : std::nullopt);
  }

  // Silence always says so, whatever the source's reason.
  EXPECT_EQ(lab_empty(true, std::string(kNotInEngine)).title, kSilence);
  // Without silence the reason becomes the message, and without a reason the title and message
  // fall back to the no-signal texts.
  EXPECT_EQ(lab_empty(false, std::string(kNotInEngine)).message, kNotInEngine);
  EXPECT_EQ(lab_empty(false, std::nullopt).title, kNoSignal);
  EXPECT_EQ(lab_empty(false, std::nullopt).message, kNothingToMeasure);
}

TEST(WaveLabTool, UnknownNamesShowTheSpectrumAndRatesAreBounded) {
  // Tool names must match exactly, case included; anything unknown, including the empty text,
  // opens the spectrum.
  EXPECT_EQ(wave_lab_tool_from_raw("vector"), WaveLabTool::vector);
  EXPECT_EQ(wave_lab_tool_from_raw("Vector"), WaveLabTool::spectrum);
  EXPECT_EQ(wave_lab_tool_from_raw(""), WaveLabTool::spectrum);
  EXPECT_EQ(wave_lab_tool_row(WaveLabTool::editor).title, "Wave Editor");
  EXPECT_FALSE(wave_lab_tool_row(WaveLabTool::filter).shows_source);

  struct Case {
    std::int64_t rate;
    bool reduce_motion;
    double period;
  };
  // The period is 1/rate, and reduced motion caps the rate at 15 Hz, so 60 and 30 both give 1/15
  // s. A rate of zero or below gives a period of 1 s.
  for (const Case c : {Case{30, false, 1.0 / 30}, Case{60, true, 1.0 / 15}, Case{30, true, 1.0 / 15},
                       Case{15, true, 1.0 / 15}, Case{0, false, 1}, Case{-5, true, 1}}) {
    EXPECT_DOUBLE_EQ(wave_lab_refresh_period(c.rate, c.reduce_motion), c.period) << c.rate;
  }
}

}  // namespace
}  // namespace tonvel_ui::core::lab_signal_tests
