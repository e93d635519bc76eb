/*
 * Tests for DocCodeTag, which reads a code block's info string in the manual into a kind and a
 * value. They also cover whether each kind is playable, how program() wraps fragment text into a
 * complete composition, and how example_base_name builds a file name from a title.
 */
#include "tonvel_ui/core/manual/doc_code_tag.hpp"

#include <gtest/gtest.h>

namespace tonvel_ui::core {
namespace {

using Kind = DocCodeTag::Kind;

TEST(DocCodeTag, InfoStrings) {
  struct Case {
    const char* info;
    std::optional<DocCodeTag> tag;
  };
  // Rules these cases show: the info splits at the first comma only, so "A, B" stays one value.
  // The first part must be exactly "tonvel", case-sensitive, after trimming, which includes a
  // no-break space. The second part is trimmed and split at its first "=". "module" needs a
  // non-empty value, but "error" accepts an empty one. A fragment value other than exactly
  // "composition" means a track fragment.
  const Case cases[] = {
      {"tonvel", DocCodeTag{Kind::program, ""}},
      {"tonvel, error=S2001", DocCodeTag{Kind::expected_error, "S2001"}},
      {"tonvel,warning=T3001 ", DocCodeTag{Kind::expected_warning, "T3001"}},
      {"tonvel, fragment", DocCodeTag{Kind::track_fragment, ""}},
      {"tonvel, fragment=composition", DocCodeTag{Kind::composition_fragment, ""}},
      {"tonvel, fragment=Composition", DocCodeTag{Kind::track_fragment, ""}},
      {"tonvel, fragment=x=y", DocCodeTag{Kind::track_fragment, ""}},
      {"tonvel, module=drums.kit", DocCodeTag{Kind::module, "drums.kit"}},
      {"tonvel, module", DocCodeTag{Kind::program, ""}},
      {"tonvel, module=", DocCodeTag{Kind::program, ""}},
      {"tonvel, other=1", DocCodeTag{Kind::program, ""}},
      {"tonvel, error = X", DocCodeTag{Kind::program, ""}},  // the key is "error "
      {"tonvel, error=", DocCodeTag{Kind::expected_error, ""}},
      {"tonvel, =x", DocCodeTag{Kind::program, ""}},          // "x" is the key
      {"tonvel, error==X", DocCodeTag{Kind::expected_error, "=X"}},
      {"tonvel, error=A, B", DocCodeTag{Kind::expected_error, "A, B"}},
      {",tonvel", DocCodeTag{Kind::program, ""}},
      {"tonvel,", DocCodeTag{Kind::program, ""}},
      {" tonvel\t,\xC2\xA0" "fragment", DocCodeTag{Kind::track_fragment, ""}},
      {"tonvel,,error=E1", DocCodeTag{Kind::program, ""}},    // the second part is ",error=E1"
      {"Tonvel", std::nullopt},
      {"tonvelx", std::nullopt},
      {"text", std::nullopt},
      {"", std::nullopt},
      {",", std::nullopt},
  };
  // The info string goes into the failure message so that a failing row is identifiable.
  for (const Case& c : cases) EXPECT_EQ(DocCodeTag::parse(c.info), c.tag) << c.info;
}

// Only expected errors and modules are not playable. A block expected to warn still plays.
TEST(DocCodeTag, Playable) {
  EXPECT_TRUE((DocCodeTag{Kind::program, ""}.is_playable()));
  EXPECT_TRUE((DocCodeTag{Kind::track_fragment, ""}.is_playable()));
  EXPECT_TRUE((DocCodeTag{Kind::composition_fragment, ""}.is_playable()));
  EXPECT_TRUE((DocCodeTag{Kind::expected_warning, "W"}.is_playable()));
  EXPECT_FALSE((DocCodeTag{Kind::expected_error, "E"}.is_playable()));
  EXPECT_FALSE((DocCodeTag{Kind::module, "a.b"}.is_playable()));
}

TEST(DocCodeTag, Wrapping) {
  struct Case {
    Kind kind;
    const char* text;
    const char* program;
  };
  // A track fragment goes inside an instrument named fragment using GrandPiano, indented eight
  // spaces. A composition fragment is indented four. Empty lines stay empty. A trailing newline
  // adds one empty body line, and empty text gives a single empty line. Programs, modules and
  // error blocks pass through with one final newline added only when it is missing.
  const Case cases[] = {
      {Kind::track_fragment, "play c4\n\nplay d4",
       "composition \"Fragment\" {\n    instrument fragment: GrandPiano {\n        play c4\n\n        play d4\n    }\n}\n"},
      {Kind::composition_fragment, "tempo 120\n  \nx",
       "composition \"Fragment\" {\n    tempo 120\n      \n    x\n}\n"},  // a line of spaces is not empty
      {Kind::composition_fragment, "a\n", "composition \"Fragment\" {\n    a\n\n}\n"},
      {Kind::composition_fragment, "", "composition \"Fragment\" {\n\n}\n"},
      {Kind::program, "composition \"x\" {}", "composition \"x\" {}\n"},
      {Kind::module, "let a = 1\n", "let a = 1\n"},
      {Kind::expected_error, "", "\n"},
  };
  // The tag value is left empty because these cases only vary the kind.
  for (const Case& c : cases) EXPECT_EQ((DocCodeTag{c.kind, ""}.program(c.text)), c.program) << c.text;
}

TEST(DocCodeTag, ExampleBaseNames) {
  // Punctuation such as ':' and '!' becomes '-', while letters, digits and spaces are kept.
  EXPECT_EQ(example_base_name("Swing: the 8th notes!"), "Swing- the 8th notes-");
  EXPECT_EQ(example_base_name("  \xC3\x89tude \xD9\xA3 "), "\xC3\x89tude \xD9\xA3");
  // Both dots and both slashes become '-', so a title cannot produce a path outside the folder.
  EXPECT_EQ(example_base_name("../x/y"), "---x-y");
  // An empty or all-space title falls back to "Example".
  EXPECT_EQ(example_base_name(""), "Example");
  EXPECT_EQ(example_base_name("   "), "Example");
}

}  // namespace
}  // namespace tonvel_ui::core
