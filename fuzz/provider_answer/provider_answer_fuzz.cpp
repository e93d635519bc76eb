// A provider's answer as the assistant's two clients read it: any bytes as
// the body, under a status that is a success or a refusal. Byte 0 picks the
// wire (bit 0: Anthropic's Messages or the chat completions that OpenAI and
// local model servers speak) and the status (bits 1 to 3); the rest is the
// body. Every answer is read or refused; a crash, a sanitizer report or a
// runaway is a finding, and so is a reply whose tool inputs do not read
// back from their own text, or whose text passes the bound on what is
// kept of an answer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tonvel_ui/core/assistant/anthropic_messages.hpp"
#include "tonvel_ui/core/assistant/openai_chat.hpp"
#include "tonvel_ui/core/assistant/provider_answer.hpp"

namespace {

using tonvel_ui::core::AssistantError;
using tonvel_ui::core::AssistantReply;
using tonvel_ui::core::JSONValue;

constexpr std::int64_t kStatuses[] = {200, 201, 299, 400, 401, 429, 500, 529};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::int64_t status = kStatuses[(pick >> 1) & 7];
  const std::expected<AssistantReply, AssistantError> reply =
      pick & 1 ? tonvel_ui::core::openai_chat::parse(body, status)
               : tonvel_ui::core::anthropic_messages::parse(body, status);
  if (!reply) {
    if (reply.error().error_description().empty()) std::abort();
    return 0;
  }
  // At most four bytes a character, and the note.
  if (reply->text.size() > 4 * tonvel_ui::core::kMaxAnswerCharacters + tonvel_ui::core::kAnswerCutNote.size()) {
    std::abort();
  }
  for (const auto& call : reply->calls) {
    const auto again = JSONValue::parse(call.input.text());
    if (!again || *again != call.input) std::abort();
  }
  return 0;
}
