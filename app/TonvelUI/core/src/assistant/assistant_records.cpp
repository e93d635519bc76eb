#include "tonvel_ui/core/assistant/assistant_records.hpp"

#include <algorithm>

#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {

bool AssistantMessage::operator==(const AssistantMessage& other) const {
  return id == other.id && role == other.role && same_text(text, other.text);
}

bool AssistantAction::operator==(const AssistantAction& other) const {
  return id == other.id && date == other.date && same_text(tool, other.tool) && same_text(input, other.input) &&
         same_text(result, other.result) && failed == other.failed;
}

bool PatchProposal::operator==(const PatchProposal& other) const {
  const auto same = [](const std::string& a, const std::string& b) { return same_text(a, b); };
  return id == other.id && same_text(path, other.path) && same_text(summary, other.summary) &&
         same_text(old_text, other.old_text) && same_text(new_text, other.new_text) &&
         std::ranges::equal(errors, other.errors, same) && state == other.state;
}

}  // namespace tonvel_ui::core
