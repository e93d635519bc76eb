// Writing programs as MIDI files: the exact bytes of a small program, the
// conductor's tempo, glide, metre and key events, channels and drum keys,
// note edge cases and the warnings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "midi/conductor.hpp"
#include "midi/timing.hpp"
#include "smf_bytes.hpp"
#include "tonvel_interop/midi/parse.hpp"
#include "tonvel_interop/midi/write.hpp"

namespace tonvel_interop::midi {
namespace {

using test::Bytes;
using tonvel_ir::music::Key;
using tonvel_ir::music::Mode;
using tonvel_ir::music::NoteEvent;
using tonvel_ir::music::Program;
using tonvel_ir::music::Track;
using tonvel_ir::time::Rational;
using tonvel_ir::time::TempoPoint;

Rational R(std::int64_t num, std::int64_t den = 1) { return *Rational::make(num, den); }

NoteEvent note(Rational start, Rational duration, double pitch, float velocity = 0.8f) {
  NoteEvent n;
  n.start = start;
  n.duration = duration;
  n.pitch = pitch;
  n.velocity = velocity;
  return n;
}

Track instrument_track(std::string name, std::string model, std::vector<NoteEvent> notes = {}) {
  Track t;
  t.name = std::move(name);
  t.instrument = tonvel_ir::music::InstrumentSpec{model, model, {}, {}};
  t.notes = std::move(notes);
  return t;
}

// Splits a written file into its chunk bodies (after the header).
std::vector<Bytes> chunk_bodies(const Bytes& file) {
  std::vector<Bytes> out;
  for (std::size_t pos = 14; pos + 8 <= file.size();) {
    const std::size_t len = (std::size_t{file[pos + 4]} << 24) | (std::size_t{file[pos + 5]} << 16) |
                            (std::size_t{file[pos + 6]} << 8) | file[pos + 7];
    out.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                     file.begin() + static_cast<std::ptrdiff_t>(pos + 8 + len));
    pos += 8 + len;
  }
  return out;
}

MidiFile reread(const MidiOutput& out) {
  auto f = parse_midi(out.bytes);
  EXPECT_TRUE(f.has_value()) << f.error();
  return f ? *f : MidiFile{};
}

TEST(MidiWriter, SmallProgramByteForByte) {
  Program p = Program::empty("T");
  p.tracks.push_back(instrument_track("Lead", "synth", {note(R(0), R(1, 4), 60, 0.8f),
                                                        note(R(1, 4), R(1, 4), 60, 1.0f)}));
  Bytes expected;
  test::put(expected, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x03, 0xC0});
  test::put(expected, {'M', 'T', 'r', 'k', 0, 0, 0, 24,
                       0, 0xFF, 0x03, 1, 'T',                  // title
                       0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,     // 500000 µs per quarter
                       0, 0xFF, 0x58, 4, 4, 2, 24, 8,          // 4/4
                       0, 0xFF, 0x2F, 0});
  test::put(expected, {'M', 'T', 'r', 'k', 0, 0, 0, 30,
                       0, 0xFF, 0x03, 4, 'L', 'e', 'a', 'd',
                       0, 0x90, 60, 102,                        // 0.8 × 127 = 101.6
                       0x87, 0x40, 0x80, 60, 64,                // at 960 the off comes first
                       0, 0x90, 60, 127,                        // before the next C
                       0x87, 0x40, 0x80, 60, 64,
                       0, 0xFF, 0x2F, 0});
  const MidiOutput out = program_to_midi(p);
  EXPECT_EQ(out.bytes, expected);
  EXPECT_TRUE(out.warnings.empty());
}

TEST(MidiWriter, TicksAndTempoValuesAreHeldAtTheirLimits) {
  EXPECT_EQ(tick_of(R(-1, 3)), 0u);
  EXPECT_EQ(tick_of(R(1, 3)), 1280u);
  EXPECT_EQ(tick_of(R(1, 7)), 549u);  // 548.57 rounds to nearest
  EXPECT_EQ(tick_of(R(1, 7680)), 1u);  // exactly half a tick rounds up
  EXPECT_EQ(tick_of(R(std::numeric_limits<std::int64_t>::max())), 2147483647u);
  struct Case {
    double quarters_per_minute;
    std::uint32_t value;
  };
  const Case cases[] = {{120.0, 500000},  {80.0 * 0.375 * 4.0, 500000},
                        {0.5, 16777215},  // counts as 1 a minute, then held at 24 bits
                        {1e9, 1},         {std::nan(""), 16777215}, {7.0, 8571429}};
  for (const Case& c : cases) EXPECT_EQ(tempo_value(c.quarters_per_minute), c.value) << c.quarters_per_minute;
}

TEST(MidiWriter, GlideIsWrittenAsStepsEverySixteenthOfAWholeNote) {
  Program p = Program::empty("");
  p.tempo_map.points = {TempoPoint{R(0), 60.0, R(1, 4), true}, TempoPoint{R(1), 120.0, R(1, 4), false}};
  const MidiFile f = reread(program_to_midi(p));
  ASSERT_EQ(f.tempos.size(), 17u);
  for (std::size_t k = 0; k < 17; ++k) EXPECT_EQ(f.tempos[k].tick, 240 * k);
  EXPECT_EQ(f.tempos[0].micros_per_quarter, 1000000u);
  EXPECT_EQ(f.tempos[8].micros_per_quarter, 750000u);  // 3 s per whole note: 80 bpm
  EXPECT_EQ(f.tempos[16].micros_per_quarter, 500000u);
  // A dotted-quarter beat at 80 is 120 quarters a minute.
  p.tempo_map.points = {TempoPoint{R(0), 80.0, R(3, 8), false}};
  EXPECT_EQ(reread(program_to_midi(p)).tempos, (std::vector<MidiTempo>{{0, 500000}}));
}

TEST(MidiWriter, GlideStepsStopAtTheLastTick) {
  // A glide starting a few ticks before the last one towards a point far
  // beyond it: the steps end at the last tick instead of running on.
  Program p = Program::empty("");
  const Rational near_end = R(559240);  // tick 2,147,481,600
  p.tempo_map.points = {TempoPoint{R(0), 120.0, R(1, 4), false}, TempoPoint{near_end, 60.0, R(1, 4), true},
                        TempoPoint{R(1'000'000'000'000), 120.0, R(1, 4), false}};
  std::vector<std::uint32_t> ticks;
  for (const Ev& e : conductor_events(p)) {
    if (e.bytes[1] == 0x51) ticks.push_back(e.tick);
  }
  // 0, the glide's start, eight steps below the last tick and one on it,
  // then the far point, also held at the last tick.
  std::vector<std::uint32_t> expected = {0};
  for (std::uint32_t k = 0; k <= 8; ++k) expected.push_back(2147481600u + 240 * k);
  expected.insert(expected.end(), {2147483647u, 2147483647u});
  EXPECT_EQ(ticks, expected);
}

TEST(MidiWriter, SignatureAndKeyEvents) {
  struct SigCase {
    std::uint32_t num, den;
    std::vector<int> bytes;
  };
  const SigCase sigs[] = {{6, 8, {6, 3, 12, 8}}, {3, 2, {3, 1, 48, 8}}, {4, 4, {4, 2, 24, 8}},
                          {300, 128, {255, 7, 1, 8}}, {5, 0, {5, 0, 96, 8}}};
  for (const SigCase& c : sigs) {
    Program p = Program::empty("");
    p.signatures = {{R(0), c.num, c.den}};
    Bytes expected;
    test::put(expected, {0, 0xFF, 0x58, 4});
    for (int b : c.bytes) expected.push_back(static_cast<std::uint8_t>(b));
    const Bytes conductor = chunk_bodies(program_to_midi(p).bytes).at(0);
    EXPECT_NE(std::search(conductor.begin(), conductor.end(), expected.begin(), expected.end()),
              conductor.end())
        << c.num << "/" << c.den;
  }

  struct KeyCase {
    Key key;
    int sf, minor;
  };
  const KeyCase keys[] = {
      {{2, 0, 1, Mode::Minor}, -1, 1},           // D minor
      {{3, -1, 2, Mode::Minor}, -6, 1},          // E flat minor
      {{3, 1, 1, Mode::Minor}, 6, 1},            // D sharp minor
      {{0, 0, 0, Mode::Major}, 0, 0},            // C major
      {{1, 1, 0, Mode::Major}, 7, 0},            // C sharp major
      {{1, -1, 1, Mode::Major}, -5, 0},          // D flat major
      {{11, -1, 0, Mode::Major}, -7, 0},         // C flat major
      {{2, 0, 1, Mode::Dorian}, 0, 0},           // D dorian: C major's notes
      {{9, 0, 5, Mode::Blues}, 0, 1},            // A blues counts as minor
      {{4, 0, 2, Mode::Phrygian}, 0, 0},
  };
  for (const KeyCase& c : keys) {
    Program p = Program::empty("");
    p.key = c.key;
    Bytes expected;
    test::put(expected, {0, 0xFF, 0x59, 2, c.sf & 0xFF, c.minor});
    const Bytes conductor = chunk_bodies(program_to_midi(p).bytes).at(0);
    EXPECT_NE(std::search(conductor.begin(), conductor.end(), expected.begin(), expected.end()),
              conductor.end())
        << int(c.key.tonic) << " " << int(c.key.tonic_accidental);
  }
  // Without a key or markers there is no key or marker event.
  const Bytes plain = chunk_bodies(program_to_midi(Program::empty("")).bytes).at(0);
  for (std::size_t i = 0; i + 1 < plain.size(); ++i) {
    EXPECT_FALSE(plain[i] == 0xFF && (plain[i + 1] == 0x59 || plain[i + 1] == 0x06));
  }
}

TEST(MidiWriter, MarkersGoToTheConductorAtTheirTicks) {
  Program p = Program::empty("");
  p.markers = {{"Verse", R(1), 0.0, {}}, {"Chorus", R(5, 2), 0.0, {}}};
  Bytes expected;
  test::put(expected, {0, 0xFF, 0x58, 4, 4, 2, 24, 8, 0x9E, 0x00, 0xFF, 0x06, 5, 'V', 'e', 'r', 's', 'e',
                       0xAD, 0x00, 0xFF, 0x06, 6, 'C', 'h', 'o', 'r', 'u', 's'});
  const Bytes conductor = chunk_bodies(program_to_midi(p).bytes).at(0);
  EXPECT_NE(std::search(conductor.begin(), conductor.end(), expected.begin(), expected.end()),
            conductor.end());
}

TEST(MidiWriter, ChannelsSkipTheDrumChannelAndDrumsPlayFixedKeys) {
  Program p = Program::empty("");
  for (int i = 0; i < 17; ++i) {
    p.tracks.push_back(instrument_track("m" + std::to_string(i), "synth", {note(R(0), R(1, 4), 60)}));
    if (i == 3) {
      p.tracks.push_back(instrument_track("kick", "kick", {note(R(0), R(1, 4), 60.4)}));
      p.tracks.push_back(instrument_track("snare", "snare", {note(R(0), R(1, 4), 200)}));
      p.tracks.push_back(instrument_track("hat", "hihat", {note(R(0), R(1, 4), -3)}));
    }
  }
  const MidiOutput out = program_to_midi(p);
  const std::vector<Bytes> bodies = chunk_bodies(out.bytes);
  ASSERT_EQ(bodies.size(), 21u);
  std::vector<int> channels, keys;
  for (std::size_t i = 1; i < bodies.size(); ++i) {
    // Name event: 00 FF 03 len name; then 00 9c key velocity.
    const std::size_t on = 4 + bodies[i][3];
    channels.push_back(bodies[i][on + 1] & 0x0F);
    keys.push_back(bodies[i][on + 2]);
  }
  EXPECT_EQ(channels, (std::vector<int>{0, 1, 2, 3, 9, 9, 9, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 0, 1}));
  EXPECT_EQ(keys, (std::vector<int>{60, 60, 60, 60, 36, 38, 42, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60,
                                    60, 60}));
  // Drum notes are never out of range, but are counted when microtonal.
  EXPECT_EQ(out.warnings, std::vector<std::string>{"kick: 1 microtonal note(s) rounded to the nearest semitone"});
}

// Notes of one key that sound together come back with their own lengths
// from a reader that pairs note-offs first in, first out: of two starting
// together the shorter is written first, and a note inside a longer one of
// its key goes to a channel no track uses (the tracks take 0 and 1).
TEST(MidiWriter, OverlappingNotesOfOneKeyKeepTheirLengths) {
  Program p = Program::empty("");
  p.tracks.push_back(instrument_track("lead", "synth",
                                      {note(R(0), R(1), 60),              // A
                                       note(R(0), R(1), 64),              // C, with D the shorter
                                       note(R(0), R(1, 4), 64),           // D
                                       note(R(1, 4), R(1, 4), 60),        // B inside A
                                       note(R(3, 8), R(1, 16), 60),       // F inside A and B
                                       note(R(3, 4), R(1, 2), 60)}));     // G from inside A to past it
  p.tracks.push_back(instrument_track("bass", "synth", {note(R(0), R(1), 36)}));
  const MidiFile f = reread(program_to_midi(p));
  ASSERT_EQ(f.tracks.size(), 3u);
  EXPECT_EQ(f.tracks[1].notes, (std::vector<MidiNote>{{0, 3840, 60, 102, 0},
                                                      {0, 960, 64, 102, 0},
                                                      {0, 3840, 64, 102, 0},
                                                      {960, 960, 60, 102, 2},
                                                      {1440, 240, 60, 102, 3},
                                                      {2880, 1920, 60, 102, 0}}));
  EXPECT_EQ(f.tracks[2].notes, (std::vector<MidiNote>{{0, 3840, 36, 102, 1}}));
}

TEST(MidiWriter, NoteEdgesAndWarnings) {
  Program p = Program::empty("");
  p.tracks.push_back(instrument_track(
      "Lead", "synth",
      {note(R(-1, 2), R(1, 4), 60),     // starts before 0: tick 0, ends where it ends (tick 0 + 1)
       note(R(1), R(0), 61.5),          // zero length, microtonal
       note(R(2), R(-1, 4), 62, 0.0f),  // negative length, velocity held at 1
       note(R(3), R(1, 4), 130),        // out of range
       note(R(3), R(1, 4), -0.6),       // microtonal, and rounds to -1: out of range
       note(R(4), R(1, 4), 127, 7.0f)}));  // velocity held at 127
  Track audio;
  audio.name = "Vox";
  audio.kind = tonvel_ir::music::TrackKind::Audio;
  p.tracks.push_back(audio);
  p.tracks.push_back(instrument_track("Empty", "synth"));
  const MidiOutput out = program_to_midi(p);
  EXPECT_EQ(out.warnings, (std::vector<std::string>{"Lead: 2 microtonal note(s) rounded to the nearest semitone",
                                                    "Lead: 2 note(s) outside the MIDI range were omitted",
                                                    "audio tracks are not part of a MIDI file"}));
  EXPECT_EQ(out.bytes[11], 3);  // conductor and two instrument tracks
  const MidiFile f = reread(out);
  ASSERT_EQ(f.tracks.size(), 3u);
  EXPECT_EQ(f.tracks[1].notes, (std::vector<MidiNote>{{0, 1, 60, 102, 0},
                                                      {3840, 1, 62, 102, 0},  // 61.5 rounds away from zero
                                                      {7680, 1, 62, 1, 0},
                                                      {15360, 960, 127, 127, 0}}));
  EXPECT_EQ(chunk_bodies(out.bytes).at(2), (Bytes{0, 0xFF, 0x03, 5, 'E', 'm', 'p', 't', 'y', 0, 0xFF, 0x2F, 0}));
}

TEST(MidiWriter, OnlyAudioTracksLeaveTheConductorAlone) {
  Program p = Program::empty("");
  Track audio;
  audio.kind = tonvel_ir::music::TrackKind::Audio;
  p.tracks = {audio, audio};
  const MidiOutput out = program_to_midi(p);
  EXPECT_EQ(out.bytes[11], 1);
  EXPECT_EQ(chunk_bodies(out.bytes).size(), 1u);
  EXPECT_EQ(out.warnings, std::vector<std::string>{"audio tracks are not part of a MIDI file"});
}

}  // namespace
}  // namespace tonvel_interop::midi
