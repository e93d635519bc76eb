// The arena keeps every list's elements together and in order, also when a
// list does not fit in what is left of a chunk or is longer than a whole
// chunk, with single nodes of the same type placed between the lists. It
// keeps the texts of names too: one copy of each distinct text, valid after
// the text it was copied from is gone (the address checker of the test
// build sees a view left dangling).

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_parser/ast.hpp"

namespace tonvel_parser::testing {
namespace {

// Long enough not to fit in a string's own storage, so a view of the
// string itself would dangle once it is gone.
std::string name_of(size_t list, size_t i) {
  return "a name long enough to own heap memory " + std::to_string(list) + "." +
         std::to_string(i);
}

TEST(NodeArena, ListsKeepTheirElementsAcrossChunks) {
  ast::NodeArena arena;
  std::vector<ast::NodeList<ast::Ident>> lists;
  std::vector<ast::NodePtr<ast::Ident>> singles;
  // Lengths 0 to 299: the first chunk holds fewer than 100 names, so lists
  // both overflow chunks and exceed a whole chunk.
  for (size_t n = 0; n < 300; ++n) {
    std::vector<ast::Ident> items;
    for (size_t i = 0; i < n; ++i) items.push_back(ast::Ident{arena.keep_text(name_of(n, i)), {}});
    lists.push_back(arena.hold_list(items.data(), items.size()));
    singles.push_back(arena.hold(ast::Ident{arena.keep_text(name_of(n, n)), {}}));
  }
  for (size_t n = 0; n < lists.size(); ++n) {
    ASSERT_EQ(lists[n].size(), n);
    EXPECT_EQ(lists[n].empty(), n == 0);
    size_t i = 0;
    for (const ast::Ident& id : lists[n]) ASSERT_EQ(id.name, name_of(n, i++));
    EXPECT_EQ(singles[n]->name, name_of(n, n));
  }
  EXPECT_THROW((void)lists[3].at(3), std::out_of_range);
  EXPECT_EQ(lists[3].at(2).name, lists[3].back().name);
}

// Nodes of several types share the arena's memory: placing one type must
// never hand out bytes another type already holds, also across a list
// larger than the arena's largest piece of memory.
TEST(NodeArena, TypesPlacedInTurnKeepTheirOwnNodes) {
  ast::NodeArena arena;
  std::vector<ast::NodeList<ast::Ident>> names;
  std::vector<ast::NodePtr<ast::Block>> blocks;
  // 60,000 names of 32 bytes each are larger than any block the arena
  // takes at once.
  for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{300}, size_t{60000}, size_t{2}, size_t{513}}) {
    std::vector<ast::Ident> items;
    for (size_t i = 0; i < n; ++i) {
      items.push_back(ast::Ident{arena.keep_text(name_of(names.size(), i)), {0, static_cast<uint32_t>(i), 0}});
    }
    names.push_back(arena.hold_list(items.data(), items.size()));
    const auto k = static_cast<uint32_t>(blocks.size());
    blocks.push_back(arena.hold(ast::Block{{}, {k, k + 1, k + 2}}));
  }
  for (size_t list = 0; list < names.size(); ++list) {
    size_t i = 0;
    for (const ast::Ident& id : names[list]) {
      ASSERT_EQ(id.name, name_of(list, i));
      ASSERT_EQ(id.span.start, i);
      ++i;
    }
    const auto k = static_cast<uint32_t>(list);
    EXPECT_EQ(blocks[list]->span, (ast::Span{k, k + 1, k + 2}));
  }
  EXPECT_EQ(names[4].size(), 60000u);
}

TEST(NodeArena, MovingAListLeavesItEmpty) {
  ast::NodeArena arena;
  std::vector<ast::Ident> items{ast::Ident{arena.keep_text(name_of(0, 0)), {}}};
  ast::NodeList<ast::Ident> a = arena.hold_list(items.data(), items.size());
  ast::NodeList<ast::Ident> b = std::move(a);
  EXPECT_TRUE(a.empty());
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b.front().name, name_of(0, 0));
}

TEST(NodeArena, KeptTextsAreSharedAndOutliveTheirSource) {
  ast::NodeArena arena;
  // Enough distinct texts to grow the index of kept texts several times,
  // each kept twice: the second keep finds the first copy, also after the
  // index has grown.
  std::vector<std::string_view> kept;
  for (size_t i = 0; i < 5000; ++i) kept.push_back(arena.keep_text(name_of(i, i)));
  for (size_t i = 0; i < kept.size(); ++i) {
    ASSERT_EQ(kept[i], name_of(i, i));
    ASSERT_EQ(arena.keep_text(name_of(i, i)).data(), kept[i].data());
  }
  EXPECT_NE(arena.keep_text("osc").data(), arena.keep_text("osc2").data());
  EXPECT_TRUE(arena.keep_text("").empty());

  // A text longer than the pieces texts are copied into, between short ones.
  const std::string long_text(20000, 'x');
  const std::string_view before = arena.keep_text("before");
  const std::string_view long_kept = arena.keep_text(long_text);
  const std::string_view after = arena.keep_text("after");
  EXPECT_EQ(long_kept, long_text);
  EXPECT_EQ(before, "before");
  EXPECT_EQ(after, "after");

  // Once the index is dropped, texts are still kept, as copies of their own.
  arena.drop_text_index();
  const std::string_view again = arena.keep_text(name_of(1, 1));
  EXPECT_EQ(again, name_of(1, 1));
  EXPECT_NE(again.data(), kept[1].data());
  EXPECT_EQ(kept[1], name_of(1, 1));
}

}  // namespace
}  // namespace tonvel_parser::testing
