/*
 * Tests the OpenAI-style chat client: request bodies against golden files, the mapping of
 * assistant turns to chat messages, headers per provider kind, and the parsing of replies and
 * failures. The body and message tests compare serialized JSON text. The parse tests pass tables
 * of cases, together with oc::parse, to the shared helpers expect_replies and expect_failures. The
 * tests share no state.
 */
#include "tonvel_ui/core/assistant/openai_chat.hpp"

#include <gtest/gtest.h>

#include "assistant_fixtures.hpp"
#include "assistant_test_support.hpp"
#include "tonvel_base/json_read.hpp"
#include "tonvel_testing/golden.hpp"

namespace tonvel_ui::core {
namespace {

namespace oc = openai_chat;
using Object = JSONValue::Object;
using Array = JSONValue::Array;
using ProviderKind = AssistantProviderKind;

// The first golden pins a body with one user turn and no tools; the second pins one that carries
// every turn kind and the whole tool catalogue under the OpenRouter default model.
TEST(OpenAIChatBody, Goldens) {
  const std::vector<AssistantTurn> hi{AssistantTurn::user("hi")};
  EXPECT_TRUE(tonvel_testing::matches_golden(testing::body_text(oc::body("default", "S", hi, {})),
                                             testing::kAssistantGoldens + "openai_minimal.json"));
  // The OpenRouter model's "/" leaves as "\/", in the model and in the
  // arguments of the calls.
  EXPECT_TRUE(tonvel_testing::matches_golden(
      testing::body_text(oc::body(provider_kind_info(ProviderKind::OpenRouter).default_model, "S", testing::every_turn_kind(),
                         testing::tool_catalogue())),
      testing::kAssistantGoldens + "openai_turns.json"));
}

TEST(OpenAIChatBody, TurnShapes) {
  // The system text is empty, yet a system message still comes first, so three turns give six
  // messages.
  const Array messages = oc::messages("", {
                                              AssistantTurn::assistant("", {{"c1", "read_project", Object{}},
                                                                            {"c2", "check", Object{{"source", "a/b"}}}}),
                                              AssistantTurn::assistant("plain", {}),
                                              AssistantTurn::tool_results({{"c1", "x", true}, {"c2", "y", false}, {"c3", "z", false}}),
                                          });
  // One system message, two assistant messages, and three tool messages, one per result.
  ASSERT_EQ(messages.size(), 6u);
  // The expected texts have no spaces and list keys alphabetically, so the serializer must produce
  // exactly this order.
  EXPECT_EQ(messages[0].text(), "{\"content\":\"\",\"role\":\"system\"}");
  // Arguments travel as a string that holds serialized JSON, so escaping doubles: the "\/" inside
  // the arguments is escaped again in the outer string.
  EXPECT_EQ(messages[1].text(),
            "{\"content\":\"\",\"role\":\"assistant\",\"tool_calls\":["
            "{\"function\":{\"arguments\":\"{}\",\"name\":\"read_project\"},\"id\":\"c1\",\"type\":\"function\"},"
            "{\"function\":{\"arguments\":\"{\\\"source\\\":\\\"a\\\\\\/b\\\"}\",\"name\":\"check\"},\"id\":\"c2\","
            "\"type\":\"function\"}]}");
  // No "tool_calls" without calls; raw is never sent.
  EXPECT_EQ(messages[2].text(), "{\"content\":\"plain\",\"role\":\"assistant\"}");
  // One "tool" message per outcome, without whether it failed.
  EXPECT_EQ(messages[3].text(), "{\"content\":\"x\",\"role\":\"tool\",\"tool_call_id\":\"c1\"}");
  // Outcome c3 matches no earlier call, yet it still becomes its own tool message.
  EXPECT_EQ(messages[5].text(), "{\"content\":\"z\",\"role\":\"tool\",\"tool_call_id\":\"c3\"}");
}

// Header names are lower case, and each expected vector is compared in order: content type, then
// authorization, then the title.
TEST(OpenAIChatHeaders, PerKind) {
  const HTTPHeader json{"content-type", "application/json"};
  const HTTPHeader bearer{"authorization", "Bearer sk-1"};
  const HTTPHeader title{"x-title", "ZUPH Tonvel"};
  struct Case {
    ProviderKind kind;
    const char* key;
    std::vector<HTTPHeader> headers;
  };
  // OpenRouter without a key drops only the authorization header and keeps the title.
  const Case cases[] = {
      {ProviderKind::OpenAI, "sk-1", {json, bearer}},
      {ProviderKind::OpenRouter, "sk-1", {json, bearer, title}},
      {ProviderKind::OpenRouter, "", {json, title}},
      {ProviderKind::Local, "", {json}},
      // A server on this computer never receives a key.
      {ProviderKind::Local, "sk-1", {json}},
  };
  // The kind is printed as an int so that a failing case can be identified.
  for (const Case& c : cases) EXPECT_EQ(oc::headers(c.kind, c.key), c.headers) << static_cast<int>(c.kind);
}

TEST(OpenAIChatParse, Replies) {
  // Cases show these mappings. A "stop" reply that carries calls becomes ToolUse. An arguments
  // string "5" parses to the number 5. Arguments that are empty, invalid, absent, or an object
  // rather than a string become an empty object. A call without an id, with a non-object function,
  // or with a non-string name is dropped. One non-object entry drops every call. "length" maps to
  // MaxTokens and "content_filter" to Refusal. A missing reason gives Other with empty text, and
  // an unknown reason is kept inside Other. Only the first choice is read.
  const ReplyCase cases[] = {
      {"a text", R"({"choices":[{"message":{"content":"Hi"},"finish_reason":"stop"}],
                    "usage":{"prompt_tokens":9,"completion_tokens":2},"model":"m"})",
       "Hi", {}, {StopKind::End{}}, 9, 2, "m"},
      {"stop with a call is tool use",
       R"({"choices":[{"message":{"content":null,"tool_calls":[{"id":"c1","type":"function",
           "function":{"name":"check","arguments":"{\"source\":\"x\"}"}}]},"finish_reason":"stop"}]})",
       "", {{"c1", "check", Object{{"source", "x"}}}}, {StopKind::ToolUse{}}, 0, 0, ""},
      {"arguments that are a bare number, empty, invalid or absent",
       R"({"choices":[{"message":{"tool_calls":[
           {"id":"a","function":{"name":"n","arguments":"5"}},
           {"id":"b","function":{"name":"n","arguments":""}},
           {"id":"c","function":{"name":"n","arguments":"{oops"}},
           {"id":"d","function":{"name":"n"}},
           {"id":"e","function":{"name":"n","arguments":{"x":1}}}]}}]})",
       "",
       {{"a", "n", 5}, {"b", "n", Object{}}, {"c", "n", Object{}}, {"d", "n", Object{}}, {"e", "n", Object{}}},
       {StopKind::ToolUse{}}, 0, 0, ""},
      {"calls that are skipped",
       R"({"choices":[{"message":{"content":"t","tool_calls":[
           {"function":{"name":"n"}},{"id":"a","function":"n"},{"id":"b","function":{"name":3}}]},
           "finish_reason":"length"}]})",
       "t", {}, {StopKind::MaxTokens{}}, 0, 0, ""},
      {"tool calls not all objects are none",
       R"({"choices":[{"message":{"tool_calls":[{"id":"a","function":{"name":"n"}},1]},"finish_reason":"stop"}]})",
       "", {}, {StopKind::End{}}, 0, 0, ""},
      {"content filter", R"({"choices":[{"message":{},"finish_reason":"content_filter"}]})", "", {},
       {StopKind::Refusal{}}, 0, 0, ""},
      {"no finish reason", R"({"choices":[{"message":{"content":"a"}},{"x":1}]})", "a", {}, {StopKind::Other{""}}, 0,
       0, ""},
      {"other finish reason", R"({"choices":[{"message":{},"finish_reason":"tool_calls"}]})", "", {},
       {StopKind::Other{"tool_calls"}}, 0, 0, ""},
  };
  // Each case's body is run through oc::parse, and the result is compared field by field.
  expect_replies(&oc::parse, cases);
  // This client keeps no raw content.
  EXPECT_FALSE(oc::parse(cases[0].body, 200)->raw);
}

TEST(OpenAIChatParse, Failures) {
  // Five different shapes share this one error: no choices, empty choices, a choice without an
  // object message, and choices that are not all objects.
  const AssistantError no_choices = AssistantError::malformed("no choices");
  // A body that is not JSON yields an error built from the same parser's message, so the case
  // follows whatever that parser reports. With an error object, the HTTP status, type and message
  // are taken. A non-JSON page gets the type "error", with the body as its message.
  const FailureCase cases[] = {
      {"empty choices", R"({"choices":[]})", 200, no_choices},
      {"no choices", R"({"id":"x"})", 200, no_choices},
      {"a choice without a message", R"({"choices":[{"finish_reason":"stop"}]})", 200, no_choices},
      {"a message that is not an object", R"({"choices":[{"message":"hi"}]})", 200, no_choices},
      {"choices not all objects", R"({"choices":[{"message":{}},2]})", 200, no_choices},
      {"not JSON", "upstream connect error", 200,
       AssistantError::malformed("it is not JSON (" + tonvel_base::JsonDocument::parse("upstream connect error").error() +
                                 ")")},
      {"an error object", R"({"error":{"message":"Invalid API key","type":"invalid_request_error"}})", 401,
       AssistantError::http(401, "invalid_request_error", "Invalid API key")},
      {"a page", "<h1>Not Found</h1>", 404, AssistantError::http(404, "error", "<h1>Not Found</h1>")},
  };
  // Each body is parsed with its status, and the resulting error must equal the expected one.
  expect_failures(&oc::parse, cases);
}

}  // namespace
}  // namespace tonvel_ui::core
