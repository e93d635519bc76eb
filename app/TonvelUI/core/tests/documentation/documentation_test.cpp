// The documentation workspace's rules without widgets: history, the chapter
// a workspace opens with, what a clicked link does, the link addresses,
// where the highlighter's colours land in an example, the example a launch
// action acts on, and what a refused chapter's page says.

#include <gtest/gtest.h>
#include <tonvel_testing/temp_dir.hpp>

#include <optional>
#include <utility>

#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/documentation/code_text.hpp"
#include "tonvel_ui/core/documentation/doc_launch_action.hpp"
#include "tonvel_ui/core/documentation/doc_navigation.hpp"
#include "tonvel_ui/core/documentation/docs_texts.hpp"
#include "tonvel_ui/core/documentation/inline_text.hpp"
#include "tonvel_ui/core/manual/markdown.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::SyntaxClass;

// Four chapters A, B, C, D in two sections.
class DocsManual : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string json = "{\"chapters\":[";
    const char* ids[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
      json += std::string(i ? "," : "") + "{\"id\":\"" + ids[i] + "\",\"title\":\"" + ids[i] + "\",\"file\":\"" +
              ids[i] + ".md\",\"section\":\"S\",\"language\":\"en\",\"order\":" + std::to_string(i) + "}";
      dir.write(std::string(ids[i]) + ".md", "# Title\n");
    }
    dir.write("manifest.json", json + "]}");
    manual.emplace(Manual::load(dir.path()).value());
  }
  tonvel_testing::TempDir dir;
  std::optional<Manual> manual;
};

TEST_F(DocsManual, HistoryKeepsWhatWasLeftAndWhatLiesAhead) {
  DocNavigation nav;
  ASSERT_TRUE(nav.go(*manual, "a", std::nullopt, true));
  EXPECT_TRUE(nav.back.empty());  // nothing was shown before
  nav.go(*manual, "b", std::nullopt, true);
  nav.go(*manual, "c", "intro", true);
  ASSERT_TRUE(nav.go_back(*manual));
  EXPECT_EQ(nav.current, "b");
  EXPECT_EQ(nav.back, (std::vector<std::string>{"a"}));
  EXPECT_EQ(nav.forward, (std::vector<std::string>{"c"}));
  EXPECT_EQ(nav.anchor, std::nullopt);

  // A hit in the chapter shown scrolls only: no entry, forward kept.
  ASSERT_TRUE(nav.go(*manual, "b", "section", true));
  EXPECT_EQ(nav.back, (std::vector<std::string>{"a"}));
  EXPECT_EQ(nav.forward, (std::vector<std::string>{"c"}));
  EXPECT_EQ(nav.anchor, "section");

  // Forward clears the anchor too, and comes back to the same stacks.
  const DocNavigation before = nav;
  ASSERT_TRUE(nav.go_forward(*manual));
  EXPECT_EQ(nav.current, "c");
  EXPECT_EQ(nav.anchor, std::nullopt);
  ASSERT_TRUE(nav.go_back(*manual));
  EXPECT_EQ(nav.back, before.back);
  EXPECT_EQ(nav.forward, before.forward);

  // A new chapter chosen empties forward; an unknown one changes nothing.
  nav.go(*manual, "d", std::nullopt, true);
  EXPECT_TRUE(nav.forward.empty());
  const DocNavigation kept = nav;
  EXPECT_FALSE(nav.go(*manual, "nope", "x", true));
  EXPECT_EQ(nav, kept);
  // Without recording, nothing is kept.
  nav.go(*manual, "a", std::nullopt, false);
  EXPECT_EQ(nav.back, kept.back);
  EXPECT_FALSE(DocNavigation{}.go_back(*manual));
}

TEST_F(DocsManual, StepNeverWraps) {
  DocNavigation nav;
  EXPECT_FALSE(nav.step(*manual, 1));  // nothing shown
  nav.go(*manual, "a", std::nullopt, false);
  EXPECT_FALSE(nav.step(*manual, -1));
  EXPECT_TRUE(nav.step(*manual, 1));
  EXPECT_EQ(nav.current, "b");
  EXPECT_EQ(nav.back, (std::vector<std::string>{"a"}));
  nav.go(*manual, "d", std::nullopt, false);
  EXPECT_FALSE(nav.step(*manual, 1));
  EXPECT_EQ(nav.current, "d");
}

TEST_F(DocsManual, OpeningChapter) {
  struct Case {
    std::optional<std::string> launch;
    std::string last;
    std::optional<std::string> opens;
  };
  const Case cases[] = {
      {"c", "b", "c"},            // the launch key wins over the stored chapter
      {"nope", "b", "a"},         // an unknown launch chapter gives the first, not the stored one
      {"", "b", "a"},             // even the empty one
      {std::nullopt, "b", "b"},   // no key: the stored chapter
      {std::nullopt, "getting-started", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doc_opening_chapter(*manual, c.launch, c.last), c.opens) << c.launch.value_or("<none>");
  }
}

TEST_F(DocsManual, FollowingLinks) {
  const ManualChapter from = *manual->chapter("a");
  using Kind = DocFollow::Kind;
  struct Case {
    std::string target;
    Kind kind;
  };
  const Case cases[] = {
      {"c.md#odd", Kind::navigate},
      {"#intro", Kind::navigate},
      {"https://example.org/x", Kind::open_web},
      {"http://example.org", Kind::open_web},
      {"https:example.org", Kind::open_web},
      {"HTTPS://example.org", Kind::ignore},  // schemes compared as written
      {"mailto:someone@example.org", Kind::ignore},
      {"file:///etc/passwd", Kind::ignore},
      {"TONVEL-DOC://link?t=a.md", Kind::ignore},
      {"missing.md", Kind::ignore},
      {"javascript:alert(1)", Kind::ignore},
  };
  for (const Case& c : cases) EXPECT_EQ(doc_follow(*manual, from, c.target).kind, c.kind) << c.target;
  const DocFollow go = doc_follow(*manual, from, "c.md#odd");
  EXPECT_EQ(go.target.chapter.id, "c");
  EXPECT_EQ(go.target.anchor, "odd");
}

TEST(DocsLinks, AddressesRoundTrip) {
  for (const std::string target : {"#intro", "a b", "x&y=z", "50%", "+", "\u00e9", "a#b#c", "time.md#odd-meters", ""}) {
    const std::string a = InlineText::address(target);
    EXPECT_TRUE(a.starts_with("tonvel-doc://link?t=")) << a;
    EXPECT_EQ(InlineText::target(a), target) << a;
  }
  EXPECT_EQ(InlineText::address("a b&c"), "tonvel-doc://link?t=a%20b%26c");
}

TEST(DocsLinks, TargetRefusals) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"TONVEL-DOC://link?t=a", std::nullopt},
      {"tonvel-docs://link?t=a", std::nullopt},
      {"https://example.org/?t=a", std::nullopt},
      {"file:///x?t=a", std::nullopt},
      {"tonvel-doc://link", std::nullopt},
      {"tonvel-doc://link?t", std::nullopt},
      {"tonvel-doc://link?x=1", std::nullopt},
      {"tonvel-doc://link?x=1&t=b%20c&t=d", "b c"},  // the first "t" item
      {"tonvel-doc://link?t=", ""},
  };
  for (const auto& [address, want] : cases) EXPECT_EQ(InlineText::target(address), want) << address;
}

TEST(DocsInlineText, StylesFollowTheRun) {
  using M = MarkdownInline;
  // Strong inside a bold heading is semibold; code keeps the bold weight.
  auto heading = InlineText::pieces({M::strong({M::plain_text("s")}), M::code_span("c")}, 26, td::FontWeight::bold);
  ASSERT_EQ(heading.size(), 2u);
  EXPECT_EQ(heading[0].font.weight, td::FontWeight::semibold);
  EXPECT_EQ(heading[1].font, (td::FontSpec{25.5, td::FontWeight::bold, td::FontDesign::monospaced, false}));
  EXPECT_EQ(heading[1].color, td::ColorToken::accent);

  // In body text code is medium and never italic; a link carries its address.
  auto body = InlineText::pieces({M::emphasis({M::code_span("x"), M::plain_text("y")}),
                                  M::link({M::plain_text("go")}, "b.md#t")},
                                 14, td::FontWeight::regular);
  ASSERT_EQ(body.size(), 3u);
  EXPECT_EQ(body[0].font, (td::FontSpec{13.5, td::FontWeight::medium, td::FontDesign::monospaced, false}));
  EXPECT_TRUE(body[1].font.italic);
  EXPECT_EQ(body[2].color, td::ColorToken::wave);
  EXPECT_EQ(body[2].link, InlineText::address("b.md#t"));
  EXPECT_EQ(body[0].link, std::nullopt);

  EXPECT_EQ(doc_list_marker(true, 0), "1.");
  EXPECT_EQ(doc_list_marker(true, 1), "2.");
  EXPECT_EQ(doc_list_marker(false, 4), "\u2022");
}

TEST(DocsCodeText, RangesLandOnTheCharactersInUtf16) {
  // "é" is two bytes and one unit, "𝄞" four bytes and two units.
  const std::string text = "\u00e9\U0001D11E let x";
  const std::int64_t let = static_cast<std::int64_t>(text.find("let"));
  struct Case {
    tonvel_bridge::SyntaxToken token;
    std::optional<Utf16Range> range;
  };
  const Case cases[] = {
      {{let, 3, SyntaxClass::Keyword}, Utf16Range{4, 3}},
      {{-3, 5, SyntaxClass::Comment}, Utf16Range{0, 1}},            // negative start clamped, end kept
      {{let + 4, 100, SyntaxClass::Identifier}, Utf16Range{8, 1}},  // cut at the end
      {{let, -2, SyntaxClass::Keyword}, std::nullopt},               // negative length: empty
      {{500, 2, SyntaxClass::Number}, std::nullopt},                 // past the end
  };
  for (const Case& c : cases) {
    const auto ranges = code_text_ranges(text, {c.token});
    if (!c.range) {
      EXPECT_TRUE(ranges.empty()) << c.token.start;
      continue;
    }
    ASSERT_EQ(ranges.size(), 1u) << c.token.start;
    EXPECT_EQ(ranges[0].range, *c.range) << c.token.start;
    EXPECT_EQ(ranges[0].semibold, c.token.kind == SyntaxClass::Keyword);
  }
}

TEST(DocLaunch, TheValueIsComparedExactly) {
  const std::pair<const char*, std::optional<DocLaunchAction>> cases[] = {
      {"run", DocLaunchAction::run},   {"listen", DocLaunchAction::listen}, {"open", DocLaunchAction::open},
      {"Run", std::nullopt},           {"RUN", std::nullopt},               {" run", std::nullopt},
      {"run ", std::nullopt},          {"", std::nullopt},                  {"play", std::nullopt},
  };
  for (const auto& [value, action] : cases) EXPECT_EQ(doc_launch_action(value), action) << value;
}

TEST(DocLaunch, TheFirstTaggedExampleByItsPlaceAmongAllBlocks) {
  // An untagged listing first, then the tagged examples: the first tagged
  // one is the third block of the chapter.
  const auto blocks = markdown::parse(
      "# Title\n\n```\nplain listing\n```\n\n```tonvel, fragment\nplay C4\n```\n\n```tonvel\nlet a = 1\n```\n");
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(doc_launch_example(blocks), (DocLaunchExample{2, {DocCodeTag::Kind::track_fragment, ""}}));
  // Listings and other languages only: nothing to act on.
  EXPECT_EQ(doc_launch_example(markdown::parse("# T\n\n```text\nx\n```\n\n```\ny\n```\n")), std::nullopt);
  EXPECT_EQ(doc_launch_example({}), std::nullopt);
}

TEST(DocTexts, AChapterRefusedSaysWhyAndAnUnreadableOneStaysEmpty) {
  EXPECT_EQ(docs_texts::chapter_refusal(ChapterTextError::too_large),
            "This chapter is not shown: its file is larger than 1 MiB.");
  EXPECT_EQ(docs_texts::chapter_refusal(ChapterTextError::not_utf8),
            "This chapter is not shown: its file is not UTF-8 text.");
  EXPECT_EQ(docs_texts::chapter_refusal(ChapterTextError::unreadable), std::nullopt);
}

}  // namespace
}  // namespace tonvel_ui::core
