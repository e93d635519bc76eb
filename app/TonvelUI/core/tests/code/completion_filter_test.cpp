#include "tonvel_ui/core/code/completion_filter.hpp"

#include <gtest/gtest.h>

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::CompletionItem;
using Strings = std::vector<std::string>;

CompletionItem item(std::string label, std::optional<std::string> insert = std::nullopt) {
  CompletionItem i;
  i.label = std::move(label);
  i.kind = "function";
  i.insert = std::move(insert);
  return i;
}

TEST(CompletionFilter, CandidatesInTheCompilersOrder) {
  const std::vector<CompletionItem> items{
      item("tempo"), item("track(name)", "track"), item("Transpose"), item("tempo"),
      item("other label", "tempo"), item("\xC3\x89tude"),  // Étude
  };
  struct Case {
    const char* partial;
    Strings expected;
  };
  const Case cases[] = {
      {"", {"tempo", "track", "Transpose", "\xC3\x89tude"}},
      {"t", {"tempo", "track", "Transpose"}},
      {"TR", {"track", "Transpose"}},  // capitals keep lower-case candidates
      {"track(", {}},                  // the inserted text is matched, not the label
      {"\xC3\xA9", {"\xC3\x89tude"}},  // é matches É
      {"x", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(completion_candidates(items, c.partial), c.expected) << c.partial;
  EXPECT_TRUE(completion_candidates({}, "t").empty());
}

TEST(CompletionFilter, PartialWordIsTheRunOfLettersNumbersAndUnderscores) {
  struct Case {
    std::u16string text;
    std::int64_t caret;
    std::int64_t start;
  };
  const Case cases[] = {
      {u"let ab_c2", 9, 4},
      {u"f(x.ab", 6, 4},
      {u"f(x.", 4, 4},        // nothing before the caret
      {u"\u00E9t\u00E9", 3, 0},  // accented letters are letters
      {u"a \U0001D400b", 5, 2},  // a mathematical letter outside the BMP
      {u"ab cd", 2, 0},        // up to the caret only
      {u"ab", 99, 0},          // clamped
  };
  for (const Case& c : cases) EXPECT_EQ(partial_word_start(c.text, c.caret), c.start) << c.caret;
}

}  // namespace
}  // namespace tonvel_ui::core
