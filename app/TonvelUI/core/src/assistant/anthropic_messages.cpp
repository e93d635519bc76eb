#include "tonvel_ui/core/assistant/anthropic_messages.hpp"

#include "assistant/json_reading.hpp"
#include "tonvel_ui/core/assistant/provider_answer.hpp"
#include "tonvel_ui/core/assistant/provider_constants.hpp"

namespace tonvel_ui::core::anthropic_messages {
namespace {

namespace pc = provider_constants;
using tonvel_base::JsonValue;
using Object = JSONValue::Object;
using Array = JSONValue::Array;

// Builders move large members in with emplace: an initializer list copies
// every value it holds, and a transcript's texts run to megabytes.
JSONValue message(std::string_view role, JSONValue content) {
  Object out{{"role", role}};
  out.emplace("content", std::move(content));
  return out;
}

struct MessageOf {
  JSONValue operator()(const AssistantTurn::User& turn) const { return message("user", turn.text); }
  JSONValue operator()(const AssistantTurn::ToolResults& turn) const {
    Array blocks;
    blocks.reserve(turn.outcomes.size());
    for (const ToolOutcome& outcome : turn.outcomes) {
      Object block{{"is_error", outcome.is_error}, {"tool_use_id", outcome.id}, {"type", "tool_result"}};
      block.emplace("content", outcome.content);
      blocks.push_back(std::move(block));
    }
    return message("user", std::move(blocks));
  }
  JSONValue operator()(const AssistantTurn::Assistant& turn) const {
    if (turn.raw && turn.raw->array() != nullptr) return message("assistant", *turn.raw);
    Array blocks;
    blocks.reserve(turn.calls.size() + 1);
    if (!turn.text.empty()) {
      Object block{{"type", "text"}};
      block.emplace("text", turn.text);
      blocks.push_back(std::move(block));
    }
    for (const ToolCall& call : turn.calls) {
      Object block{{"id", call.id}, {"name", call.name}, {"type", "tool_use"}};
      block.emplace("input", call.input);
      blocks.push_back(std::move(block));
    }
    return message("assistant", std::move(blocks));
  }
};

StopKind stop_kind(const std::string& reason, JsonValue answer) {
  if (reason == "end_turn" || reason == "stop_sequence") return {StopKind::End{}};
  if (reason == "tool_use") return {StopKind::ToolUse{}};
  if (reason == "max_tokens") return {StopKind::MaxTokens{}};
  if (reason == "refusal") {
    std::optional<std::string> explanation;
    if (const std::optional<JsonValue> details = json_member(answer, "stop_details")) {
      explanation = json_string_member(*details, "explanation");
    }
    return {StopKind::Refusal{std::move(explanation)}};
  }
  return {StopKind::Other{reason}};
}

// Appends what one content block contributes to the reply. A call whose
// input held an out-of-range number is kept, to be refused on its own.
void read_block(const AnswerDocument& answer, JsonValue block, AssistantReply& reply) {
  const auto type = json_string_member(block, "type");
  if (!type) return;
  if (*type == "text") {
    if (auto text = json_string_member(block, "text")) reply.text += *text;
  } else if (*type == "tool_use") {
    auto id = json_string_member(block, "id");
    auto name = json_string_member(block, "name");
    if (!id || !name) return;
    const std::optional<JsonValue> input = json_member(block, "input");
    bool out_of_range = false;
    ToolCall call{std::move(*id), std::move(*name), input ? answer.keep(*input, &out_of_range) : Object{}};
    if (out_of_range) call.refusal = std::string(kOutOfRangeNumberRefusal);
    reply.calls.push_back(std::move(call));
  }
}

}  // namespace

JSONValue::Array messages(const std::vector<AssistantTurn>& turns) {
  Array out;
  out.reserve(turns.size());
  for (const AssistantTurn& turn : turns) out.push_back(std::visit(MessageOf{}, turn.value));
  return out;
}

std::expected<std::string, JSONWriteError> body(std::string_view model, std::string_view system,
                                                const std::vector<AssistantTurn>& turns,
                                                const std::vector<AssistantToolSpec>& tools) {
  Object request{
      {"fallbacks", "default"},
      {"max_tokens", pc::kAnthropicMaxTokens},
      {"model", model},
      {"output_config", Object{{"effort", "medium"}}},
  };
  Object system_block{{"cache_control", Object{{"type", "ephemeral"}}}, {"type", "text"}};
  system_block.emplace("text", system);
  request.emplace("system", Array{std::move(system_block)});
  request.emplace("messages", messages(turns));
  if (!tools.empty()) {
    Array specs;
    specs.reserve(tools.size());
    for (const AssistantToolSpec& tool : tools) {
      Object spec{{"description", tool.description}, {"name", tool.name}};
      spec.emplace("input_schema", tool.schema);
      specs.push_back(std::move(spec));
    }
    request.emplace("tool_choice", Object{{"type", "auto"}});
    request.emplace("tools", std::move(specs));
  }
  return write_json(JSONValue(std::move(request)));
}

std::vector<HTTPHeader> headers(std::string_view key) {
  return {
      {"content-type", "application/json"},
      {"x-api-key", std::string(key)},
      {"anthropic-version", std::string(pc::kAnthropicVersion)},
      {"anthropic-beta", std::string(pc::kAnthropicBeta)},
  };
}

std::expected<AssistantReply, AssistantError> parse(std::string_view body, std::int64_t status) {
  const std::expected<AnswerDocument, AssistantError> document = read_success_answer(body, status);
  if (!document) return std::unexpected(document.error());
  const JsonValue answer = document->root();
  const std::optional<JsonValue> content = json_member(answer, "content");
  if (!is_list_of_objects(content)) return std::unexpected(AssistantError::malformed("no content"));

  AssistantReply reply;
  for (JsonValue block : content->children()) read_block(*document, block, reply);
  reply.stop = stop_kind(json_string_member(answer, "stop_reason").value_or(""), answer);
  // An answer with an out-of-range number cannot be sent back as it came.
  if (!document->has_out_of_range_numbers()) reply.raw = JSONValue::from(*content);
  finish_reply(reply, *document, "input_tokens", "output_tokens");
  return reply;
}

}  // namespace tonvel_ui::core::anthropic_messages
