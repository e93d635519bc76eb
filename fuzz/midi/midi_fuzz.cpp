// Reads arbitrary bytes as a MIDI file and imports what reads. Checks:
// nothing crashes or allocates without bound; a file that reads keeps the
// reader's promises (notes of at least one tick, sorted by start and key,
// keys and velocities in range; tempos and metres strictly ascending) and
// imports into a source that begins and ends as every import does.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "midi/read_file.hpp"
#include "tonvel_interop/midi/import.hpp"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void check(const tonvel_interop::midi::MidiFile& f) {
  if (f.format > 1 || f.division == 0 || f.division > 32767) fail("header values out of range");
  for (const auto& t : f.tracks) {
    for (std::size_t i = 0; i < t.notes.size(); ++i) {
      const auto& n = t.notes[i];
      if (n.duration < 1 || n.key > 127 || n.velocity < 1 || n.velocity > 127 || n.channel > 15) {
        fail("note out of range");
      }
      if (i > 0) {
        const auto& p = t.notes[i - 1];
        if (p.start > n.start || (p.start == n.start && p.key > n.key)) fail("notes out of order");
      }
    }
  }
  for (std::size_t i = 1; i < f.tempos.size(); ++i) {
    if (f.tempos[i - 1].tick >= f.tempos[i].tick) fail("tempos not strictly ascending");
  }
  for (std::size_t i = 1; i < f.signatures.size(); ++i) {
    if (f.signatures[i - 1].tick >= f.signatures[i].tick) fail("signatures not strictly ascending");
  }
  for (const auto& t : f.tempos) {
    if (t.micros_per_quarter == 0 || t.micros_per_quarter > 16777215) fail("tempo out of range");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tonvel_interop::midi::MidiFile file;
  if (tonvel_interop::midi::read_midi(std::span<const std::uint8_t>(data, size), file)) return 0;
  check(file);
  const std::string source = tonvel_interop::midi::midi_to_tonvel(file, "GrandPiano");
  if (source.rfind("import std.music\nimport std.instruments\n\ncomposition \"", 0) != 0 ||
      !source.ends_with("\n}\n")) {
    fail("import text malformed");
  }
  return 0;
}
