/*
 * Wraps read_midi in a std::expected: a fresh MidiFile is filled, and any failure text becomes the
 * unexpected value.
 */
#include "tonvel_interop/midi/parse.hpp"

#include "midi/read_file.hpp"

namespace tonvel_interop::midi {

std::expected<MidiFile, std::string> parse_midi(std::span<const std::uint8_t> bytes) {
  MidiFile file;
  if (std::optional<std::string> failure = read_midi(bytes, file)) {
    return std::unexpected(std::move(*failure));
  }
  return file;
}

}  // namespace tonvel_interop::midi
