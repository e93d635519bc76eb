/*
 * Builds the piano roll's fixed English strings: note and edit counts, the roll's accessible name
 * and value, and the quantise help text, which names the snap mode in lower case.
 */
#include "tonvel_ui/core/studio/piano_roll_texts.hpp"

#include <fmt/format.h>

#include "tonvel_ui/core/text_case.hpp"

namespace tonvel_ui::core::piano_roll_text {

std::string note_count(std::size_t notes) { return fmt::format("{} notes", notes); }

std::string edit_count(std::int64_t edits) { return fmt::format("{} studio edit(s)", edits); }

std::string roll_name(std::string_view track) { return fmt::format("Piano roll of {}", track); }

std::string roll_value(std::size_t notes, std::size_t selected) {
  return fmt::format("{} notes, {} selected", notes, selected);
}

// The snap title goes through lower_case, so a non-ASCII title is lowered correctly as well.
std::string quantise_help(SnapMode snap) {
  return fmt::format(
      "Move the selected notes (or all of them) to the nearest {} line. Non-destructive: discard the edits to "
      "return to the code.",
      lower_case(title(snap)));
}

}  // namespace tonvel_ui::core::piano_roll_text
