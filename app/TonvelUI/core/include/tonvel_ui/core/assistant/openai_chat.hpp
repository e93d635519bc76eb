#pragma once
// The wire format of the chat-completions interface that OpenAI, OpenRouter
// and local model servers speak: the request body and headers of the
// OpenAI-compatible client, and how it reads an answer.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/assistant/assistant_error.hpp"
#include "tonvel_ui/core/assistant/conversation.hpp"
#include "tonvel_ui/core/json_value.hpp"
#include "tonvel_ui/core/assistant/provider_kind.hpp"
#include "tonvel_ui/core/assistant/provider_wire.hpp"

namespace tonvel_ui::core::openai_chat {

// The system message (always, even empty), then the turns in order: an
// assistant turn as its text (possibly "") with "tool_calls" only when it
// has calls, each call's input as compact JSON text; one "tool" message per
// tool outcome (whether it failed is not sent). `raw` is ignored.
JSONValue::Array messages(std::string_view system, const std::vector<AssistantTurn>& turns);

// The request body: "messages", "model" (even when empty) and, only when
// tools are offered, "tools".
[[nodiscard]] std::expected<std::string, JSONWriteError> body(std::string_view model, std::string_view system,
                                                              const std::vector<AssistantTurn>& turns,
                                                              const std::vector<AssistantToolSpec>& tools);

// The request's headers, in the order they are set. The key goes only to a
// kind that needs one (a server on this computer never receives it), and
// only when there is one; OpenRouter also gets the application's title.
std::vector<HTTPHeader> headers(AssistantProviderKind kind, std::string_view key);

// The reply of an answer with status 200 to 299, bounded (bound_reply):
// malformed with what is wrong when the body is no JSON object
// (read_answer_object), or with "no choices" unless its first choice holds
// a message object; or the `http` error of any other status. Only the
// first choice is read.
[[nodiscard]] std::expected<AssistantReply, AssistantError> parse(std::string_view body, std::int64_t status);

}  // namespace tonvel_ui::core::openai_chat
