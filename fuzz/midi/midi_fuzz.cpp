// Reads arbitrary bytes as a MIDI file and imports what reads. Checks:
// nothing crashes or allocates without bound; a file that reads keeps the
// reader's promises (notes of at least one tick, sorted by start and key,
// keys and velocities in range; tempos and metres strictly ascending) and
// imports into a source that begins and ends as every import does, with
// tempos and metres the language accepts and no control characters.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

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

// The number at the start of `text` and what follows it.
template <typename Number>
bool leading_number(std::string_view text, Number& value, std::string_view& rest) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) return false;
  rest = text.substr(static_cast<std::size_t>(end - text.data()));
  return true;
}

// Every tempo and metre the import writes lies within the language's
// ranges: [1, 1000] bpm and a numerator of 1 to 64. They stand on lines of
// their own (the opening ones) or in the "at" lines of tempo changes.
void check_ranges(std::string_view source) {
  constexpr std::string_view kTempo = "    tempo ";
  constexpr std::string_view kChange = "{ tempo ";
  constexpr std::string_view kSignature = "    signature ";
  bool signature_seen = false;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    std::string_view rest;
    if (line.starts_with(kTempo) || (line.starts_with("        at ") && line.find(kChange) != line.npos)) {
      line.remove_prefix(line.starts_with(kTempo) ? kTempo.size() : line.find(kChange) + kChange.size());
      double bpm = 0;
      if (!leading_number(line, bpm, rest) || !rest.starts_with("bpm") || bpm < 1.0 || bpm > 1000.0) {
        fail("tempo outside the language's range");
      }
    } else if (line.starts_with(kSignature)) {
      unsigned numerator = 0;
      if (!leading_number(line.substr(kSignature.size()), numerator, rest) || !rest.starts_with('/') ||
          numerator < 1 || numerator > 64) {
        fail("signature outside the language's range");
      }
      signature_seen = true;
    }
  }
  if (!signature_seen) fail("no signature");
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
  check_ranges(source);
  // Names from the file are escaped or mapped: the text carries no control
  // character but its line feeds.
  for (const char c : source) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) fail("a control character in the imported text");
  }
  return 0;
}
