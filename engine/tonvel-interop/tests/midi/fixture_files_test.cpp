// MIDI files written by another program (see fixtures/midi/make_fixtures.py)
// read with the notes that program was told to write, and imported into
// sources that compile.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "compile_source.hpp"
#include "tonvel_interop/midi/import.hpp"
#include "tonvel_interop/midi/parse.hpp"

namespace tonvel_interop::midi {
namespace {

// Reads a fixture as raw bytes from the TONVEL_FIXTURES directory and parses it. A parsed file
// must also import as GrandPiano into a source with no compile errors. A failed read or parse is
// reported and gives back a default MidiFile rather than stopping inside the helper.
MidiFile read_fixture(const std::string& name) {
  std::ifstream in(std::string(TONVEL_FIXTURES) + "/midi/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  // Binary mode and istreambuf_iterator pass every byte unchanged, with no newline translation or
  // whitespace skipping.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto file = parse_midi(bytes);
  EXPECT_TRUE(file.has_value()) << name << ": " << file.error();
  if (file) {
    // What another program wrote must also make a source that compiles.
    const auto out = test::compile_source(midi_to_tonvel(*file, "GrandPiano"));
    EXPECT_EQ(test::errors_of(out), std::vector<std::string>{}) << name;
  }
  return file ? *file : MidiFile{};
}

// Notes are built as start tick, length in ticks, key, velocity and channel, narrowed to bytes.
MidiNote fixture_note(std::uint64_t start, std::uint64_t duration, int key, int velocity, int channel = 0) {
  return MidiNote{start, duration, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity),
                  static_cast<std::uint8_t>(channel)};
}

TEST(MidiFixtureFiles, FormatOneWithRunningStatus) {
  const MidiFile f = read_fixture("two_tracks.mid");
  EXPECT_EQ(f.format, 1);
  EXPECT_EQ(f.division, 96);
  EXPECT_EQ(f.title, "Fixture Song");
  // Tempos are tick and microseconds per quarter: 500000 is 120 bpm, and tick 288 at division 96
  // is three quarters in.
  EXPECT_EQ(f.tempos, (std::vector<MidiTempo>{{0, 500000}, {288, 400000}}));
  EXPECT_EQ(f.signatures, (std::vector<MidiSignature>{{0, 3, 4}}));
  ASSERT_EQ(f.tracks.size(), 3u);
  EXPECT_EQ(f.tracks[0], (MidiTrack{"Fixture Song", {}}));
  // The first three notes share start and length.
  EXPECT_EQ(f.tracks[1], (MidiTrack{"Melody",
                                    {fixture_note(0, 96, 60, 80), fixture_note(0, 96, 64, 80), fixture_note(0, 96, 67, 80), fixture_note(96, 48, 62, 90),
                                     fixture_note(144, 48, 65, 100), fixture_note(288, 192, 72, 127)}}));
  EXPECT_EQ(f.tracks[2], (MidiTrack{"Bass", {fixture_note(0, 192, 36, 70, 1), fixture_note(192, 96, 43, 70, 1)}}));
}

TEST(MidiFixtureFiles, FormatZero) {
  const MidiFile f = read_fixture("format0.mid");
  EXPECT_EQ(f.format, 0);
  EXPECT_EQ(f.division, 120);
  EXPECT_FALSE(f.title.has_value());
  EXPECT_EQ(f.tempos, (std::vector<MidiTempo>{{0, 600000}}));
  EXPECT_EQ(f.signatures, (std::vector<MidiSignature>{{0, 6, 8}}));
  ASSERT_EQ(f.tracks.size(), 1u);
  // The single format-0 track keeps notes of channels 9 and 2 together in one list.
  EXPECT_EQ(f.tracks[0], (MidiTrack{"Only Track", {fixture_note(0, 30, 36, 100, 9), fixture_note(0, 180, 55, 60, 2),
                                                   fixture_note(240, 120, 57, 61, 2)}}));
}

TEST(MidiFixtureFiles, ZeroLengthOverlappingAndVelocityZeroNotes) {
  const MidiFile f = read_fixture("edge_notes.mid");
  ASSERT_EQ(f.tracks.size(), 1u);
  // The second key-60 note starts while the first still sounds; both stay as separate notes, each
  // with its own velocity and full length.
  EXPECT_EQ(f.tracks[0].notes, (std::vector<MidiNote>{fixture_note(0, 480, 60, 100), fixture_note(240, 480, 60, 101),
                                                      fixture_note(720, 480, 62, 80), fixture_note(1200, 960, 64, 70)}));
}

}  // namespace
}  // namespace tonvel_interop::midi
