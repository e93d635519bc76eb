#pragma once
// Reading a Standard MIDI File of format 0 or 1 with ticks per quarter note.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "tonvel_interop/midi/midi_file.hpp"

namespace tonvel_interop::midi {

// The whole file's bytes in, the file's tempos, metres and tracks of
// finished notes out; or one short lower-case text saying why the file was
// refused (no partial result). Files above 64 MiB are refused unread.
// Keeps no state; safe on any bytes.
[[nodiscard]] std::expected<MidiFile, std::string> parse_midi(std::span<const std::uint8_t> bytes);

}  // namespace tonvel_interop::midi
