#pragma once
// The provider-neutral vocabulary in which the agent and the composer talk
// to a language-model provider: the tools offered, the turns of the
// transcript and one reply. The two provider clients translate between these
// values and their wire formats; nothing above them sees a wire format.
// Plain values with value equality, free to copy between threads.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tonvel_ui/core/json_value.hpp"

namespace tonvel_ui::core {

// One tool the model may call; `schema` holds the top-level members of its
// input's JSON Schema ("type", "properties", "required").
struct AssistantToolSpec {
  std::string name;
  std::string description;
  JSONValue::Object schema;

  bool operator==(const AssistantToolSpec&) const = default;
};

// One tool call the model asked for; its result must carry the same id.
struct ToolCall {
  std::string id;
  std::string name;
  JSONValue input;
  // Why the call could not be read as sent (its input held a number out of
  // range, kept as null): it is refused with this text and never runs.
  std::optional<std::string> refusal = std::nullopt;

  bool operator==(const ToolCall&) const = default;
};

// The result of one tool call. Only the Anthropic client sends `is_error`.
struct ToolOutcome {
  std::string id;
  std::string content;
  bool is_error = false;

  bool operator==(const ToolOutcome&) const = default;
};

// One turn of the transcript. A transcript starts with a user turn, and a
// tool-results turn follows the assistant turn whose calls it answers, one
// outcome per call with the same ids; the clients rely on that.
struct AssistantTurn {
  // A message written by the user, or by the program on the user's behalf.
  struct User {
    std::string text;
    bool operator==(const User&) const = default;
  };
  // A reply of the model. `raw` is the provider's own rendering of the
  // reply's content, opaque to all but the client that produced it (the
  // Anthropic client sends its array back unchanged).
  struct Assistant {
    std::string text;
    std::vector<ToolCall> calls;
    std::optional<JSONValue> raw;
    bool operator==(const Assistant&) const = default;
  };
  struct ToolResults {
    std::vector<ToolOutcome> outcomes;
    bool operator==(const ToolResults&) const = default;
  };

  std::variant<User, Assistant, ToolResults> value;

  static AssistantTurn user(std::string text) { return {User{std::move(text)}}; }
  static AssistantTurn assistant(std::string text, std::vector<ToolCall> calls, std::optional<JSONValue> raw = {}) {
    return {Assistant{std::move(text), std::move(calls), std::move(raw)}};
  }
  static AssistantTurn tool_results(std::vector<ToolOutcome> outcomes) { return {ToolResults{std::move(outcomes)}}; }

  bool operator==(const AssistantTurn&) const = default;
};

// Why the model stopped.
struct StopKind {
  // The provider refused to continue, with its explanation when it gave one.
  struct Refusal {
    std::optional<std::string> explanation;
    bool operator==(const Refusal&) const = default;
  };
  // A stop reason with no case of its own, exactly as received ("" for none).
  struct Other {
    std::string reason;
    bool operator==(const Other&) const = default;
  };
  struct End {
    bool operator==(const End&) const = default;
  };
  struct ToolUse {
    bool operator==(const ToolUse&) const = default;
  };
  struct MaxTokens {
    bool operator==(const MaxTokens&) const = default;
  };

  std::variant<Refusal, Other, End, ToolUse, MaxTokens> value;

  template <typename Case>
  bool is() const {
    return std::holds_alternative<Case>(value);
  }
  bool operator==(const StopKind&) const = default;
};

// The answer to one request.
struct AssistantReply {
  // Every text of the reply joined without separator.
  std::string text;
  // In the order the provider listed them.
  std::vector<ToolCall> calls;
  std::optional<JSONValue> raw;
  StopKind stop{StopKind::Other{}};
  // 0 when the provider did not report them.
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
  // The model the provider reports; "" when it did not.
  std::string model;

  bool operator==(const AssistantReply&) const = default;
};

}  // namespace tonvel_ui::core
