/*
 * Gives GoogleTest PrintTo overloads so failed comparisons of JSON values, errors and tool calls
 * print readable text. It also gives table helpers that run a provider client's answer parser over
 * reply cases and failure cases. The parser is passed as a plain function pointer, so each
 * client's tests reuse the same loops.
 */
#pragma once
// Readable failure output for the assistant's values in GoogleTest.

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/assistant/assistant_error.hpp"
#include "tonvel_ui/core/assistant/conversation.hpp"
#include "tonvel_ui/core/json_value.hpp"

namespace tonvel_ui::core {

inline void PrintTo(const JSONValue& value, std::ostream* os) { *os << value.text(); }

inline void PrintTo(const AssistantError& error, std::ostream* os) { *os << error.error_description(); }

inline void PrintTo(const ToolCall& call, std::ostream* os) {
  *os << "call " << call.id << " " << call.name << " " << call.input.text();
}

// One answer with status 200 and the reply a client must read from it.
struct ReplyCase {
  const char* name;
  std::string body;
  std::string text;
  std::vector<ToolCall> calls;
  StopKind stop;
  // The token counts default to zero and the model is empty unless set, so cases for answers
  // without usage need not fill them in.
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
  std::string model;
};

// One answer and the error a client must read from it.
struct FailureCase {
  const char* name;
  std::string body;
  std::int64_t status;
  AssistantError error;
};

using ParseAnswer = std::expected<AssistantReply, AssistantError> (*)(std::string_view, std::int64_t);

// Every reply case is parsed as a status-200 answer, and SCOPED_TRACE tags each failure with the
// case name.
inline void expect_replies(ParseAnswer parse, std::span<const ReplyCase> cases) {
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = parse(c.body, 200);
    // ASSERT_TRUE returns from this helper, so a parse failure stops the loop and the later cases
    // are not checked.
    ASSERT_TRUE(reply) << reply.error().error_description();
    EXPECT_EQ(reply->text, c.text);
    EXPECT_EQ(reply->calls, c.calls);
    EXPECT_EQ(reply->stop, c.stop);
    EXPECT_EQ(reply->input_tokens, c.input_tokens);
    EXPECT_EQ(reply->output_tokens, c.output_tokens);
    EXPECT_EQ(reply->model, c.model);
  }
}

// The whole expected object is compared, so a successful parse fails the case as well as a
// different error.
inline void expect_failures(ParseAnswer parse, std::span<const FailureCase> cases) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.body, c.status), std::unexpected(c.error));
  }
}

}  // namespace tonvel_ui::core
