#include "tonvel_ui/core/assistant/message_text.hpp"

#include "tonvel_ui/core/manual/markdown.hpp"

namespace tonvel_ui::core {

namespace td = tonvel_design::core;

bool is_web_target(std::string_view target) {
  return target.starts_with("http://") || target.starts_with("https://");
}

std::vector<InlinePiece> message_pieces(const AssistantMessage& message) {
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

std::string_view message_prefix(AssistantMessage::Role role) {
  switch (role) {
    case AssistantMessage::Role::User:
      return "You: ";
    case AssistantMessage::Role::Assistant:
      return "Assistant: ";
    case AssistantMessage::Role::Notice:
      return "Notice: ";
  }
  return "";
}

}  // namespace tonvel_ui::core
