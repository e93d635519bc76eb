/*
 * Tests the Composer's standalone helpers and the file naming for composed pieces. They cover the
 * fixed instructions and request texts, and pulling a program out of a fenced block in a model
 * answer. They also cover the repair and level messages sent back after a compile or a render, the
 * failure wording, and the measurement render settings. The extraction and naming tables fix many
 * edge cases, each named in its case.
 */
#include "tonvel_ui/core/assistant/composer.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "composer_fixtures.hpp"
#include "tonvel_base/sha256.hpp"
#include "tonvel_ui/core/assistant/composition_name.hpp"

namespace tonvel_ui::core {
namespace {

using testing::diagnostic;
using testing::error_at;
using tonvel_bridge::DiagnosticSeverity;

TEST(Composer, InstructionsAreFixed) {
  // Size and hash pin the instruction text; any change needs both updated.
  EXPECT_EQ(Composer::kInstructions.size(), 2295u);
  EXPECT_EQ(tonvel_base::sha256::sha256_hex(Composer::kInstructions),
            "7c418b7a3bad6286ca32ecbe1877306f8d72741fbfb15276ab47e61582398c01");
  EXPECT_EQ(Composer::system_prompt("KNOW"), std::string(Composer::kInstructions) + "\n\nKNOW");
  // Spaces, tabs and newlines around the request are stripped.
  EXPECT_EQ(Composer::first_request(" \n a lullaby\t\n"), "Write a Tonvel composition for this request:\n\na lullaby");
  EXPECT_EQ(Composer::request_progress(1), "Writing the piece\u2026");
  // Later attempts are counted out of four.
  EXPECT_EQ(Composer::request_progress(3), "Correcting compiler errors (attempt 3 of 4)\u2026");
}

TEST(Composer, ExtractProgram) {
  struct Case {
    const char* name;
    std::string answer;
    std::optional<std::string> program;
  };
  const Case cases[] = {
      {"one block", "Here:\n```tonvel\ncomposition \"A\" {}\n```\nDone.", "composition \"A\" {}\n"},
      {"the last of two tonvel blocks", "```tonvel\ncomposition \"A\" {}\n```\n```tonvel\ncomposition \"B\" {}\n```",
       "composition \"B\" {}\n"},
      {"a tagged block beats an untagged one", "```tonvel\ncomposition \"A\" {}\n```\n```\ncomposition \"B\"\n```",
       "composition \"A\" {}\n"},
      {"tags in any case, with more words", "```TONVEL piece\ncomposition \"A\"\n```", "composition \"A\"\n"},
      {"the only block untagged", "```\n\ncomposition \"A\" {}\n\n```", "composition \"A\" {}\n"},
      {"two untagged blocks", "```\ncomposition \"A\"\n```\n```\ncomposition \"B\"\n```", std::nullopt},
      {"another language", "```python\ncomposition = 1\n```", std::nullopt},
      {"indented fences keep the code's indentation", "  ```tonvel \n\tcomposition \"A\" {\n\t    x\n  }\n \t```",
       "composition \"A\" {\n\t    x\n  }\n"},
      {"no closing fence", "```tonvel\ncomposition \"A\" {}\n", std::nullopt},
      {"no composition", "```tonvel\nlet x = 1\n```", std::nullopt},
      {"the word is case-sensitive", "```tonvel\nComposition \"A\"\n```", std::nullopt},
      {"an empty block", "```tonvel\n```", std::nullopt},
      {"a carriage return does not end a line", "```tonvel\r\ncomposition \"A\" {}\r\n```\r\n", std::nullopt},
      {"backticks inside a line are text", "a ``` b\n```tonvel\ncomposition \"A\"\nx ```\n```",
       "composition \"A\"\nx ```\n"},
  };
  // The table fixes these rules. The last tagged block wins, and a tagged block beats any untagged
  // one. The tag is matched without case on its first word, and a lone untagged block is used but
  // two are ambiguous. Blank lines at either end are dropped, but one final newline stays, and
  // fence indentation is ignored while the code keeps its own. The block must be closed, non-empty
  // and contain the case-sensitive word composition. A fence counts only at a line start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Composer::extract_program(c.answer), c.program);
  }
}

TEST(Composer, RepairMessageSendsTheFirstTwentyErrors) {
  std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics;
  diagnostics.push_back(diagnostic("W1", DiagnosticSeverity::Warning, 1, "unused"));
  diagnostics.push_back(diagnostic("E7", DiagnosticSeverity::Error, 3, "unknown name", "did you mean `piano`?"));
  for (int i = 1; i <= 24; ++i) diagnostics.push_back(error_at(10 + i));
  // Warnings are dropped and only the first twenty errors are listed, E7 plus E111 to E129, so
  // E130 is left out.
  const std::string message = Composer::repair_message(diagnostics);
  EXPECT_TRUE(
      message.starts_with("The compiler rejected the program:\n\n"
                          "- E7 at line 3, column 4: unknown name (did you mean `piano`?)\n"
                          "- E111 at line 11, column 12: problem 11\n"));
  EXPECT_TRUE(
      message.ends_with("- E129 at line 29, column 30: problem 29\n\n"
                        "Correct it and send the complete corrected program in one `tonvel` block."));
  EXPECT_EQ(message.find("E130"), std::string::npos);
  EXPECT_EQ(message.find("W1"), std::string::npos);

  // With no errors the list is empty, but the blank lines around it remain.
  EXPECT_EQ(Composer::repair_message({diagnostic("W1", DiagnosticSeverity::Warning, 1, "unused")}),
            "The compiler rejected the program:\n\n\n\n"
            "Correct it and send the complete corrected program in one `tonvel` block.");
}

TEST(Composer, LevelMessageIgnoresTheLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // A German locale prints numbers with a decimal comma; the message must still use a point.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const std::string with_loudness = Composer::level_message(-20.0, -23.46);
  // Values are rounded to one decimal: -23.46 gives -23.5 and -21.44 gives -21.4. Without a
  // loudness value, that clause is left out.
  const std::string without = Composer::level_message(-21.44, std::nullopt);
  // The locale is restored right after the calls, before any check runs.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_TRUE(
      with_loudness.starts_with("The program compiles. Rendered offline it measures: sample peak -20.0 dBFS, "
                                "integrated loudness -23.5 LUFS. That is too quiet"));
  EXPECT_TRUE(
      without.starts_with("The program compiles. Rendered offline it measures: sample peak -21.4 dBFS. "
                          "That is too quiet to listen to comfortably."));
  EXPECT_TRUE(without.ends_with("Send the complete program in one `tonvel` block."));
}

TEST(Composer, ErrorDescriptions) {
  using E = ComposerError;
  const std::vector<std::string> five = {"A line 1: a", "B line 2: b", "C line 3: c", "D line 4: d", "E line 5: e"};
  // Only the first three errors are joined, with semicolons between them.
  EXPECT_EQ((E{E::StillFailing{4, five}}.error_description()),
            "After 4 attempts the program still does not compile: A line 1: a; B line 2: b; C line 3: c");
  EXPECT_EQ((E{E::StillFailing{4, {}}}.error_description()), "After 4 attempts the program still does not compile: ");
  EXPECT_EQ(E{E::Refused{}}.error_description(), "The model declined this request.");
  // A refusal reason is appended after a space.
  EXPECT_EQ(E{E::Refused{"Not this."}}.error_description(), "The model declined this request. Not this.");
  EXPECT_EQ(E{E::NoCode{}}.error_description(),
            "The model answered without a Tonvel program. Try again, or rephrase the request.");
  EXPECT_EQ(E{E::Truncated{}}.error_description(),
            "The answer was cut off before the program was complete. Ask for a shorter piece.");
}

TEST(Composer, MeasurementRendersAreNamedPerRunAndAttempt) {
  // The file name carries the run and the attempt, here 3 and 2, so each attempt of each run gets
  // its own file. It is written as 32-bit float and overwrites an earlier file of that name.
  const tonvel_bridge::RenderOptions options = Composer::measurement_options("/tmp/scratch", 3, 2);
  tonvel_bridge::RenderOptions expected("/tmp/scratch/composed-3-2.wav");
  expected.bit_depth = 32;
  expected.floating_point = true;
  expected.overwrite = true;
  EXPECT_EQ(options, expected);

  tonvel_bridge::RenderResult result;
  result.files.push_back({"/tmp/a.wav", 48000, 48000, 2, -9.5, -9.1, -18.2});
  EXPECT_EQ(Composer::measured_file(result), nullptr);  // not ok
  result.ok = true;
  // measured_file returns null for a failed render even when the render lists files; once ok, it
  // points at a file whose peak is read.
  ASSERT_NE(Composer::measured_file(result), nullptr);
  EXPECT_EQ(Composer::measured_file(result)->peak_db, -9.5);
}

TEST(CompositionName, BaseNames) {
  struct Case {
    const char* title;
    std::string base;
  };
  const std::string letters80(80, 'x');
  const std::string spaced = std::string(59, 'a') + " bcd";
  // The table fixes these rules. Slashes, question marks, asterisks, periods, tabs, newlines and
  // symbols each become a hyphen. Surrounding spaces are trimmed, but a tab is not, and a blank
  // title becomes Composition. Multibyte letters and combining marks pass through. The name is cut
  // to 60 characters with no trimming after the cut, so 59 letters followed by " bcd" end in a
  // space.
  const Case cases[] = {
      {"Night / Rain?", "Night - Rain-"},
      {"***", "---"},
      {"", "Composition"},
      {"   ", "Composition"},
      {"  Dawn  ", "Dawn"},
      {"\tDawn", "-Dawn"},
      {"a\nb", "a-b"},
      {"Nocturne No. 2", "Nocturne No- 2"},
      {"\xD0\x9D\xD0\xBE\xD1\x87\xD1\x8C \xE6\x9D\xB1\xE4\xBA\xAC \xD9\xA3",
       "\xD0\x9D\xD0\xBE\xD1\x87\xD1\x8C \xE6\x9D\xB1\xE4\xBA\xAC \xD9\xA3"},
      {"Cafe\xCC\x81", "Cafe\xCC\x81"},      // the accent stays with its letter
      {"\xC2\xBD \xF0\x9F\x8E\xB5", "- -"},  // ½ is no decimal digit; a symbol
      {letters80.c_str(), std::string(60, 'x')},
      {spaced.c_str(), std::string(59, 'a') + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(composition_base_name(c.title), c.base);
  }
  // The first file has no number; from the second on, the number follows a space.
  EXPECT_EQ(numbered_file_name("Title", 1), "Title.tonvel");
  EXPECT_EQ(numbered_file_name("Title", 2), "Title 2.tonvel");
}

}  // namespace
}  // namespace tonvel_ui::core
