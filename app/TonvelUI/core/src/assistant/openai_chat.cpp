/*
 * Builds requests for a chat-completions style API and reads its answers. messages turns the
 * transcript into a system message followed by user, assistant and tool messages. body adds the
 * model and the tool specs and writes JSON, and headers adds the content type, a bearer key and an
 * OpenRouter title. parse reads the answer through read_success_answer, takes the first choice and
 * collects its tool calls, then maps the finish reason. finish_reply then sets the token counts
 * and model and bounds the text.
 */
#include "tonvel_ui/core/assistant/openai_chat.hpp"

#include "assistant/json_reading.hpp"
#include "tonvel_ui/core/assistant/provider_answer.hpp"
#include "tonvel_ui/core/assistant/provider_constants.hpp"

namespace tonvel_ui::core::openai_chat {
namespace {

namespace pc = provider_constants;
using tonvel_base::JsonKind;
using tonvel_base::JsonValue;
using Object = JSONValue::Object;
using Array = JSONValue::Array;

// Builders move large members in with emplace: an initializer list copies
// every value it holds, and a transcript's texts run to megabytes.
Object chat_message(std::string_view role, const std::string& content) {
  Object out{{"role", role}};
  out.emplace("content", content);
  return out;
}

// A user turn gives one message. An assistant turn gives one message, with "tool_calls" only when
// it made calls. A tool-results turn gives one "tool" message per outcome, tied to its call by
// "tool_call_id".
void append_messages(Array& out, const AssistantTurn& turn) {
  if (const auto* user = std::get_if<AssistantTurn::User>(&turn.value)) {
    out.push_back(chat_message("user", user->text));
  } else if (const auto* reply = std::get_if<AssistantTurn::Assistant>(&turn.value)) {
    Object message = chat_message("assistant", reply->text);
    if (!reply->calls.empty()) {
      Array calls;
      calls.reserve(reply->calls.size());
      for (const ToolCall& call : reply->calls) {
        Object function{{"name", call.name}};
        // Arguments are sent as JSON text inside a string, not as a nested object.
        function.emplace("arguments", call.input.text());
        Object entry{{"id", call.id}, {"type", "function"}};
        entry.emplace("function", std::move(function));
        calls.push_back(std::move(entry));
      }
      message.emplace("tool_calls", std::move(calls));
    }
    out.push_back(std::move(message));
  } else {
    // Any turn that is neither User nor Assistant is read as ToolResults.
    for (const ToolOutcome& outcome : std::get<AssistantTurn::ToolResults>(turn.value).outcomes) {
      Object message = chat_message("tool", outcome.content);
      message.emplace("tool_call_id", outcome.id);
      out.push_back(std::move(message));
    }
  }
}

// A call needs a string id, a function object and a string name. Its
// arguments are JSON text (a bare scalar allowed); absent, not a string or
// not JSON, they read as an empty object. Arguments holding an out-of-range
// number are kept (the number as null), and the call is refused on its own.
std::optional<ToolCall> read_call(JsonValue entry) {
  auto id = json_string_member(entry, "id");
  const std::optional<JsonValue> function = json_member(entry, "function");
  if (!id || !function || function->kind() != JsonKind::Object) return std::nullopt;
  auto name = json_string_member(*function, "name");
  if (!name) return std::nullopt;
  // Input starts as an empty object and stays so when the arguments are missing, not a string or
  // not JSON.
  ToolCall call{std::move(*id), std::move(*name), Object{}};
  if (auto arguments = json_string_member(*function, "arguments")) {
    if (const auto parsed = read_answer_json(*arguments)) {
      bool out_of_range = false;
      call.input = parsed->keep(parsed->root(), &out_of_range);
      // The call is still returned with its input; only the refusal marks it.
      if (out_of_range) call.refusal = std::string(kOutOfRangeNumberRefusal);
    }
  }
  return call;
}

// An unknown reason, "" included, is kept as Other with its own text.
StopKind finish_kind(const std::string& reason) {
  if (reason == "stop") return {StopKind::End{}};
  if (reason == "length") return {StopKind::MaxTokens{}};
  if (reason == "content_filter") return {StopKind::Refusal{}};
  return {StopKind::Other{reason}};
}

}  // namespace

JSONValue::Array messages(std::string_view system, const std::vector<AssistantTurn>& turns) {
  Array out;
  // Only a lower bound: a tool-results turn can add several messages.
  out.reserve(turns.size() + 1);
  Object first{{"role", "system"}};
  first.emplace("content", system);
  out.push_back(std::move(first));
  for (const AssistantTurn& turn : turns) append_messages(out, turn);
  return out;
}

std::expected<std::string, JSONWriteError> body(std::string_view model, std::string_view system,
                                                const std::vector<AssistantTurn>& turns,
                                                const std::vector<AssistantToolSpec>& tools) {
  Object request{{"model", model}};
  request.emplace("messages", messages(system, turns));
  // The "tools" member is left out entirely when no tools are given.
  if (!tools.empty()) {
    Array specs;
    specs.reserve(tools.size());
    for (const AssistantToolSpec& tool : tools) {
      Object function{{"description", tool.description}, {"name", tool.name}};
      function.emplace("parameters", tool.schema);
      Object spec{{"type", "function"}};
      spec.emplace("function", std::move(function));
      specs.push_back(std::move(spec));
    }
    request.emplace("tools", std::move(specs));
  }
  return write_json(JSONValue(std::move(request)));
}

std::vector<HTTPHeader> headers(AssistantProviderKind kind, std::string_view key) {
  std::vector<HTTPHeader> out{{"content-type", "application/json"}};
  // The authorization header goes only to providers that need a key, and only when one is given.
  if (provider_kind_info(kind).needs_key && !key.empty()) {
    out.push_back({"authorization", std::string(pc::kBearerPrefix) + std::string(key)});
  }
  if (kind == AssistantProviderKind::OpenRouter) out.push_back({"x-title", std::string(pc::kOpenRouterTitle)});
  return out;
}

std::expected<AssistantReply, AssistantError> parse(std::string_view body, std::int64_t status) {
  const std::expected<AnswerDocument, AssistantError> document = read_success_answer(body, status);
  if (!document) return std::unexpected(document.error());
  const std::optional<JsonValue> choices = json_member(document->root(), "choices");
  const std::optional<JsonValue> first =
      is_list_of_objects(choices) && choices->size() > 0 ? std::optional(choices->children()[0]) : std::nullopt;
  const std::optional<JsonValue> message = first ? json_member(*first, "message") : std::nullopt;
  // The same "no choices" error covers a first choice without a message object.
  if (!message || message->kind() != JsonKind::Object) return std::unexpected(AssistantError::malformed("no choices"));

  AssistantReply reply;
  if (const std::optional<JsonValue> calls = json_member(*message, "tool_calls"); is_list_of_objects(calls)) {
    for (JsonValue entry : calls->children()) {
      // Calls failing read_call are dropped; the others are kept.
      if (auto call = read_call(entry)) reply.calls.push_back(std::move(*call));
    }
  }
  const std::string reason = json_string_member(*first, "finish_reason").value_or("");
  // Any kept tool call sets the stop to ToolUse whatever the finish reason says; if every call was
  // dropped, the reason decides.
  reply.stop = reply.calls.empty() ? finish_kind(reason) : StopKind{StopKind::ToolUse{}};
  // Content that is missing or not a string (null included) becomes "".
  reply.text = json_string_member(*message, "content").value_or("");
  finish_reply(reply, *document, "prompt_tokens", "completion_tokens");
  return reply;
}

}  // namespace tonvel_ui::core::openai_chat
