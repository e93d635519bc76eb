/*
 * Covers the text and file side of saving instruments: a header comment put before the definition,
 * file names, finding the instrument a source defines, the probe source used when opening a file,
 * and reading and writing files under a size bound and a UTF-8 rule. It also covers inserting a
 * definition into a composition source while refusing duplicate names, and the lab's message
 * texts. The name search is also timed at two sizes to show it grows linearly. File tests run in a
 * temporary directory made by tonvel_testing.
 */
#include "tonvel_ui/core/instrument_lab/instrument_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tonvel_testing/doubling.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/instrument_lab/composition_insertion.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"
#include "tonvel_ui/core/instrument_lab/lab_scratch.hpp"

namespace tonvel_ui::core {
namespace {

// A minimal definition shared by the save and insertion tests.
const std::string kDefinition = "instrument Lute {\n    model plucked_string\n}\n";

TEST(InstrumentFileText, HeaderThenDefinition) {
  EXPECT_EQ(instrument_file_text(kDefinition),
            "// Instrument saved from ZUPH Tonvel Instrument Lab.\ninstrument Lute {\n    model plucked_string\n}\n");
  // The file name uses the sanitized instrument name, so the space and "!" are dropped.
  EXPECT_EQ(instrument_file_name("my lute!"), "Mylute.tonvelinstrument");
}

TEST(InstrumentFileText, DefinedInstrumentName) {
  // Only the keyword "instrument" followed by white space (an em space counts), a name and then
  // "{" is a definition. "instrument2" is not the keyword, and "lab: Lute" is a track, not a
  // definition.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"instrument Lute {\n}", "Lute"},
      {"// Instrument saved\ninstrument\t_lute2{", "_lute2"},
      // A comment's words are found like any other text, first.
      {"// instrument foo\ninstrument Lute {\n}\n", "foo"},
      // A track that plays an instrument is no definition.
      {"composition \"x\" {\n    instrument lab: Lute {\n    }\n}\ninstrument Real {\n}", "Real"},
      {"instrument lab: Lute {}", std::nullopt},
      {"instrument Lute", std::nullopt},
      {"instrument  {", std::nullopt},
      {"instrument2 x {", std::nullopt},
      {"instrument\u2003Wide {", "Wide"},
      {"", std::nullopt},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(defined_instrument_name(text), name) << text;
}

// Files where every "instrument" once sent the search for its "{" to the
// end of the text: 1 MB against 2 MB, twice the size in less than three
// times the time.
TEST(InstrumentFileText, TheNameIsFoundInLinearTime) {
  struct Shape {
    const char* what;
    std::string_view piece;
  };
  const Shape shapes[] = {
      {"names never followed by a brace", "instrument a "},
      {"names between wide spaces", "instrument\u2003a\u2003"},
      {"longer names on lines of their own", "instrument\tname_9\n"},
  };
  for (const Shape& shape : shapes) {
    // Each text is the piece repeated to one million bytes and then to twice that. None contains a
    // definition, so every search has to scan to the end.
    const auto times = tonvel_testing::time_doubling(
        1'000'000, [&](std::size_t size) { return tonvel_testing::repeated_to(shape.piece, size); },
        [](const std::string& text) { EXPECT_EQ(defined_instrument_name(text), std::nullopt); });
    EXPECT_TRUE(times.grows_linearly()) << shape.what << ": " << times.describe();
  }
  // A brace at the end names the first name with no colon before it.
  const std::string names = tonvel_testing::repeated_to("instrument a ", 1000);
  // No colon lies between the first "a" and the closing brace, so "a" is named even though the
  // brace is far away.
  EXPECT_EQ(defined_instrument_name(names + "instrument b {"), "a");
  // The colon in "b: c" lies between every earlier name and the brace, so no name qualifies.
  EXPECT_EQ(defined_instrument_name(names + "instrument b: c {"), std::nullopt);
  // Only "d" has no colon before the brace that follows it.
  EXPECT_EQ(defined_instrument_name(names + "instrument b: c\ninstrument d {"), "d");
}

TEST(InstrumentFileText, OpenProbe) {
  // The probe appends a composition whose track, named lab, plays the instrument, so the file can
  // be opened and heard.
  EXPECT_EQ(open_probe_source("instrument Lute {\n}", "Lute"),
            "instrument Lute {\n}\n"
            "composition \"Probe\" {\n"
            "    instrument lab: Lute {\n"
            "    }\n"
            "}\n");
}

TEST(InstrumentFileIO, SaveAndReadBack) {
  tonvel_testing::TempDir dir("tonvel-lab-file");
  const auto path = dir / "Lute.tonvelinstrument";
  ASSERT_TRUE(write_instrument_file(path, kDefinition));
  // Reading back returns the text with its header, not the bare definition.
  EXPECT_EQ(read_instrument_file(path), instrument_file_text(kDefinition));
  // Saving again replaces the file (the dialog has asked).
  ASSERT_TRUE(write_instrument_file(path, "instrument B {\n}\n"));
  EXPECT_EQ(read_instrument_file(path), instrument_file_text("instrument B {\n}\n"));
}

TEST(InstrumentFileIO, SizeBoundAndRefusals) {
  tonvel_testing::TempDir dir("tonvel-lab-file");
  // Exactly the limit is accepted, and a single byte more is refused.
  dir.write("exact", std::string(kInstrumentFileMaxBytes, 'a'));
  dir.write("over", std::string(kInstrumentFileMaxBytes + 1, 'a'));
  // A lone 0xE9 byte is not valid UTF-8, so the file is refused with a message naming it.
  dir.write("latin1", "instrument \xE9 {");
  EXPECT_EQ(read_instrument_file(dir / "exact").value_or("").size(), kInstrumentFileMaxBytes);
  EXPECT_EQ(read_instrument_file(dir / "over"), std::unexpected(std::string(lab_text::kTooLarge)));
  EXPECT_EQ(read_instrument_file(dir / "latin1"),
            std::unexpected(std::string("The file \u201Clatin1\u201D is not UTF-8 text.")));
  // The system's error text is placed in the message.
  EXPECT_EQ(
      read_instrument_file(dir / "missing"),
      std::unexpected(std::string("The file \u201Cmissing\u201D could not be opened: No such file or directory.")));
  // A named pipe with no writer would block a plain open; it is refused
  // without waiting.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(read_instrument_file(dir / "pipe"),
            std::unexpected(std::string("The file \u201Cpipe\u201D is not a regular file.")));
  // Writing into a folder that does not exist fails instead of creating it.
  EXPECT_FALSE(write_instrument_file(dir / "no-folder" / "x.tonvelinstrument", kDefinition));
}

TEST(CompositionInsertion, Placement) {
  const std::string def = "instrument Lute {\n    model m\n}\n";
  struct Case {
    const char* what;
    const char* main;
    const char* result;
  };
  // The definition goes before the first line that starts at column 0 with "composition" followed
  // by white space, and a blank line follows it. With no such line, it is appended after a blank
  // line, and a missing final line feed is added first.
  const Case cases[] = {
      {"before the first composition line", "import x\n\ncomposition \"A\" {\n}\ncomposition \"B\" {\n}\n",
       "import x\n\ninstrument Lute {\n    model m\n}\n\ncomposition \"A\" {\n}\ncomposition \"B\" {\n}\n"},
      {"an indented composition is no place", "  composition \"A\" {\n}",
       "  composition \"A\" {\n}\n\ninstrument Lute {\n    model m\n}\n\n"},
      {"the word must be followed by white space", "compositions\ncomposition\n",
       "compositions\ninstrument Lute {\n    model m\n}\n\ncomposition\n"},
      {"at the very start", "composition \"A\" {}", "instrument Lute {\n    model m\n}\n\ncomposition \"A\" {}"},
      {"no composition, a final line feed", "import x\n", "import x\n\ninstrument Lute {\n    model m\n}\n\n"},
      {"no composition, no final line feed", "import x", "import x\n\ninstrument Lute {\n    model m\n}\n\n"},
      {"an empty source", "", "\n\ninstrument Lute {\n    model m\n}\n\n"},
  };
  // The name is passed separately from the text of the definition.
  for (const Case& c : cases) EXPECT_EQ(insert_definition(c.main, "Lute", def), std::string(c.result)) << c.what;
}

TEST(CompositionInsertion, DuplicatesAreRefused) {
  const auto refused = std::unexpected(lab_text::already_defined("Lute"));
  // Lute is taken by a top-level definition, by a part named Lute inside a composition, and by a
  // definition with line breaks between keyword, name and brace.
  EXPECT_EQ(insert_definition("instrument Lute {\n}\n", "Lute", "x"), refused);
  EXPECT_EQ(insert_definition("composition \"A\" {\n    instrument Lute: Other {\n    }\n}\n", "Lute", "x"), refused);
  EXPECT_EQ(insert_definition("instrument\n  Lute  \n{", "Lute", "x"), refused);
  EXPECT_EQ(refused.error(), "The composition already defines an instrument named Lute. Rename this one first.");
  // Another name that merely begins with this one is no duplicate.
  EXPECT_TRUE(insert_definition("instrument LuteX {\n}\n", "Lute", "x"));
  // In "lab: Lute" the name after the colon is the instrument played, not a definition, so
  // inserting Lute is allowed.
  EXPECT_TRUE(insert_definition("instrument lab: Lute {\n}\n", "Lute", "x"));
}

TEST(InstrumentLabTexts, Messages) {
  EXPECT_EQ(lab_text::inserted("Lute", "main.tonvel"),
            "Inserted Lute into main.tonvel. Use it with: instrument part: Lute { \u2026 }");
  EXPECT_EQ(lab_text::saved_in_project("instruments/Lute.tonvelinstrument"),
            "Saved in the project as instruments/Lute.tonvelinstrument. Save the document to write it to disk.");
  EXPECT_EQ(lab_text::saved("a.tonvelinstrument"), "Saved a.tonvelinstrument.");
  EXPECT_EQ(lab_text::opened("a.tonvelinstrument"), "Opened a.tonvelinstrument.");
  // Runs of white space are kept, and non-ASCII letters are capitalised and lower-cased too.
  EXPECT_EQ(lab_text::capitalized("physical  MODELS\tof \u00E9t\u00C9"), "Physical  Models\tOf \u00C9t\u00E9");
}

}  // namespace
}  // namespace tonvel_ui::core
