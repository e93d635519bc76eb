// export and import as a process: a MIDI round trip, MusicXML, the
// extension rule, an existing output, and the instrument name check.

#include <gtest/gtest.h>

#include <filesystem>

#include "program_run.hpp"
#include "sources.hpp"

namespace tonvel_cli::testing {
namespace {

namespace fs = std::filesystem;

class Interchange : public TempFolder {};

TEST_F(Interchange, MidiRoundTripAndMusicXml) {
  write("song.tonvel", kSong);
  Ran midi = run({"export", "song.tonvel", "-o", "song.MID"});
  ASSERT_EQ(midi.code, 0) << midi.err;
  const std::string bytes = read("song.MID");
  EXPECT_TRUE(bytes.starts_with("MThd"));
  EXPECT_EQ(midi.out, "song.MID: " + std::to_string(bytes.size()) + " bytes\n");

  Ran source = run({"import", "song.MID", "--instrument", "Flute"});
  ASSERT_EQ(source.code, 0) << source.err;
  EXPECT_NE(source.out.find("Flute"), std::string::npos) << source.out;
  write("back.tonvel", source.out);
  // The imported piece compiles back to the same two notes.
  Ran check = run({"check", "back.tonvel"});
  EXPECT_EQ(check.code, 0) << check.err << source.out;
  EXPECT_NE(check.out.find("2 notes"), std::string::npos) << check.out;

  // Letters, digits and underscores only; the registry is not asked.
  Ran blank = run({"import", "song.MID", "--instrument", "grand piano"});
  EXPECT_EQ(blank.code, 2);
  EXPECT_EQ(blank.err, "tonvel: --instrument must be an instrument name\nTry `tonvel help`.\n");

  Ran xml = run({"export", "song.tonvel", "--output", "song.MusicXML"});
  ASSERT_EQ(xml.code, 0) << xml.err;
  EXPECT_NE(read("song.MusicXML").find("<score-partwise"), std::string::npos);
}

TEST_F(Interchange, WarningsOfAnExportFollowTheWrittenFile) {
  write("ninth.tonvel",
        "composition \"Ninth\" {\n    instrument lead: synth {\n        play C4 duration 1/9\n    }\n}\n");
  Ran ran = run({"export", "ninth.tonvel", "-o", "ninth.musicxml"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.err,
            "tonvel: warning: lead: durations finer than a 128th or irregular tuplets were quantised (total 1/128 "
            "of a whole note)\n");
  EXPECT_EQ(ran.out, "ninth.musicxml: " + std::to_string(read("ninth.musicxml").size()) + " bytes\n");
}

TEST_F(Interchange, RefusalsLeaveFilesAlone) {
  write("song.tonvel", kSong);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {{"export", "song.tonvel"}, 2, "tonvel export: --output <path> is required\nTry `tonvel help`.\n"},
      {{"export", "song.tonvel", "-o", "song.txt"},
       2,
       "tonvel: cannot export to '.txt': use .mid or .musicxml\nTry `tonvel help`.\n"},
      {{"export", "song.tonvel", "-o", "song"}, 2, "tonvel: cannot export to '.': use .mid or .musicxml\nTry `tonvel help`.\n"},
      {{"export", "song.tonvel", "-o", "kept.mid"}, 3, "tonvel: kept.mid already exists (use --force to replace it)\n"},
      {{"import", "missing.mid"}, 3, "tonvel: missing.mid: No such file or directory\n"},
  };
  write("kept.mid", "keep me");
  for (const Case& c : cases) {
    Ran ran = run(c.args);
    EXPECT_EQ(ran.code, c.code) << c.args.back();
    EXPECT_EQ(ran.err, c.err) << c.args.back();
  }
  EXPECT_EQ(read("kept.mid"), "keep me");
  EXPECT_FALSE(fs::exists(dir_ / "song.txt"));
  // A file that is not MIDI is refused with the reader's reason.
  Ran bad = run({"import", "song.tonvel"});
  EXPECT_EQ(bad.code, 3);
  EXPECT_TRUE(bad.err.starts_with("tonvel: song.tonvel: ")) << bad.err;
}

// A tempo of 1 us per quarter (60,000,000 bpm) and a 65/4 metre, as a file
// may hold: the import clamps both into the language's ranges, says so on
// standard error after the text, and the text compiles.
TEST_F(Interchange, ImportClampsWhatTheLanguageRefuses) {
  const std::string track_events = std::string("\x00\xFF\x51\x03\x00\x00\x01", 7) +  // tempo 1 us
                                   std::string("\x00\xFF\x58\x04\x41\x02\x18\x08", 8) +  // 65/4
                                   "\x00\x90\x3C\x64" "\x60\x80\x3C\x40" + std::string("\x00\xFF\x2F\x00", 4);
  write("fast.mid", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21) +
                        static_cast<char>(track_events.size()) + track_events);
  Ran ran = run({"import", "fast.mid", "-o", "fast.tonvel"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.err,
            "tonvel: warning: tempo 60000000 bpm at tick 0 is outside [1, 1000] bpm; written as 1000bpm\n"
            "tonvel: warning: signature 65/4 has a numerator outside 1-64; written as 64/4\n");
  const std::string source = read("fast.tonvel");
  EXPECT_NE(source.find("    tempo 1000bpm\n    signature 64/4\n"), std::string::npos) << source;
  Ran check = run({"check", "fast.tonvel"});
  EXPECT_EQ(check.code, 0) << check.err << source;
}

// An import that would not fit in a source is refused, naming the limit,
// and writes nothing: every command would refuse to read it. A long
// instrument name, written once per track, takes 42 one-note tracks there.
TEST_F(Interchange, ImportRefusesWhatASourceCannotHold) {
  const std::string track = std::string("MTrk\0\0\0\x0C", 8) + std::string("\x00\x90\x3C\x64\x60\x80\x3C\x40", 8) +
                            std::string("\x00\xFF\x2F\x00", 4);
  std::string file = std::string("MThd\0\0\0\x06\0\x01\0\x2A\0\x60", 14);
  for (int i = 0; i < 42; ++i) file += track;
  write("many.mid", file);
  const std::string instrument(100000, 'x');
  Ran ran = run({"import", "many.mid", "--instrument", instrument, "-o", "many.tonvel"});
  EXPECT_EQ(ran.code, 3);
  EXPECT_TRUE(ran.err.starts_with("tonvel: many.mid: the imported source would be ")) << ran.err;
  EXPECT_TRUE(ran.err.ends_with(" bytes, larger than 4 MiB; nothing was written\n")) << ran.err;
  EXPECT_FALSE(fs::exists(dir_ / "many.tonvel"));
  // Nor on standard output.
  Ran shown = run({"import", "many.mid", "--instrument", instrument});
  EXPECT_EQ(shown.code, 3);
  EXPECT_EQ(shown.out, "");
}

}  // namespace
}  // namespace tonvel_cli::testing
