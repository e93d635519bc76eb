// Reading Standard MIDI Files: refusals with their exact texts, and what a
// readable file yields (note pairing, running status, tempo and metre,
// names and title).

#include <gtest/gtest.h>

#include "smf_bytes.hpp"
#include "tonvel_interop/midi/parse.hpp"

namespace tonvel_interop::midi {
namespace {

using test::Bytes;
using test::concat;
using test::header;
using test::meta_event;
using test::put;
using test::smf;

std::string error_of(const Bytes& bytes) {
  const auto r = parse_midi(bytes);
  return r ? std::string("(read)") : r.error();
}

MidiFile read(const Bytes& bytes) {
  auto r = parse_midi(bytes);
  EXPECT_TRUE(r.has_value()) << r.error();
  return r ? *r : MidiFile{};
}

// One track's notes as (start, duration, key, velocity, channel).
MidiNote reader_note(std::uint64_t start, std::uint64_t duration, int key, int velocity = 64, int channel = 0) {
  return MidiNote{start, duration, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity),
                  static_cast<std::uint8_t>(channel)};
}

Bytes body(std::initializer_list<int> bytes) {
  Bytes b;
  put(b, bytes);
  return b;
}

TEST(MidiReader, RefusesBrokenAndHostileFilesWithTheirTexts) {
  const std::string past = "chunk length runs past the end of the file";
  const Bytes good_header = header(1, 1, 96);
  struct Case {
    const char* what;
    Bytes bytes;
    std::string error;
  };
  const Case cases[] = {
      {"empty file", {}, past},
      {"three bytes", body({'M', 'T', 'h'}), past},
      {"other magic", body({'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}),
       "not a Standard MIDI File (missing MThd)"},
      {"cut in the header length", body({'M', 'T', 'h', 'd', 0, 0}), past},
      {"header of 5 bytes", body({'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0}),
       "header chunk is too short"},
      {"format 2", header(2, 1, 96), "SMF format 2 is not supported (only 0 and 1)"},
      {"format 2 cut short", body({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0}), past},
      {"header rest past the end", body({'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 1, 0, 96}),
       past},
      {"SMPTE division", header(1, 1, 0xE250), "SMPTE time division is not supported"},
      {"division zero", header(0, 1, 0), "time division is zero"},
      {"track length past the end", concat({good_header, test::chunk_bytes("MTrk", body({0, 0xFF, 0x2F, 0}), 5)}),
       past},
      {"stray bytes before an announced track", concat({header(1, 2, 96), body({'M', 'T', 'r'})}), past},
      {"five-byte delta", smf(1, 96, {body({0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 60, 64})}),
       "variable-length quantity longer than 4 bytes"},
      {"delta cut at the end", smf(1, 96, {body({0x81})}), "unexpected end of file"},
      {"note cut at the end", smf(1, 96, {body({0, 0x90, 60})}), "unexpected end of file"},
      {"data byte first", smf(1, 96, {body({0, 60, 64})}),
       "running status without a previous status byte"},
      {"meta does not start a running status", smf(1, 96, {body({0, 0xFF, 0x01, 0, 0, 60, 64})}),
       "running status without a previous status byte"},
      {"system message", smf(1, 96, {body({0, 0xF1, 0})}), "unexpected system message inside a track"},
      {"realtime byte", smf(1, 96, {body({0, 0xF8})}), "unexpected system message inside a track"},
      {"huge SysEx length", smf(1, 96, {body({0, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2})}), past},
      {"meta data past its chunk", smf(1, 96, {body({0, 0xFF, 0x03, 10, 'a'}), body({0, 0xFF, 0x2F, 0})}),
       past},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.bytes), c.error) << c.what;
}

TEST(MidiReader, SizeLimitIsSixtyFourMebibytesInclusive) {
  // A header announcing one track, then one unknown chunk filling the file.
  constexpr std::size_t kLimit = 64u * 1024 * 1024;
  Bytes file = header(1, 1, 96);
  test::put_text(file, "XFIL");
  test::put_u32(file, static_cast<std::uint32_t>(kLimit - file.size() - 4));
  file.resize(kLimit, 0);
  const MidiFile read_file = read(file);
  EXPECT_TRUE(read_file.tracks.empty());
  file.push_back(0);
  EXPECT_EQ(error_of(file), "file is larger than 64 MiB");
}

TEST(MidiReader, NoteLimitCountsOnlyNotesClosedByNoteOffs) {
  // Each note: on at delta 0 (running status), off one tick later.
  auto notes_file = [](std::size_t count, bool close) {
    Bytes b = body({0, 0x90, 60, 64});
    b.reserve(count * 6 + 8);
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) put(b, {0, 60, 64});
      if (close) put(b, {1, 60, 0});
    }
    if (!close) put(b, {1, 0xFF, 0x2F, 0});
    return smf(0, 96, {b});
  };
  EXPECT_EQ(read(notes_file(2'000'000, true)).tracks[0].notes.size(), 2'000'000u);
  EXPECT_EQ(error_of(notes_file(2'000'001, true)), "more than 2000000 notes");
  // Left open and closed at the end of the track: not counted.
  EXPECT_EQ(read(notes_file(2'000'001, false)).tracks[0].notes.size(), 2'000'001u);
}

TEST(MidiReader, PairsNoteOffsWithTheOldestOpenNote) {
  const MidiFile f = read(smf(0, 96, {body({
                                          0, 0x90, 60, 10,   // first C at 0
                                          10, 0x90, 60, 20,  // second C at 10
                                          0, 0x91, 60, 30,   // C on channel 1 at 10
                                          5, 0x80, 60, 99,   // ends the first C at 15
                                          5, 0x90, 60, 0,    // velocity 0: ends the second at 20
                                          0, 0x81, 60, 0,    // channel 1 ends at 20
                                          0, 0x80, 61, 0,    // nothing open: ignored
                                      })}));
  ASSERT_EQ(f.tracks.size(), 1u);
  EXPECT_EQ(f.tracks[0].notes,
            (std::vector<MidiNote>{reader_note(0, 15, 60, 10), reader_note(10, 10, 60, 20), reader_note(10, 10, 60, 30, 1)}));
}

TEST(MidiReader, ManyOpenNotesOfOneKeyCloseOldestFirst) {
  // Three Cs open, two closed, one more opened, then the rest closed: each
  // note-off still ends the oldest C left.
  const MidiFile f = read(smf(0, 96, {body({
                                          0, 0x90, 60, 1, 1, 60, 2, 1, 60, 3,  // on at 0, 1, 2
                                          1, 0x80, 60, 0, 1, 60, 0,            // off at 3, 4
                                          1, 0x90, 60, 4,                      // on at 5
                                          1, 0x80, 60, 0, 1, 60, 0,            // off at 6, 7
                                      })}));
  EXPECT_EQ(f.tracks[0].notes,
            (std::vector<MidiNote>{reader_note(0, 3, 60, 1), reader_note(1, 3, 60, 2), reader_note(2, 4, 60, 3), reader_note(5, 2, 60, 4)}));
}

TEST(MidiReader, RunningStatusSurvivesMetaAndSysEx) {
  const MidiFile f = read(smf(0, 96, {body({
                                          0, 0x90, 60, 64,            // sets the running status
                                          0, 0xFF, 0x01, 1, 'x',      // a text event
                                          0, 0xF0, 2, 0x7E, 0xF7,     // a SysEx
                                          0, 64, 64,                  // E, running status
                                          4, 0x3C, 0x80,              // C off: data bytes modulo 128
                                          4, 64, 0,                   // E off
                                          0, 0xC0, 5,                 // program change: one data byte
                                          0, 0xE0, 0, 64,             // pitch bend: ignored
                                      })}));
  EXPECT_EQ(f.tracks[0].notes, (std::vector<MidiNote>{reader_note(0, 4, 60), reader_note(0, 8, 64)}));
}

TEST(MidiReader, ZeroLengthNotesAreDroppedAndOpenNotesEndWithTheTrack) {
  const MidiFile f = read(smf(0, 96, {body({
                                          0, 0x90, 60, 64,  // open until the last event
                                          0, 0x90, 62, 64, 0, 0x80, 62, 0,  // on and off at 0
                                          8, 0x90, 64, 64,  // open, starts on the last tick
                                          0, 0xFF, 0x2F, 0,
                                          0, 0x80, 60, 0,   // after the end: never read
                                      })}));
  EXPECT_EQ(f.tracks[0].notes, (std::vector<MidiNote>{reader_note(0, 8, 60)}));
}

TEST(MidiReader, NotesSortByStartThenKeyKeepingCloseOrderForTies) {
  const MidiFile f = read(smf(0, 96, {body({
                                          0, 0x90, 67, 1, 0, 0x90, 60, 2, 0, 0x91, 60, 3,
                                          2, 0x81, 60, 0,  // channel 1's C closes first
                                          0, 0x80, 60, 0, 0, 0x80, 67, 0,
                                      })}));
  EXPECT_EQ(f.tracks[0].notes,
            (std::vector<MidiNote>{reader_note(0, 2, 60, 3, 1), reader_note(0, 2, 60, 2), reader_note(0, 2, 67, 1)}));
}

TEST(MidiReader, TemposAndSignaturesKeepTheFirstPerTickAcrossTracks) {
  Bytes conductor = body({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20});  // 500000 at 0
  put(conductor, {0, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40});            // same tick: dropped
  put(conductor, {0, 0xFF, 0x51, 2, 0x01, 0x00});                  // wrong length
  put(conductor, {10, 0xFF, 0x51, 3, 0, 0, 0});                    // zero at 10
  put(conductor, {0, 0xFF, 0x58, 4, 6, 3, 24, 8});                 // 6/8 at 10
  put(conductor, {0, 0xFF, 0x58, 2, 0, 2});                        // numerator 0
  put(conductor, {5, 0xFF, 0x58, 2, 3, 7});                        // 2^7
  Bytes second = body({10, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0});      // 600000 at 10
  put(second, {0, 0xFF, 0x58, 2, 2, 1});                           // 2/2 at 10: dropped
  put(second, {5, 0xFF, 0x58, 2, 255, 6});                         // 255/64 at 15
  const MidiFile f = read(smf(1, 96, {conductor, second}));
  EXPECT_EQ(f.tempos, (std::vector<MidiTempo>{{0, 500000}, {10, 600000}}));
  EXPECT_EQ(f.signatures, (std::vector<MidiSignature>{{10, 6, 8}, {15, 255, 64}}));
}

TEST(MidiReader, TitleIsTheFirstNameOfTheFirstTrackInFormatOne) {
  Bytes first = concat({meta_event(0x03, " \t Song\xC2\xA0"), meta_event(0x03, "Renamed")});
  const Bytes second = meta_event(0x03, "Bass \xFF");
  const MidiFile f = read(smf(1, 96, {first, second}));
  EXPECT_EQ(f.title, "Song");
  ASSERT_EQ(f.tracks.size(), 2u);
  EXPECT_EQ(f.tracks[0].name, "Renamed");
  EXPECT_EQ(f.tracks[1].name, "Bass \xEF\xBF\xBD");  // the invalid byte became U+FFFD

  const MidiFile zero = read(smf(0, 96, {first}));
  EXPECT_FALSE(zero.title.has_value());
  EXPECT_EQ(zero.tracks[0].name, "Renamed");
  // A first track without a name leaves the title to nobody.
  const MidiFile unnamed = read(smf(1, 96, {body({}), second}));
  EXPECT_FALSE(unnamed.title.has_value());
}

TEST(MidiReader, ChunkCountsFollowTheHeader) {
  const Bytes empty_track = test::chunk_bytes("MTrk", {});
  const Bytes junk = test::chunk_bytes("XJNK", body({1, 2, 3}));
  // Unknown chunks are skipped; an empty MTrk is a track.
  MidiFile f = read(concat({header(1, 2, 96), junk, empty_track, junk, empty_track}));
  EXPECT_EQ(f.tracks.size(), 2u);
  EXPECT_EQ(f.tracks[1], MidiTrack{});
  // Fewer than announced is no error; beyond the announced count nothing is
  // looked at, not even a broken chunk.
  EXPECT_EQ(read(concat({header(1, 3, 96), empty_track})).tracks.size(), 1u);
  EXPECT_EQ(read(concat({header(1, 1, 96), empty_track, body({'M', 'T', 'r', 'k', 0xFF})})).tracks.size(),
            1u);
  EXPECT_EQ(read(header(1, 0, 96)).tracks.size(), 0u);
}

TEST(MidiReader, AMillionTrackChunksReadOnlyTheAnnouncedOnes) {
  // The header can announce at most 65,535 tracks; the file holds a million.
  Bytes file = header(1, 0xFFFF, 96);
  const Bytes empty_track = test::chunk_bytes("MTrk", {});
  file.reserve(file.size() + 1'000'000 * empty_track.size());
  for (int i = 0; i < 1'000'000; ++i) file.insert(file.end(), empty_track.begin(), empty_track.end());
  EXPECT_EQ(read(file).tracks.size(), 65535u);
}

}  // namespace
}  // namespace tonvel_interop::midi
