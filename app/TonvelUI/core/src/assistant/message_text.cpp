/*
 * Shapes conversation messages for display. It checks link targets and message length, splits
 * assistant replies into styled inline pieces and picks each role's label. For journal entries it
 * also picks the text shown as an action's input.
 */
#include "tonvel_ui/core/assistant/message_text.hpp"

#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/manual/markdown.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {

bool is_web_target(std::string_view target) {
  return target.starts_with("http://") || target.starts_with("https://");
}

// Asks for one character more than the bound, so a count above the bound means the text is longer.
bool is_long_message(const AssistantMessage& message) {
  // Counting stops just past the bound, however long the text.
  return character_prefix(message.text, kLongMessageCharacters + 1).count > kLongMessageCharacters;
}

std::vector<InlinePiece> message_pieces(const AssistantMessage& message) {
  // User and notice messages get no markdown parsing: one plain piece with the whole text.
  if (message.role != AssistantMessage::Role::Assistant) {
    return {InlinePiece{message.text, {kBubbleTextSize, td::FontWeight::regular}, td::ColorToken::text, std::nullopt}};
  }
  std::vector<InlinePiece> pieces =
      InlineText::pieces(markdown::parse_inline(message.text), kBubbleTextSize, td::FontWeight::regular);
  for (InlinePiece& piece : pieces) {
    if (!piece.link) continue;
    const std::optional<std::string> target = InlineText::target(*piece.link);
    if (target && is_web_target(*target)) continue;
    piece.link.reset();
    piece.color = td::ColorToken::text;
  }
  return pieces;
}

std::string journal_input_shown(const AssistantAction& action, const ShownSourceNames& names) {
  // Only accept and reject records hold a source path, which is shown under its display name;
  // every other input is shown as stored.
  const bool decision =
      action.tool == AssistantAction::kAcceptedByUser || action.tool == AssistantAction::kRejectedByUser;
  return decision ? names.shown_path(action.input) : action.input;
}

std::string_view message_prefix(AssistantMessage::Role role) {
  switch (role) {
    case AssistantMessage::Role::User:
      return "You: ";
    case AssistantMessage::Role::Assistant:
      return "Assistant: ";
    case AssistantMessage::Role::Notice:
      return "Notice: ";
  }
  // Reached only for a role value outside the enumerators listed.
  return "";
}

}  // namespace tonvel_ui::core
