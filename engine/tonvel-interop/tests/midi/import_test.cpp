// MIDI files turned into Tonvel source: the exact text, identifiers, groups
// and voices, number formatting, and that what comes out compiles.

#include <gtest/gtest.h>

#include "compile_source.hpp"
#include "tonvel_interop/midi/import.hpp"

namespace tonvel_interop::midi {
namespace {

// The channel is always 0, and the default velocity of 100 is written as 0.787, that is 100/127
// rounded.
MidiNote import_note(std::uint64_t start, std::uint64_t duration, int key, int velocity = 100) {
  return MidiNote{start, duration, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity), 0};
}

MidiTrack track(std::string name, std::vector<MidiNote> notes) {
  return MidiTrack{std::move(name), std::move(notes)};
}

// The identifiers of the instruments of an imported source, in order.
std::vector<std::string> instrument_ids(const std::string& source) {
  std::vector<std::string> ids;
  // Matches "instrument " with its trailing space, so the header line "import std.instruments" is
  // not counted; the identifier runs from the 11 characters after the match to the next colon.
  for (std::size_t at = source.find("instrument "); at != std::string::npos;
       at = source.find("instrument ", at + 1)) {
    const std::size_t begin = at + 11;
    ids.push_back(source.substr(begin, source.find(':', begin) - begin));
  }
  return ids;
}

TEST(MidiImport, WritesTheCompositionLineByLine) {
  MidiFile f;
  f.division = 480;
  f.title = "A \"B\" \\ C";
  // Tempos are tick and microseconds per quarter: 500000 is the 120bpm header, and 600000 at tick
  // 960 (two quarters at division 480) becomes the 100bpm change at 1/2 inside the first
  // instrument.
  f.tempos = {{0, 500000}, {960, 600000}};
  f.signatures = {{0, 3, 4}, {1440, 6, 8}};
  // The empty track writes no instrument but still counts for position, so the fourth track, "1st
  // Violin", gives t_track4, and the second "Piano" gives t_piano_2.
  f.tracks = {
      track("Piano", {import_note(0, 480, 60), import_note(0, 480, 64), import_note(0, 480, 67), import_note(480, 480, 62)}),
      track("", {}),
      track("Piano", {import_note(0, 960, 72, 64), import_note(480, 480, 76, 64), import_note(960, 479, 79, 64)}),
      track("1st Violin", {import_note(1920, 240, 0, 127), import_note(2160, 240, 127, 1)}),
  };
  // Worked values: 480 ticks are 1/4 and 479 are 479/1920; velocity 64 writes 0.504, 127 writes 1
  // and 1 writes 0.008; key 0 is C-1 and 127 is G9; the last track starts at tick 1920, four
  // quarters in, hence rest 1/1. The three equal notes of the first track become one chord, and
  // the overlapping notes of the third take two voices.
  const std::string expected =
      "import std.music\n"
      "import std.instruments\n"
      "\n"
      "composition \"A \\\"B\\\" \\\\ C\" {\n"
      "    tempo 120bpm\n"
      "    signature 3/4\n"
      "\n"
      "    instrument t_piano: GrandPiano {\n"
      "        at 1/2 { tempo 100bpm }\n"
      "        chord [C4, E4, G4] duration 1/4 velocity 0.787\n"
      "        play D4 duration 1/4 velocity 0.787\n"
      "    }\n"
      "\n"
      "    instrument t_piano_2: GrandPiano {\n"
      "        voice {\n"
      "            play C5 duration 1/2 velocity 0.504\n"
      "            play G5 duration 479/1920 velocity 0.504\n"
      "        }\n"
      "        voice {\n"
      "            rest 1/4\n"
      "            play E5 duration 1/4 velocity 0.504\n"
      "        }\n"
      "    }\n"
      "\n"
      "    instrument t_track4: GrandPiano {\n"
      "        rest 1/1\n"
      "        play C-1 duration 1/8 velocity 1\n"
      "        play G9 duration 1/8 velocity 0.008\n"
      "    }\n"
      "}\n";
  const std::string source = midi_to_tonvel(f, "GrandPiano");
  EXPECT_EQ(source, expected);
  // Beyond the exact text, the source must compile and the title must come back unescaped.
  const auto out = test::compile_source(source);
  EXPECT_EQ(test::errors_of(out), std::vector<std::string>{});
  ASSERT_TRUE(out.program);
  EXPECT_EQ(out.program->title, "A \"B\" \\ C");
}

// With no notes no instrument is written, and the tempo change at tick 480 appears nowhere; the
// composition is named "Imported MIDI" and keeps 120bpm and 4/4.
TEST(MidiImport, FileWithoutNotesHasNoInstrument) {
  MidiFile f;
  f.title = "";
  f.tempos = {{480, 400000}};
  f.tracks = {track("Empty", {})};
  EXPECT_EQ(midi_to_tonvel(f, "GrandPiano"),
            "import std.music\n"
            "import std.instruments\n"
            "\n"
            "composition \"Imported MIDI\" {\n"
            "    tempo 120bpm\n"
            "    signature 4/4\n"
            "}\n");
}

// A title's control characters are escaped in the literal: the source
// holds none (no terminal command, no NUL), compiles, and gives back the
// title as it was.
TEST(MidiImport, TitleWithControlCharactersIsEscapedAndKept) {
  const struct {
    std::string title;
    std::string literal;
  } cases[] = {
      {"Two\nLines", "\"Two\\nLines\""},
      {std::string("a\0b", 3), "\"a\\u{0}b\""},
      {"\x1b]0;owned\x07\x1b[2J\tx", "\"\\u{1B}]0;owned\\u{7}\\u{1B}[2J\\tx\""},
  };
  for (const auto& c : cases) {
    MidiFile f;
    f.title = c.title;
    f.tracks = {track("x", {import_note(0, 96, 60)})};
    const std::string source = midi_to_tonvel(f, "GrandPiano");
    EXPECT_NE(source.find("composition " + c.literal + " {\n"), std::string::npos) << source;
    for (const char byte : source) EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << source;
    const auto out = test::compile_source(source);
    EXPECT_EQ(test::errors_of(out), std::vector<std::string>{});
    ASSERT_TRUE(out.program);
    // The compiled title must equal the input byte for byte, so the escaping round-trips.
    EXPECT_EQ(out.program->title, c.title);
  }
}

TEST(MidiImport, InstrumentIdentifiersFromTrackNames) {
  MidiFile f;
  const std::vector<std::string> names = {
      "Piano", "Piano", "Piano 2", "1st Violin", "!!!", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD",
      "Lead  Synth--2", "", "T", "caf\xC3\xA9 au lait"};
  for (const std::string& name : names) f.tracks.push_back(track(name, {import_note(0, 96, 60)}));
  const std::string source = midi_to_tonvel(f, "GrandPiano");
  const std::vector<std::string> ids = instrument_ids(source);
  // The expected identifiers are lowercase words joined by single underscores after t_, with runs
  // of spaces and dashes collapsed and the non-ASCII bytes of the last name dropped. "1st Violin",
  // "!!!", the name of only non-ASCII bytes and the empty name fall back to t_track and their
  // position counted from 1.
  EXPECT_EQ(ids, (std::vector<std::string>{"t_piano", "t_piano_2", "t_piano_2_2", "t_track4", "t_track5",
                                           "t_track6", "t_lead_synth_2", "t_track8", "t_t",
                                           "t_caf_au_lait"}));
}

TEST(MidiImport, SameNamedTracksTakeTheNextFreeNumber) {
  // The numbers skip what an earlier track took under its own name, and a
  // later track of that name is then numbered on.
  MidiFile f;
  for (const char* name : {"Piano", "Piano 3", "Piano", "Piano", "Piano", "Piano 6", "Piano 3", "Piano"}) {
    f.tracks.push_back(track(name, {import_note(0, 96, 60)}));
  }
  const std::string source = midi_to_tonvel(f, "GrandPiano");
  const std::vector<std::string> ids = instrument_ids(source);
  // Traced: Piano gets t_piano, Piano 3 gets t_piano_3, the next Piano the free 2, then 4 since 3
  // is taken, then 5. Piano 6 gets t_piano_6, the second Piano 3 becomes t_piano_3_2, and the last
  // Piano skips 6 to reach 7.
  EXPECT_EQ(ids, (std::vector<std::string>{"t_piano", "t_piano_3", "t_piano_2", "t_piano_4", "t_piano_5",
                                           "t_piano_6", "t_piano_3_2", "t_piano_7"}));
}

// Tempos and metres a MIDI file may hold but the language refuses are
// clamped into its ranges, each with a warning; the limits themselves pass
// unchanged and silently. Every one of these imports compiles.
TEST(MidiImport, OutOfRangeTempoAndMetreAreClampedWithAWarning) {
  struct Case {
    const char* name;
    std::vector<MidiTempo> tempos;
    std::vector<MidiSignature> signatures;
    std::vector<std::string> lines;
    std::vector<std::string> warnings;
  };
  // 60000000/1 us gives 60000000 bpm and 59999 us gives 1000.017 bpm, both over 1000; 60000 us is
  // exactly 1000 bpm and 16777215 us about 3.576 bpm, so the limits case warns nothing.
  const Case cases[] = {
      {"numerator 65", {}, {{0, 65, 4}}, {"    signature 64/4\n"},
       {"signature 65/4 has a numerator outside 1-64; written as 64/4"}},
      {"numerator 255", {}, {{0, 255, 64}}, {"    signature 64/64\n"},
       {"signature 255/64 has a numerator outside 1-64; written as 64/64"}},
      {"1 us per quarter", {{0, 1}}, {}, {"    tempo 1000bpm\n"},
       {"tempo 60000000 bpm at tick 0 is outside [1, 1000] bpm; written as 1000bpm"}},
      {"a later change too fast", {{0, 500000}, {960, 59999}}, {}, {"    tempo 120bpm\n", "at 1/2 { tempo 1000bpm }"},
       {"tempo 1000.017 bpm at tick 960 is outside [1, 1000] bpm; written as 1000bpm"}},
      {"the limits", {{0, 60000}, {480, 16777215}}, {{0, 64, 64}},
       {"    tempo 1000bpm\n", "    signature 64/64\n", "at 1/4 { tempo 3.576bpm }"}, {}},
  };
  for (const Case& c : cases) {
    MidiFile f;
    f.tempos = c.tempos;
    f.signatures = c.signatures;
    f.tracks = {track("x", {import_note(0, 480, 60)})};
    std::vector<std::string> warnings;
    const std::string source = midi_to_tonvel(f, "GrandPiano", warnings);
    for (const std::string& line : c.lines) EXPECT_NE(source.find(line), std::string::npos) << c.name << ": " << line;
    EXPECT_EQ(warnings, c.warnings) << c.name;
    // The overload without a warnings vector must write the same source.
    EXPECT_EQ(midi_to_tonvel(f, "GrandPiano"), source) << c.name;
    EXPECT_EQ(test::errors_of(test::compile_source(source)), std::vector<std::string>{}) << c.name;
  }
}

// The three notes at 0 end at 96, 192 and 96. G4 matches C4's rhythm but not that of E4, the last
// group, so it opens a third group instead of joining the first.
TEST(MidiImport, GroupsJoinOnlyTheLastGroupAndSpreadOverVoices) {
  MidiFile f;
  f.division = 96;
  // The middle note is longer: three groups, three voices. Then a note at
  // the end of the first voice's group follows it without a rest.
  f.tracks = {track("", {import_note(0, 96, 60), import_note(0, 192, 64), import_note(0, 96, 67), import_note(96, 96, 65)})};
  const std::string source = midi_to_tonvel(f, "Synth");
  EXPECT_EQ(source.substr(source.find("\n    instrument")),
            "\n"
            "    instrument t_track1: Synth {\n"
            "        voice {\n"
            "            play C4 duration 1/4 velocity 0.787\n"
            "            play F4 duration 1/4 velocity 0.787\n"
            "        }\n"
            "        voice {\n"
            "            play E4 duration 1/2 velocity 0.787\n"
            "        }\n"
            "        voice {\n"
            "            play G4 duration 1/4 velocity 0.787\n"
            "        }\n"
            "    }\n"
            "}\n");
}

TEST(MidiImport, FirstTempoAfterZeroKeepsTheDefaultHeader) {
  MidiFile f;
  f.division = 96;
  // At division 96, tick 96 is 1/4 and tick 100 is 100/384 = 25/96; 1000000 us is 60bpm and 789000
  // us is 76.046bpm after rounding.
  f.tempos = {{96, 1000000}, {100, 789000}};
  // The empty first track writes no instrument, so t_a is the first instrument written.
  f.tracks = {track("", {}), track("a", {import_note(0, 96, 60)}), track("b", {import_note(0, 96, 60)})};
  const std::string source = midi_to_tonvel(f, "Synth");
  EXPECT_NE(source.find("    tempo 120bpm\n"), std::string::npos);
  // Only the first written instrument carries the changes, at exact positions.
  EXPECT_NE(source.find("instrument t_a: Synth {\n        at 1/4 { tempo 60bpm }\n"
                        "        at 25/96 { tempo 76.046bpm }\n        play"),
            std::string::npos);
  EXPECT_EQ(source.find("        at ", source.find("t_b")), std::string::npos);
}

TEST(MidiImport, TrimFloatRoundsTheExactValueToThreeDecimals) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {120.0, "120"},   {0.7874, "0.787"}, {93.75, "93.75"}, {0.0, "0"},
      {0.0004, "0"},    {0.0625, "0.062"},  // an exact tie goes to the even digit
      {0.1875, "0.188"}, {0.0025, "0.003"},  // 0.0025 is stored a little above the tie
      {1.0005, "1"},     // and 1.0005 a little below it
      {1e-300, "0"},    {3.576, "3.576"},  {60000000.0, "60000000"},
  };
  // trim_float rounds to three decimals and drops trailing zeros and a bare point: 93.75 stays,
  // 120.0 becomes 120, and both 1e-300 and 0.0004 become 0 with no exponent.
  for (const Case& c : cases) EXPECT_EQ(trim_float(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace tonvel_interop::midi
