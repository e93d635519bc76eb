#pragma once
// What the assistant workspace writes for a message and a journal row: the
// styled pieces of a message bubble, its spoken prefix, and whether a
// journal row shows its input.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/assistant/assistant_records.hpp"
#include "tonvel_ui/core/documentation/inline_text.hpp"
#include "tonvel_ui/core/file_names.hpp"

namespace tonvel_ui::core {

// The bubble's text size, in points.
inline constexpr double kBubbleTextSize = 13;

// A message longer than this many characters is shown as plain text, as
// written, in a bubble of kLongMessageLines lines that scrolls: reading a
// long answer's inline styles and laying all of it out at once costs the
// main thread far more than it gives the reader.
inline constexpr std::size_t kLongMessageCharacters = 8000;
inline constexpr int kLongMessageLines = 20;

bool is_long_message(const AssistantMessage& message);

// A bubble's text. A model's answer is read by the manual's inline reader
// (code spans, strong, emphasis, links); a link stays a link only when its
// target is an http or https address, any other shows as its text. The
// user's messages and the notices are one plain piece, as written. No text
// is ever read as markup.
std::vector<InlinePiece> message_pieces(const AssistantMessage& message);

// What assistive technologies say before a bubble's text: "You: ",
// "Assistant: " or "Notice: ".
std::string_view message_prefix(AssistantMessage::Role role);

// Whether a link target may be opened from a bubble.
bool is_web_target(std::string_view target);

// A journal row shows its input unless it is "" or exactly "{}".
constexpr bool journal_shows_input(std::string_view input) { return !input.empty() && input != "{}"; }

// A journal row's input as shown: a decision's path by the name the user
// knows the file by (a lone file's as opened); a tool's input as recorded.
std::string journal_input_shown(const AssistantAction& action, const ShownSourceNames& names);

}  // namespace tonvel_ui::core
