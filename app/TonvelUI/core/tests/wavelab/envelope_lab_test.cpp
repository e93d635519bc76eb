/*
 * Checks how the envelope lab derives an ADSR theory for a named track from program JSON and an
 * engine registry. It also checks how the lab picks and labels the track and note it shows, and
 * how it cuts a rectified stretch of a decoded stem around a note. envelope_registry,
 * envelope_program and envelope_track build the inputs. The cut tests write audio files to a
 * temporary directory and decode them with the engine library.
 */
#include "tonvel_ui/core/wavelab/envelope_lab.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../instrument_lab/lab_fixtures.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_testing/temp_dir.hpp"

using namespace tonvel_ui::core;

namespace {

namespace envfx = lab_fixtures;

LabRegistry envelope_registry() {
  LabRegistry r;
  r.engines.push_back(envfx::engine(
      "synth", {envfx::choice_param("envelope", {"adsr", "ar"}, "adsr"),
                envfx::param("envelope.attack", "seconds", 0, 10, 0.01),
                envfx::param("envelope.decay", "seconds", 0, 10, 0.2),
                envfx::param("envelope.sustain", "scalar", 0, 1, 0.7),
                envfx::param("envelope.release", "seconds", 0, 10, 0.3)},
      {"Warm"}));
  // An engine whose envelope has no default kind.
  r.engines.push_back(envfx::engine("bare", {envfx::param("envelope.attack", "seconds", 0, 10, 0.01)}));
  return r;
}

// Wraps comma-joined track objects in a version-1 program. Names and params are spliced in
// unescaped, so they must already be valid JSON.
std::string envelope_program(const std::string& tracks) { return R"({"version":1,"tracks":[)" + tracks + "]}"; }

std::string envelope_track(const std::string& name, const std::string& params) {
  return R"({"name":")" + name + R"(","instrument":{"model":"synth","params":)" + params + "}}";
}

}  // namespace

TEST(EnvelopeLab, TheoryOfATrack) {
  const LabRegistry registry = envelope_registry();
  // The synth engine's own values, expected whenever a track sets nothing that counts.
  const std::optional<ADSRSpec> defaults = ADSRSpec{0.01, 0.2, 0.7, 0.3};
  const std::string all_four =
      R"("envelope.attack":0.1,"envelope.decay":0.5,"envelope.sustain":0.25,"envelope.release":2)";
  struct Case {
    const char* what;
    std::string program;
    std::string track = "lead";
    std::string model = "synth";
    std::optional<ADSRSpec> want;
  };
  // A theory appears when the kind resolves to adsr, from the track or the engine default, with
  // missing values taken from the engine and set ones taken as given, even out of range. A preset
  // without an explicit adsr envelope, another kind, an unknown engine, a name differing in case,
  // or malformed JSON give none.
  const Case cases[] = {
      {"only attack set: the rest and the kind are the engine's",
       envelope_program(envelope_track("lead", R"({"envelope.attack":0.05})")), "lead", "synth",
       ADSRSpec{0.05, 0.2, 0.7, 0.3}},
      {"every value set, kind adsr", envelope_program(envelope_track("lead", "{\"envelope\":\"adsr\"," + all_four + "}")),
       "lead", "synth", ADSRSpec{0.1, 0.5, 0.25, 2}},
      {"another kind", envelope_program(envelope_track("lead", "{\"envelope\":\"ar\"," + all_four + "}")), "lead",
       "synth", std::nullopt},
      {"a preset without an envelope", envelope_program(envelope_track("lead", "{\"preset\":\"Warm\"," + all_four + "}")),
       "lead", "synth", std::nullopt},
      {"a preset with an adsr envelope",
       envelope_program(envelope_track("lead", R"({"preset":"Warm","envelope":"adsr"})")), "lead", "synth", defaults},
      {"duplicate names: the first track",
       envelope_program(envelope_track("lead", R"({"envelope.attack":0.05})") + "," +
                        envelope_track("lead", R"({"envelope.attack":0.5})")),
       "lead", "synth", ADSRSpec{0.05, 0.2, 0.7, 0.3}},
      {"an integer sustain of 1", envelope_program(envelope_track("lead", R"({"envelope.sustain":1})")), "lead",
       "synth", ADSRSpec{0.01, 0.2, 1, 0.3}},
      {"values taken unclamped", envelope_program(envelope_track("lead", R"({"envelope.sustain":-3})")), "lead",
       "synth", ADSRSpec{0.01, 0.2, -3, 0.3}},
      {"booleans are not numbers", envelope_program(envelope_track("lead", R"({"envelope.attack":true})")), "lead",
       "synth", defaults},
      {"params that are no object count as none", envelope_program(envelope_track("lead", "[1]")), "lead", "synth",
       defaults},
      {"an engine the registry lacks", envelope_program(envelope_track("lead", "{\"envelope\":\"adsr\"," + all_four + "}")),
       "lead", "organ", std::nullopt},
      {"an engine without a default kind", envelope_program(envelope_track("lead", "{}")), "lead", "bare",
       std::nullopt},
      {"names match exactly", envelope_program(envelope_track("lead", "{}")), "Lead", "synth", std::nullopt},
      {"no instrument object", envelope_program(R"({"name":"lead","instrument":"synth"})"), "lead", "synth",
       std::nullopt},
      {"tracks holding a non-object", envelope_program(envelope_track("lead", "{}") + ",3"), "lead", "synth",
       std::nullopt},
      {"no program", "", "lead", "synth", std::nullopt},
      {"not an object", "[]", "lead", "synth", std::nullopt},
  };
  // Duplicate track names resolve to the first. A tracks array with a non-object entry gives no
  // theory, even though a valid lead track comes first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(track_adsr(c.program, c.track, c.model, registry), c.want);
  }
  // With the registry empty (its document could not be read) no track has
  // a theory.
  EXPECT_EQ(track_adsr(envelope_program(envelope_track("lead", "{\"envelope\":\"adsr\"," + all_four + "}")), "lead",
                       "synth", LabRegistry{}),
            std::nullopt);
}

TEST(EnvelopeLab, TrackNoteAndKey) {
  tonvel_bridge::Timeline timeline;
  tonvel_bridge::TimelineTrack clips;
  clips.id = 4;
  clips.name = "clips";
  tonvel_bridge::TimelineTrack lead;
  lead.id = 9;
  lead.name = "lead";
  tonvel_bridge::TimelineNote note;
  note.pitch = 64;
  note.start_sec = 2;
  lead.notes.push_back(note);
  timeline.tracks = {clips, lead};
  const std::optional<tonvel_bridge::Timeline> compiled = timeline;

  // Without a compiled timeline there is no track, whatever the pick.
  EXPECT_EQ(envelope_lab_track(std::nullopt, 9), nullptr);
  // No pick, or a pick that no longer exists: the first track with notes.
  EXPECT_EQ(envelope_lab_track(compiled, std::nullopt)->id, 9);
  EXPECT_EQ(envelope_lab_track(compiled, 77)->id, 9);
  // A picked track stays picked when it has no notes.
  EXPECT_EQ(envelope_lab_track(compiled, 4)->id, 4);
  // envelope_lab_tracks lists only tracks with notes, so clips is left out.
  ASSERT_EQ(envelope_lab_tracks(timeline).size(), 1u);
  EXPECT_EQ(envelope_lab_tracks(timeline)[0]->name, "lead");
  // A timeline without tracks has nothing to fall back to.
  EXPECT_EQ(envelope_lab_track(std::optional<tonvel_bridge::Timeline>(tonvel_bridge::Timeline{}), std::nullopt),
            nullptr);

  // The key is the first argument, the track's id and the last argument, joined with hyphens.
  EXPECT_EQ(envelope_lab_key(3, envelope_lab_track(compiled, std::nullopt), 2), "3-9-2");
  // A null track stands as -1, which gives the doubled hyphen.
  EXPECT_EQ(envelope_lab_key(-1, nullptr, 0), "-1--1-0");
  // Index 2 is shown as 3, pitch 64 as E4, and the start of 2 s as 0:02.000.
  EXPECT_EQ(envelope_lab_note_label(2, note), "3: E4 at 0:02.000");
}

// The cut from a stem decoded by the engine library: 48 kHz float, left
// frame i is i / 10000, right the left times -2.
TEST(EnvelopeLab, CutOfStereoAndMonoStems) {
  tonvel_testing::TempDir dir("tonvel-envelope-cut");
  // Writes and decodes a stem of the given length. Left samples rise by 1/10000 a frame and wrap
  // every 5000 frames; a mono file gets no right channel.
  auto stem = [&](const std::string& name, std::int64_t frames, bool stereo) {
    std::vector<float> left(static_cast<std::size_t>(frames));
    std::vector<float> right(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
      left[i] = static_cast<float>(static_cast<double>(i % 5000) / 10000.0);
      right[i] = -2 * left[i];
    }
    const std::string path = (dir / name).string();
    EXPECT_TRUE(tonvel_bridge::TonvelLab::write_audio(
        path, left, stereo ? std::optional<std::span<const float>>(right) : std::nullopt, 48000, 32, true, false,
        false));
    return *tonvel_bridge::DecodedAudio::open(path);
  };
  auto note = [](double start, double end) {
    tonvel_bridge::TimelineNote n;
    n.start_sec = start;
    n.end_sec = end;
    return n;
  };
  // With 5057 frames, a note starting at 0.1 s (frame 4800) leaves 257 frames, and the note's end
  // at 0.2 s lies past the file. The 5056-frame stem leaves 256.
  const auto stereo = stem("stereo.wav", 5057, true);
  const auto mono = stem("mono.wav", 5057, false);
  const auto short_stem = stem("short.wav", 5056, false);

  // 257 samples left after the start: measured on what remains.
  const auto cut = envelope_note_cut(*stereo, note(0.1, 0.2));
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->size(), 257u);
  // Each value of the cut is the larger magnitude of left and right at frame 4800 + i, and the
  // ramp wraps back to 0 at frame 5000.
  for (std::size_t i = 0; i < cut->size(); ++i) {
    const float left = static_cast<float>(static_cast<double>((4800 + i) % 5000) / 10000.0);
    ASSERT_EQ((*cut)[i], std::max(std::fabs(left), std::fabs(-2 * left))) << i;
  }
  const auto mono_cut = envelope_note_cut(*mono, note(0.1, 0.2));
  ASSERT_TRUE(mono_cut);
  // A mono cut is the left sample itself, here at frame 4801.
  EXPECT_EQ((*mono_cut)[1], static_cast<float>(4801.0 / 10000.0));
  // 256 samples, a start at or past the end: nothing to measure.
  EXPECT_FALSE(envelope_note_cut(*short_stem, note(0.1, 0.2)));
  // 0.2 s is frame 9600, past the 5057-frame end, as is 9 s.
  EXPECT_FALSE(envelope_note_cut(*mono, note(0.2, 0.3)));
  EXPECT_FALSE(envelope_note_cut(*mono, note(9, 10)));
}

// The cut ends four seconds after the note's end when the stem goes on.
TEST(EnvelopeLab, CutEndsFourSecondsAfterTheNote) {
  tonvel_testing::TempDir dir("tonvel-envelope-tail");
  // Five seconds of constant audio, more than four seconds beyond the note's end.
  const std::vector<float> samples(48000 * 5, 0.25f);
  const std::string path = (dir / "long.wav").string();
  ASSERT_TRUE(tonvel_bridge::TonvelLab::write_audio(path, samples, std::nullopt, 48000, 32, true, false, false));
  const auto long_stem = *tonvel_bridge::DecodedAudio::open(path);
  tonvel_bridge::TimelineNote n;
  n.start_sec = 0.5;
  n.end_sec = 0.75;
  const auto cut = envelope_note_cut(*long_stem, n);
  ASSERT_TRUE(cut);
  // From 0.5 s to 0.75 + 4 = 4.75 s is 4.25 s, which is 204000 frames at 48 kHz.
  EXPECT_EQ(cut->size(), std::size_t{48000 * 425 / 100});
}
