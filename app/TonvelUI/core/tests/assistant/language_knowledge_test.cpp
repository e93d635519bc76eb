/*
 * Tests how LanguageKnowledge::load builds one text from the resource files listed in
 * kKnowledgeSources. The text starts with kKnowledgePreamble, and each readable file follows under
 * its own section heading, in table order. Any file that cannot be read is left out of the text
 * and named in `missing`. The helpers below give every listed file a known body, and `section`
 * rebuilds the exact separator that the loader must emit, so the tests can find each file's place
 * by plain string search.
 */
#include "tonvel_ui/core/assistant/language_knowledge.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_ui::core {
namespace {

// A resource folder holding every file of the description, each a short
// text naming its own path.
void write_all_knowledge_files(const tonvel_testing::TempDir& dir) {
  // Each body names its own path, so a search for "text of <path>" shows where that file landed in
  // the assembled text.
  for (const KnowledgeSource& source : kKnowledgeSources)
    dir.write(source.path, std::string("text of ") + std::string(source.path));
}

// This is the separator the loader is expected to write: a blank line, a rule, a blank line, a
// level-two heading, then a blank line. Any change to the loader's format breaks every search
// built from it.
std::string section(std::string_view title) { return "\n\n---\n\n## " + std::string(title) + "\n\n"; }

TEST(LanguageKnowledge, AssemblesEveryFileInTableOrder) {
  tonvel_testing::TempDir dir("tonvel-knowledge");
  write_all_knowledge_files(dir);
  // This overrides the default body with one that ends in a line feed, so the fenced block keeps
  // an empty line before its closing fence.
  dir.write("spec/grammar.ebnf", "program = { item } ;\n");
  // This body has no final line feed, so the closing fence must follow the text directly.
  dir.write("Examples/aurora.tonvel", "composition \"A\" {}");

  const LanguageKnowledge knowledge = LanguageKnowledge::load(dir.path());

  EXPECT_TRUE(knowledge.missing.empty());
  // Fixing the preamble length means any edit to the preamble text must also update this number.
  EXPECT_EQ(kKnowledgePreamble.size(), 251u);
  ASSERT_TRUE(knowledge.text.starts_with(kKnowledgePreamble));
  // Markdown goes in as it is; code is fenced in its language, and a file
  // ending in a line feed leaves an empty line before the closing fence.
  EXPECT_NE(knowledge.text.find(section("Tonvel language specification (normative)") +
                                "text of spec/tonvel-language.md" + section("Grammar (EBNF)") +
                                "```ebnf\nprogram = { item } ;\n\n```" + section("Diagnostics reference")),
            std::string::npos);
  EXPECT_NE(knowledge.text.find(section("Example: a short multitrack piece") + "```tonvel\ncomposition \"A\" {}\n```" +
                                section("Example: functions, patterns and modules")),
            std::string::npos);
  // Nothing may follow the last table entry's fence, so no trailing separator is written.
  EXPECT_TRUE(knowledge.text.ends_with("```tonvel\ntext of Examples/subtractive_patch.tonvel\n```"));
  // Each search starts one past the previous heading, so a title that appears out of table order
  // is not found and the assertion names it.
  std::size_t at = 0;
  for (const KnowledgeSource& source : kKnowledgeSources) {
    const std::size_t heading = knowledge.text.find(section(source.title), at);
    ASSERT_NE(heading, std::string::npos) << source.title;
    at = heading + 1;
  }
}

TEST(LanguageKnowledge, LeavesOutFilesThatCannotBeRead) {
  tonvel_testing::TempDir dir("tonvel-knowledge");
  write_all_knowledge_files(dir);
  // These are three different ways a read can fail: the file is deleted, its bytes are not valid
  // UTF-8, or a directory sits at the file's path.
  std::filesystem::remove(dir / "spec/grammar.ebnf");
  dir.write("manual/reference/effects.md", "caf\xC3");  // not UTF-8
  std::filesystem::remove(dir / "Examples/aurora.tonvel");
  std::filesystem::create_directory(dir / "Examples/aurora.tonvel");  // a folder, not a file

  const LanguageKnowledge knowledge = LanguageKnowledge::load(dir.path());

  EXPECT_EQ(knowledge.missing,
            (std::vector<std::string>{"spec/grammar.ebnf", "manual/reference/effects.md", "Examples/aurora.tonvel"}));
  // With the grammar file gone, the spec's body runs straight into the next heading: a skipped
  // file leaves no heading of its own.
  EXPECT_NE(knowledge.text.find("text of spec/tonvel-language.md" + section("Diagnostics reference")),
            std::string::npos);
  EXPECT_EQ(knowledge.text.find("Grammar (EBNF)"), std::string::npos);
  EXPECT_EQ(knowledge.text.find("Reference: effects"), std::string::npos);
  // The warning joins the missing paths with ", " inside parentheses, in the same order as
  // `missing`.
  EXPECT_EQ(missing_knowledge_warning(knowledge.missing),
            "Part of the language description is missing from this build (spec/grammar.ebnf, "
            "manual/reference/effects.md, Examples/aurora.tonvel); the model will know less.");
}

TEST(LanguageKnowledge, WithoutAResourceFolderEverythingIsMissing) {
  tonvel_testing::TempDir dir("tonvel-knowledge");
  // A folder that does not exist yields an empty text, with not even the preamble, and every
  // source is reported missing.
  const LanguageKnowledge absent = LanguageKnowledge::load(dir / "no-such-folder");
  EXPECT_EQ(absent.text, "");
  ASSERT_EQ(absent.missing.size(), kKnowledgeSources.size());
  EXPECT_EQ(absent.missing.front(), "spec/tonvel-language.md");
  EXPECT_EQ(absent.missing.back(), "Examples/subtractive_patch.tonvel");

  // An empty folder still gives the preamble.
  const LanguageKnowledge empty = LanguageKnowledge::load(dir.path());
  EXPECT_EQ(empty.text, kKnowledgePreamble);
  EXPECT_EQ(empty.missing, absent.missing);
}

}  // namespace
}  // namespace tonvel_ui::core
