// A provider's answer as a broken or hostile server sends it, through both
// clients' readers: each answer that cannot be read says what was wrong
// with it; an out-of-range number refuses only the call that holds it; a
// text, a tool's name and an error's texts chosen by the server are cut
// before they are kept, shown or sent back.

#include "tonvel_ui/core/assistant/provider_answer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "assistant_test_support.hpp"
#include "tonvel_ui/core/assistant/agent_rules.hpp"
#include "tonvel_ui/core/assistant/anthropic_messages.hpp"
#include "tonvel_ui/core/assistant/assistant_tools.hpp"
#include "tonvel_ui/core/assistant/openai_chat.hpp"
#include "tonvel_ui/core/assistant/tool_results.hpp"

namespace tonvel_ui::core {
namespace {

using Object = JSONValue::Object;

// One of the two wire formats, and how an answer of it carries a text and
// calls (each call's input given as JSON text).
struct Wire {
  const char* name;
  ParseAnswer parse;
  std::string (*answer)(const std::string& text, const std::vector<std::pair<std::string, std::string>>& calls);
};

// A JSON string literal of `text` (the texts here need no escapes but
// quotes).
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string anthropic_answer(const std::string& text, const std::vector<std::pair<std::string, std::string>>& calls) {
  std::string blocks = R"({"type":"text","text":)" + quoted(text) + "}";
  int n = 0;
  for (const auto& [name, input] : calls) {
    blocks += R"(,{"type":"tool_use","id":"t)" + std::to_string(++n) + R"(","name":)" + quoted(name) +
              R"(,"input":)" + input + "}";
  }
  return R"({"content":[)" + blocks + R"(],"stop_reason":"tool_use","usage":{"input_tokens":1e999,"output_tokens":4}})";
}

std::string openai_answer(const std::string& text, const std::vector<std::pair<std::string, std::string>>& calls) {
  std::string list;
  int n = 0;
  for (const auto& [name, input] : calls) {
    if (n > 0) list += ",";
    list += R"({"id":"t)" + std::to_string(++n) + R"(","type":"function","function":{"name":)" + quoted(name) +
            R"(,"arguments":)" + quoted(input) + "}}";
  }
  return R"({"choices":[{"message":{"content":)" + quoted(text) + R"(,"tool_calls":[)" + list +
         R"(]},"finish_reason":"tool_calls"}],"usage":{"prompt_tokens":1e999,"completion_tokens":4}})";
}

const Wire kWires[] = {
    {"Anthropic", &anthropic_messages::parse, &anthropic_answer},
    {"chat completions", &openai_chat::parse, &openai_answer},
};

std::string understood(const std::string& detail) {
  return AssistantError::malformed(detail).error_description();
}

TEST(ProviderAnswer, EachUnreadableAnswerSaysWhatWasWrong) {
  const std::string bad_byte = R"({"content":[{"type":"text","text":"caf)" "\xC3" R"("}]})";
  const struct {
    const char* name;
    std::string body;
    std::string detail;
  } cases[] = {
      {"empty", "", "it is empty"},
      {"only white space", " \r\n\t", "it is empty"},
      {"not UTF-8", bad_byte, "it is not valid UTF-8 (the first bad byte is at offset 38)"},
      {"cut in a string", R"({"content":[{"type":"text","text":"hel)", "it was cut off before its end"},
      {"cut after a member", R"({"choices":[{"message":{}})", "it was cut off before its end"},
      {"nested past the limit", std::string(600, '[') + std::string(600, ']'), "it nests deeper than 512 levels"},
      {"not an object", "[1]", "it is not a JSON object"},
      {"a bare number", "5", "it is not a JSON object"},
  };
  ASSERT_EQ(bad_byte.find('\xC3'), 38u);
  for (const Wire& wire : kWires) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(wire.name) + ", " + c.name);
      const auto reply = wire.parse(c.body, 200);
      ASSERT_FALSE(reply);
      EXPECT_EQ(reply.error().error_description(), understood(c.detail));
    }
    // Not JSON at all: the reader's own words, with the token it stopped
    // at cut short.
    SCOPED_TRACE(wire.name);
    const auto page = wire.parse("upstream connect error " + std::string(1 << 20, 'x'), 200);
    ASSERT_FALSE(page);
    const std::string text = page.error().error_description();
    EXPECT_TRUE(text.starts_with(understood("it is not JSON (parse error at line 1, column 1"))) << text;
    EXPECT_LT(text.size(), 400u);
  }
}

TEST(ProviderAnswer, NestingUpToTheLimitIsRead) {
  EXPECT_TRUE(read_answer_json(std::string(512, '[') + std::string(512, ']')));
  EXPECT_FALSE(read_answer_json(std::string(513, '[') + std::string(513, ']')));
  // Brackets inside strings are text.
  EXPECT_TRUE(read_answer_json("[\"" + std::string(600, '[') + "\"]"));
}

TEST(ProviderAnswer, AnOutOfRangeNumberRefusesItsCallAndKeepsTheAnswer) {
  const std::string huge_integer = "1" + std::string(400, '0');
  for (const Wire& wire : kWires) {
    SCOPED_TRACE(wire.name);
    const auto reply = wire.parse(wire.answer("Measuring.", {{"inspect_spectrum", R"({"at_seconds":1e999})"},
                                                             {"inspect_spectrum", R"({"at_seconds":2.5})"},
                                                             {"inspect_spectrum", R"({"at_seconds":1e-999})"},
                                                             {"check", R"({"source":"x","n":-)" + huge_integer + "}"}}),
                                  200);
    ASSERT_TRUE(reply) << reply.error().error_description();
    EXPECT_EQ(reply->text, "Measuring.");
    ASSERT_EQ(reply->calls.size(), 4u);
    // The number stands as null; the call is refused without running.
    EXPECT_EQ(reply->calls[0].input, JSONValue(Object{{"at_seconds", nullptr}}));
    EXPECT_EQ(reply->calls[0].refusal, std::string(kOutOfRangeNumberRefusal));
    EXPECT_EQ(AssistantTools::validate(reply->calls[0]), std::string(kOutOfRangeNumberRefusal));
    EXPECT_EQ(invalid_tool_input(*AssistantTools::validate(reply->calls[0])).content,
              "invalid input: a number in the input is out of range");
    // The other calls stand as sent; a number too small to tell from zero
    // is zero.
    EXPECT_EQ(reply->calls[1].refusal, std::nullopt);
    EXPECT_EQ(AssistantTools::validate(reply->calls[1]), std::nullopt);
    EXPECT_EQ(reply->calls[2].input, JSONValue(Object{{"at_seconds", 0.0}}));
    EXPECT_EQ(reply->calls[2].refusal, std::nullopt);
    EXPECT_EQ(reply->calls[3].refusal, std::string(kOutOfRangeNumberRefusal));
    // A count out of range counts nothing.
    EXPECT_EQ(reply->input_tokens, 0);
    EXPECT_EQ(reply->output_tokens, 4);
    // What goes back is rebuilt from the text and the calls, every number
    // finite.
    EXPECT_FALSE(reply->raw);
    const std::vector<AssistantTurn> turns{AssistantTurn::user("hi"),
                                           AssistantTurn::assistant(reply->text, reply->calls, reply->raw)};
    EXPECT_TRUE(anthropic_messages::body("m", "S", turns, {}));
    EXPECT_TRUE(openai_chat::body("m", "S", turns, {}));
  }
  // A call whose id is such a number has no id, and is skipped.
  const auto skipped = anthropic_messages::parse(
      R"({"content":[{"type":"tool_use","id":1e999,"name":"read_project","input":{}}],"stop_reason":"tool_use"})", 200);
  ASSERT_TRUE(skipped);
  EXPECT_TRUE(skipped->calls.empty());
}

TEST(ProviderAnswer, ALongAnswerIsCutWithANote) {
  for (const Wire& wire : kWires) {
    SCOPED_TRACE(wire.name);
    const auto whole = wire.parse(wire.answer(std::string(kMaxAnswerCharacters, 'a'), {}), 200);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->text, std::string(kMaxAnswerCharacters, 'a'));
    const auto cut = wire.parse(wire.answer(std::string(3 * kMaxAnswerCharacters, 'a'), {{"read_project", "{}"}}), 200);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->text, std::string(kMaxAnswerCharacters, 'a') + std::string(kAnswerCutNote));
    EXPECT_EQ(cut->calls.size(), 1u);
    EXPECT_FALSE(cut->raw);
  }
  // Characters, not bytes: a cut never splits one.
  AssistantReply accents;
  accents.text = std::string("e\xCC\x81") + std::string(kMaxAnswerCharacters, 'b');
  bound_reply(accents, false);
  EXPECT_EQ(accents.text, "e\xCC\x81" + std::string(kMaxAnswerCharacters - 1, 'b') + std::string(kAnswerCutNote));
}

TEST(ProviderAnswer, ALongUnknownToolNameIsCutWhereverItIsRepeated) {
  const std::string name(1 << 20, 'n');
  const std::string shown = std::string(100, 'n') + "\u2026";
  for (const Wire& wire : kWires) {
    SCOPED_TRACE(wire.name);
    const auto reply = wire.parse(wire.answer("", {{name, "{}"}}), 200);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->calls.size(), 1u);
    EXPECT_EQ(AssistantTools::validate(reply->calls[0]), "unknown tool '" + shown + "'");
    EXPECT_EQ(tool_journal_row(reply->calls[0], "", true, {}).tool, shown);
  }
  // A member name the schema lacks, likewise.
  EXPECT_EQ(AssistantTools::validate({"c", "read_project", Object{{name, 1}}}), "unexpected property '" + shown + "'");
}

TEST(ProviderAnswer, AnErrorAnswerRepeatsAShortenedMessage) {
  const std::string body = R"({"error":{"type":")" + std::string(2000, 't') + R"(","message":")" +
                           std::string(1 << 20, 'm') + R"("}})";
  for (const Wire& wire : kWires) {
    SCOPED_TRACE(wire.name);
    const auto reply = wire.parse(body, 500);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), AssistantError::http(500, std::string(1000, 't') + "\u2026",
                                                  std::string(1000, 'm') + "\u2026"));
  }
}

}  // namespace
}  // namespace tonvel_ui::core
