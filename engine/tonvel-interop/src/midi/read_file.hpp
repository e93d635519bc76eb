#pragma once
// The reader of Standard MIDI Files behind parse_midi. It reports a failure
// as text rather than through std::expected so that the fuzz target, built
// with a compiler whose library lacks it, can drive it directly.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tonvel_interop/midi/midi_file.hpp"

namespace tonvel_interop::midi {

// Larger files are refused before anything is looked at: with the note
// limit it bounds the reader's time and memory.
inline constexpr std::uint64_t kMaxFileBytes = 64ull * 1024 * 1024;
// Notes closed by a note-off over the whole file; notes closed at the end of
// their track do not count.
inline constexpr std::uint64_t kMaxNotes = 2'000'000;

// Reads the whole file into `out` (which must be fresh). Returns the failure
// text, or nothing on success; after a failure `out` holds no usable result.
[[nodiscard]] std::optional<std::string> read_midi(std::span<const std::uint8_t> bytes, MidiFile& out);

}  // namespace tonvel_interop::midi
