/*
 * Pins the assistant's tool layer: the fixed system prompt and how knowledge text is appended to
 * it, the tool catalogue checked against a golden JSON file, input validation, and the
 * 60000-character clip on tool results. Validation reports only the first problem it finds, so the
 * validation cases fix the order of its checks. The clip cases show that the limit counts
 * user-perceived characters, not bytes or code points.
 */
#include "tonvel_ui/core/assistant/assistant_tools.hpp"

#include <gtest/gtest.h>

#include <string>

#include "assistant_test_support.hpp"
#include "tonvel_base/sha256.hpp"
#include "tonvel_testing/golden.hpp"

namespace tonvel_ui::core {
namespace {

using Object = JSONValue::Object;
using Array = JSONValue::Array;

TEST(AssistantTools, SystemPromptIsFixed) {
  // Size and hash together fix the prompt text, so any edit to it, even whitespace, fails here and
  // both values must be updated.
  EXPECT_EQ(AssistantTools::kSystemPrompt.size(), 1267u);
  EXPECT_EQ(tonvel_base::sha256::sha256_hex(AssistantTools::kSystemPrompt),
            "43528d778f5175b1b7ce5e27c5d54b759a8330a00e309e11f3f23d0f15f8ce39");
  // Empty knowledge adds nothing, not even the join text.
  EXPECT_EQ(AssistantTools::agent_system_prompt(""), AssistantTools::kSystemPrompt);
  const std::string prompt = AssistantTools::agent_system_prompt("KNOWLEDGE");
  EXPECT_EQ(AssistantTools::kKnowledgeJoin.size(), 87u);
  // The 1267 prompt characters plus the 87 of the join give 1354, and the 9 of "KNOWLEDGE" bring
  // the whole to 1363.
  EXPECT_EQ(prompt.size(), 1354u + 9u);
  EXPECT_EQ(prompt,
            std::string(AssistantTools::kSystemPrompt) + std::string(AssistantTools::kKnowledgeJoin) + "KNOWLEDGE");
}

TEST(AssistantTools, CatalogueIsSentAsWritten) {
  Array catalogue;
  // The catalogue is built in spec order with the three keys a request carries, so reordering
  // specs changes the golden output.
  for (const AssistantToolSpec& spec : AssistantTools::specs()) {
    catalogue.push_back(Object{{"name", spec.name}, {"description", spec.description}, {"input_schema", spec.schema}});
  }
  const auto text = write_json(catalogue);
  ASSERT_TRUE(text);
  EXPECT_TRUE(tonvel_testing::matches_golden(*text, TONVEL_FIXTURES "/assistant/tool_catalogue.json"));
  // Each spec's position must equal its AssistantTool value, so the spec list and the enumeration
  // have to stay in the same order.
  for (std::size_t i = 0; i < AssistantTools::specs().size(); ++i) {
    EXPECT_EQ(AssistantTools::tool_named(AssistantTools::specs()[i].name), static_cast<AssistantTool>(i));
  }
  // Lookup is case-sensitive: a name that differs only in case is unknown.
  EXPECT_EQ(AssistantTools::tool_named("Read_Project"), std::nullopt);
}

TEST(AssistantTools, ValidateReportsTheFirstProblem) {
  struct Case {
    const char* name;
    std::string tool;
    JSONValue input;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {"a name differing in case", "Read_Project", Object{}, "unknown tool 'Read_Project'"},
      {"an unknown name before a bad input", "play", JSONValue("x"), "unknown tool 'play'"},
      {"no input", "read_project", Object{}, std::nullopt},
      {"a member of a tool without input", "read_project", Object{{"x", 1}}, "unexpected property 'x'"},
      {"the first unexpected member in byte order", "read_project", Object{{"b", 1}, {"a", 1}, {"B", 1}},
       "unexpected property 'B'"},
      {"an array", "check", Array{}, "the input must be a JSON object"},
      {"a bare string", "check", JSONValue("composition"), "the input must be a JSON object"},
      {"null", "check", JSONValue(), "the input must be a JSON object"},
      {"a missing member", "check", Object{}, "missing required property 'source'"},
      {"null counts as missing", "check", Object{{"source", nullptr}}, "missing required property 'source'"},
      {"a number for a string", "check", Object{{"source", 5}}, "property 'source' must be a string"},
      {"unexpected before missing", "check", Object{{"sauce", "x"}}, "unexpected property 'sauce'"},
      {"missing in the schema's order", "propose_patch", Object{{"new_text", "x"}}, "missing required property 'path'"},
      {"a text for a number", "inspect_spectrum", Object{{"at_seconds", "3"}},
       "property 'at_seconds' must be a number"},
      {"an optional member as null", "inspect_spectrum", Object{{"at_seconds", 3}, {"track", nullptr}}, std::nullopt},
      {"a boolean", "list_instruments", Object{{"query", true}}, "property 'query' must be a string"},
      {"an object", "inspect_spectrum", Object{{"at_seconds", Object{}}}, "property 'at_seconds' must be a number"},
      {"a complete proposal", "propose_patch", Object{{"path", "a"}, {"new_text", "b"}, {"summary", "c"}},
       std::nullopt},
  };
  // Checks run in a fixed order. The tool name comes first, then whether the input is an object.
  // Next come unexpected members in byte order, so 'B' at 0x42 comes before 'a' and 'b'. Then come
  // missing required members in schema order, and last the member types. A null member counts as
  // absent, which is accepted for an optional one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AssistantTools::validate({"id", c.tool, c.input}), c.problem);
  }
}

TEST(AssistantTools, ClipCountsCharactersNotBytes) {
  const std::string exact(60000, 'a');
  // Exactly 60000 characters pass untouched; with two more, the extra ones are dropped and the
  // note is appended.
  EXPECT_EQ(AssistantTools::clip(exact), exact);
  EXPECT_EQ(AssistantTools::clip(exact + "bc"),
            exact + "\n[the result was cut at 60000 characters; ask for less at a time]");

  // A thumbs-up with a skin tone: two scalars, eight bytes, one character.
  const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
  // 60000 copies of the two-scalar emoji are 480000 bytes but only 60000 characters, so nothing is
  // cut.
  std::string emoji;
  for (int i = 0; i < 60000; ++i) emoji += thumb;
  EXPECT_EQ(AssistantTools::clip(emoji), emoji);
  // An e with a combining accent is one more character, making 60001, so the text is cut back to
  // the emoji and kClipNote is appended; that note is the one spelled out in the plain case above.
  EXPECT_EQ(AssistantTools::clip(emoji + "e\xCC\x81"), emoji + std::string(AssistantTools::kClipNote));
}

}  // namespace
}  // namespace tonvel_ui::core
