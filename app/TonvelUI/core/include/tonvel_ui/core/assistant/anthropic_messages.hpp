#pragma once
// The wire format of Anthropic's Messages interface: the request body and
// headers the Anthropic client sends, and how it reads an answer.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/assistant/assistant_error.hpp"
#include "tonvel_ui/core/assistant/conversation.hpp"
#include "tonvel_ui/core/json_value.hpp"
#include "tonvel_ui/core/assistant/provider_wire.hpp"

namespace tonvel_ui::core::anthropic_messages {

// One message object per turn, in order. A user turn is its text; tool
// results are one "tool_result" block each, always with "is_error"; an
// assistant turn whose `raw` is an array sends that array back unchanged
// (blocks this client does not read included), any other sends its text
// (when not empty) and one "tool_use" block per call.
JSONValue::Array messages(const std::vector<AssistantTurn>& turns);

// The request body. The system prompt is always sent, as one text block
// marked for the provider's prompt cache; "tools" and "tool_choice" only
// when tools are offered.
[[nodiscard]] std::expected<std::string, JSONWriteError> body(std::string_view model, std::string_view system,
                                                              const std::vector<AssistantTurn>& turns,
                                                              const std::vector<AssistantToolSpec>& tools);

// The request's headers, in the order they are set.
std::vector<HTTPHeader> headers(std::string_view key);

// The reply of an answer with status 200 to 299, bounded (bound_reply):
// malformed with what is wrong when the body is no JSON object
// (read_answer_object), or with "no content" when it holds no list of
// content objects; or the `http` error of any other status.
[[nodiscard]] std::expected<AssistantReply, AssistantError> parse(std::string_view body, std::int64_t status);

}  // namespace tonvel_ui::core::anthropic_messages
