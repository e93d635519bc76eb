// The display names of the timeline document: keys and strip outputs.

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "tonvel_driver/timeline/timeline_json.hpp"

namespace tonvel_driver::timeline {

namespace {

// Indexed by the tonic's letter, 0 = C … 6 = B.
constexpr std::array<std::string_view, 7> kLetters{"C", "D", "E", "F", "G", "A", "B"};

}  // namespace

std::optional<std::string> key_name(const tonvel_ir::music::Program& program) {
  if (!program.key) return std::nullopt;
  const tonvel_ir::music::Key& key = *program.key;
  std::string name(kLetters[key.tonic_letter % kLetters.size()]);
  if (key.tonic_accidental == 1) name += '#';
  if (key.tonic_accidental == -1) name += 'b';
  name += ' ';
  name += tonvel_ir::music::mode_facts(key.mode).display_name;
  return name;
}

std::string output_name(const tonvel_ir::music::Program& program, std::optional<std::uint32_t> bus) {
  if (!bus) return "master";
  for (const tonvel_ir::music::Bus& b : program.buses) {
    if (b.id == *bus) return b.name;
  }
  return fmt::format("bus {}", *bus);
}

}  // namespace tonvel_driver::timeline
