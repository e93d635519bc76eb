/*
 * Tests message_pieces, which turns an AssistantMessage into inline pieces with fonts, colours and
 * optional links. Only Assistant answers get styling: bold and code markers are dropped, while
 * HTML stays as literal text. Link syntax becomes a link only for web targets. The test also fixes
 * the role prefixes and when journal_shows_input treats a tool input as worth showing.
 */
#include "tonvel_ui/core/assistant/message_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tonvel_ui::core {
namespace {

using Role = AssistantMessage::Role;

// This joins the pieces' texts so a test can check the visible text apart from its styling.
std::string message_joined(const std::vector<InlinePiece>& pieces) {
  std::string text;
  for (const InlinePiece& piece : pieces) text += piece.text;
  return text;
}

TEST(MessageText, OnlyAnswersAreStyledAndNothingIsMarkup) {
  // The user's text and the notices stay exactly as written.
  for (Role role : {Role::User, Role::Notice}) {
    // The text mixes bold markers, HTML and a link, yet for User and Notice it must come back as
    // one plain piece, unchanged.
    const auto pieces = message_pieces(AssistantMessage::make(role, "**a** <b>x</b> [l](https://e.org)"));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].text, "**a** <b>x</b> [l](https://e.org)");
    EXPECT_FALSE(pieces[0].link);
  }
  const auto answer = message_pieces(AssistantMessage::make(Role::Assistant, "<b>x</b> **bold** `c`"));
  // The asterisks and backticks disappear, while the HTML tags remain as visible characters.
  EXPECT_EQ(message_joined(answer), "<b>x</b> bold c");
  EXPECT_EQ(answer[1].font.weight, tonvel_design::core::FontWeight::semibold);
}

TEST(MessageText, OnlyWebLinksStayLinks) {
  struct Case {
    const char* target;
    bool link;
  };
  // Only a lower-case http or https scheme makes a link. Upper-case HTTPS, file, javascript,
  // mailto and relative paths all stay plain text.
  const Case cases[] = {
      {"https://example.org/a", true}, {"http://127.0.0.1:8080", true}, {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},  {"mailto:a@example.org", false}, {"HTTPS://example.org", false},
      {"guide/second.md", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto pieces =
        message_pieces(AssistantMessage::make(Role::Assistant, std::string("see [here](") + c.target + ")"));
    // This finds the piece whose text is exactly "here", using the member as a projection.
    const auto here = std::ranges::find(pieces, std::string("here"), &InlinePiece::text);
    ASSERT_NE(here, pieces.end());
    EXPECT_EQ(here->link.has_value(), c.link);
    if (c.link) {
      EXPECT_EQ(InlineText::target(*here->link), std::optional<std::string>(c.target));
    } else {
      // A refused link is drawn in the ordinary text colour, so it does not look clickable.
      EXPECT_EQ(here->color, tonvel_design::core::ColorToken::text);
    }
  }
}

TEST(MessageText, PrefixesAndJournalInputs) {
  EXPECT_EQ(message_prefix(Role::User), "You: ");
  EXPECT_EQ(message_prefix(Role::Assistant), "Assistant: ");
  EXPECT_EQ(message_prefix(Role::Notice), "Notice: ");
  // The input is compared as text, not parsed: exactly "{}" is hidden, but "{ }" is shown.
  EXPECT_FALSE(journal_shows_input(""));
  EXPECT_FALSE(journal_shows_input("{}"));
  EXPECT_TRUE(journal_shows_input("{ }"));
  EXPECT_TRUE(journal_shows_input(R"({"source":"x"})"));
}

}  // namespace
}  // namespace tonvel_ui::core
