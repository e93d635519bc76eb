#pragma once
// Transcripts and tool lists shared by the request-body tests of both
// provider clients.

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <vector>

#include "tonvel_ui/core/assistant/conversation.hpp"
#include "tonvel_ui/core/json_value.hpp"

namespace tonvel_ui::core::testing {

// The golden request bodies.
inline const std::string kAssistantGoldens = TONVEL_FIXTURES "/assistant/";

// A written body, or "" (and a failure) when the write failed.
inline std::string body_text(const std::expected<std::string, JSONWriteError>& body) {
  EXPECT_TRUE(body);
  return body.value_or("");
}

// Six tools shaped like the agent's catalogue: names, required properties
// and property kinds as the agent offers them.
inline std::vector<AssistantToolSpec> tool_catalogue() {
  using Object = JSONValue::Object;
  using Array = JSONValue::Array;
  const auto schema = [](Object properties, Array required) {
    return Object{{"additionalProperties", false},
                  {"properties", std::move(properties)},
                  {"required", std::move(required)},
                  {"type", "object"}};
  };
  const Object text{{"type", "string"}};
  return {
      {"read_project", "Reads the project's sources.", schema({}, {})},
      {"list_instruments", "Lists the instruments and effects.", schema({}, {})},
      {"check", "Compiles a source.", schema({{"source", text}}, {"source"})},
      {"propose_patch", "Proposes a new text for one file.",
       schema({{"new_text", text}, {"path", text}, {"summary", text}}, {"path", "new_text", "summary"})},
      {"render_preview", "Renders and measures the piece.", schema({}, {})},
      {"inspect_spectrum", "Measures the spectrum at a time.",
       schema({{"at_seconds", Object{{"type", "number"}}}}, {"at_seconds"})},
  };
}

// Every kind of turn: a user turn, an assistant turn echoing its raw
// blocks (one holding a float and a block kind no client reads), one with
// text and calls, one with no text and one call, and results that failed
// and succeeded.
inline std::vector<AssistantTurn> every_turn_kind() {
  using Object = JSONValue::Object;
  using Array = JSONValue::Array;
  const JSONValue raw = Array{
      Object{{"text", "Let me look."}, {"type", "text"}},
      Object{{"thinking", "x"}, {"signature", "s1"}, {"type", "thinking"}},
      Object{{"id", "t0"}, {"input", Object{{"at_seconds", 1.5}}}, {"name", "inspect_spectrum"}, {"type", "tool_use"}},
  };
  return {
      AssistantTurn::user("Make it brighter / louder."),
      AssistantTurn::assistant("Let me look.", {{"t0", "inspect_spectrum", Object{{"at_seconds", 1.5}}}}, raw),
      AssistantTurn::tool_results({{"t0", "{\"peak_dbfs\":-3}", false}}),
      AssistantTurn::assistant("Two checks.", {{"c1", "read_project", Object{}}, {"c2", "check", Object{{"source", "a"}}}}),
      AssistantTurn::tool_results({{"c1", "files", false}, {"c2", "error at line 1", true}}),
      AssistantTurn::assistant("", {{"c3", "render_preview", Object{}}}),
      AssistantTurn::tool_results({{"c3", "the render failed", true}}),
  };
}

}  // namespace tonvel_ui::core::testing
