#pragma once
// Small text helpers of the tool's output: valid UTF-8 from arbitrary bytes
// (paths), and padding to a width counted in characters. {fmt} pads by an
// estimate of display width (a wide character counts two), which would shift
// the columns of a table of names, so names are padded here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_cli {

// Every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The text followed (pad_right) or preceded (pad_left) by spaces up to
// `width` characters; a longer text is never cut.
std::string pad_right(std::string_view text, std::size_t width);
std::string pad_left(std::string_view text, std::size_t width);

// "1 track", "2 tracks": the count and the noun, with "s" unless the count
// is one.
std::string counted(std::uint64_t count, std::string_view noun);

// An unsigned decimal integer with at most one leading "+"; nothing for an
// empty text, any other character or overflow.
std::optional<std::uint64_t> read_unsigned(std::string_view text);

}  // namespace tonvel_cli
