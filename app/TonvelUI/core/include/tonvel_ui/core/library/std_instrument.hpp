#pragma once
// The named instruments of the standard library's `std.instruments` module,
// read from its source text without compiling it. The reader is line based
// and shallow: "instrument NAME {" opens a block, the words after "model"
// and "preset" fill it, the first line holding a "}" closes it, and the
// comment line heading each group names the group of the blocks after it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

struct StdInstrument {
  std::string name;    // e.g. "GrandPiano"
  std::string model;   // the engine model; never empty in a parsed result
  std::optional<std::string> preset;
  std::string group;   // the group comment in force when the block opened, or ""

  // The instruments in the order their blocks close. Never fails: text it
  // does not understand gives nothing, an unclosed last block is dropped.
  static std::vector<StdInstrument> parse(std::string_view source);

  friend bool operator==(const StdInstrument&, const StdInstrument&) = default;
};

std::size_t hash_value(const StdInstrument& instrument);

}  // namespace tonvel_ui::core
