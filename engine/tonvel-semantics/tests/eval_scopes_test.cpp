// The scope stack on its own: shadowing and its undoing, frames that hide
// the caller's names, replacement within a scope, the exactness of name
// keys, and a key table that grows under live bindings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/scopes.hpp"

namespace tonvel_semantics::eval {
namespace {

using value::Value;

Var var(int64_t n, bool constant = false) { return Var{Value::exact_int(n), constant}; }

// The value of the name as display text, or "-" when it is not bound.
std::string seen(const ScopeStack& s, std::string_view name) {
  const Var* v = s.find(name);
  return v ? v->value.display() : "-";
}

std::vector<std::string> names(const ScopeStack& s) {
  std::vector<std::string_view> views;
  s.append_names(views);
  return {views.begin(), views.end()};
}

TEST(ScopeStack, InnerScopesShadowAndPoppingUncoversTheOuterBinding) {
  ScopeStack s(1);
  s.declare("x", var(1));
  s.push();
  EXPECT_EQ(seen(s, "x"), "1");  // visible from an inner scope
  s.declare("x", var(2));
  s.declare("y", var(5));
  s.push();
  s.declare("x", var(3));
  EXPECT_EQ(seen(s, "x"), "3");
  s.pop();
  EXPECT_EQ(seen(s, "x"), "2");
  s.pop();
  EXPECT_EQ(seen(s, "x"), "1");
  EXPECT_EQ(seen(s, "y"), "-");
  s.pop();
  EXPECT_EQ(seen(s, "x"), "-");
  EXPECT_TRUE(s.empty());
}

TEST(ScopeStack, DeclaringAgainInOneScopeReplacesTheBinding) {
  ScopeStack s(1);
  s.declare("x", var(1, true));
  s.declare("x", var(2));
  EXPECT_EQ(seen(s, "x"), "2");
  EXPECT_FALSE(s.find("x")->constant);
  EXPECT_EQ(names(s), std::vector<std::string>{"x"});
  s.push();
  s.declare("x", var(3));  // a new binding in the inner scope
  EXPECT_EQ(names(s), (std::vector<std::string>{"x", "x"}));
  EXPECT_TRUE(s.back().contains("x"));
}

TEST(ScopeStack, AFrameSeesOnlyItsOwnNamesAndGivesTheCallersBack) {
  ScopeStack s(1);
  s.declare("a", var(1));
  s.declare("shared", var(2));
  Scope params(s);
  params.add("shared", var(20));
  params.add("p", var(30));
  const ScopeStack::Frame below = s.enter(std::move(params));
  EXPECT_EQ(seen(s, "a"), "-");
  EXPECT_EQ(seen(s, "shared"), "20");
  EXPECT_EQ(seen(s, "p"), "30");
  EXPECT_EQ(s.size(), 1u);
  EXPECT_EQ(names(s), (std::vector<std::string>{"shared", "p"}));
  s.declare("a", var(10));
  s.push();
  s.push();
  // Popping past the frame's scopes leaves the caller's alone.
  for (int i = 0; i < 5; ++i) s.pop();
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(seen(s, "a"), "-");
  s.declare("lost", var(0));  // no scope in the frame: dropped
  EXPECT_EQ(seen(s, "lost"), "-");
  s.leave(below);
  EXPECT_EQ(seen(s, "a"), "1");
  EXPECT_EQ(seen(s, "shared"), "2");
  EXPECT_EQ(seen(s, "p"), "-");
  EXPECT_EQ(s.size(), 1u);
  EXPECT_EQ(names(s), (std::vector<std::string>{"a", "shared"}));
}

// A call's parameters wait unseen while its arguments are evaluated; an
// argument that calls a function binds and enters (or drops, when it
// fails) a scope of its own meanwhile.
TEST(ScopeStack, WaitingScopesAreUnseenAndComeAndGoLastInFirstOut) {
  ScopeStack s(1);
  s.declare("x", var(1));
  Scope outer(s);
  outer.add("x", var(10));
  EXPECT_EQ(seen(s, "x"), "1");
  {
    Scope inner(s);
    inner.add("y", var(2));
    EXPECT_FALSE(inner.contains("x"));
    const ScopeStack::Frame below = s.enter(std::move(inner));
    EXPECT_EQ(seen(s, "y"), "2");
    EXPECT_EQ(seen(s, "x"), "-");
    s.leave(below);
  }
  {
    Scope failed(s);
    failed.add("z", var(3));
  }
  outer.add("w", var(20));
  EXPECT_TRUE(outer.contains("x") && outer.contains("w"));
  EXPECT_FALSE(outer.contains("y") || outer.contains("z"));
  const ScopeStack::Frame below = s.enter(std::move(outer));
  EXPECT_EQ(names(s), (std::vector<std::string>{"x", "w"}));
  EXPECT_EQ(seen(s, "x"), "10");
  s.leave(below);
  EXPECT_EQ(seen(s, "x"), "1");
  EXPECT_EQ(seen(s, "w"), "-");
  // A scope that was never entered leaves nothing waiting behind it.
  Scope next(s);
  EXPECT_FALSE(next.contains("w") || next.contains("z"));
}

TEST(ScopeStack, LeavingAFrameDropsTheScopesItLeftOpen) {
  ScopeStack s(1);
  s.declare("x", var(1));
  const ScopeStack::Frame outer = s.enter(Scope{});
  s.declare("x", var(2));
  const ScopeStack::Frame inner = s.enter(Scope{});
  s.push();
  s.declare("x", var(3));
  EXPECT_EQ(seen(s, "x"), "3");
  s.leave(inner);
  EXPECT_EQ(seen(s, "x"), "2");
  s.push();
  s.declare("y", var(4));
  s.leave(outer);
  EXPECT_EQ(seen(s, "x"), "1");
  EXPECT_EQ(seen(s, "y"), "-");
  EXPECT_EQ(s.size(), 1u);
}

TEST(ScopeStack, NamesAreMatchedExactly) {
  ScopeStack s(1);
  // Names around the seven bytes that are their own key, names sharing a
  // prefix or a suffix, and names that differ only in a zero byte.
  const std::vector<std::string> all{"a",          "ab",        "abc",       "abcdefg",
                                     "abcdefgh",   "bbcdefgh",  "abcdefgi",  "abcdefghijklmnop",
                                     "abcdefghijklmnoq",        "xbcdefghijklmnop",
                                     std::string("a\0", 2),     std::string("\0a", 2),
                                     "_",          "A"};
  for (size_t i = 0; i < all.size(); ++i) s.declare(all[i], var(static_cast<int64_t>(i)));
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(seen(s, all[i]), std::to_string(i)) << i;
  EXPECT_EQ(seen(s, "abcd"), "-");
  EXPECT_EQ(seen(s, "abcdefghijklmno"), "-");
  EXPECT_EQ(seen(s, ""), "-");
}

TEST(ScopeStack, KeysAreNeverZeroAndShortNamesAreTheirOwnKeys) {
  EXPECT_NE(name_key(""), 0u);
  EXPECT_NE(name_key(std::string(1, '\0')), 0u);
  EXPECT_TRUE(key_is_name(name_key("abcdefg")));
  EXPECT_FALSE(key_is_name(name_key("abcdefgh")));
  EXPECT_FALSE(key_is_name(name_key("")));
  EXPECT_NE(name_key("a"), name_key(std::string("a\0", 2)));
}

TEST(ScopeStack, ManyNamesAndDeepShadowingSurviveTheTableGrowing) {
  ScopeStack s(1);
  constexpr int kNames = 1000;
  // Bindings view their names, which must outlive them.
  std::vector<std::string> texts;
  for (int i = 0; i < kNames; ++i) texts.push_back("n" + std::to_string(i));
  for (int depth = 1; depth <= 50; ++depth) texts.push_back("deep" + std::to_string(depth));
  for (int i = 0; i < kNames; ++i) s.declare(texts[i], var(i));
  for (int depth = 1; depth <= 50; ++depth) {
    s.push();
    s.declare("n7", var(1000 + depth));
    s.declare(texts[kNames + depth - 1], var(depth));
  }
  EXPECT_EQ(seen(s, "n7"), "1050");
  EXPECT_EQ(seen(s, "n999"), "999");
  for (int depth = 50; depth >= 1; --depth) {
    EXPECT_EQ(seen(s, "n7"), std::to_string(1000 + depth));
    EXPECT_EQ(seen(s, "deep" + std::to_string(depth)), std::to_string(depth));
    s.pop();
  }
  for (int i = 0; i < kNames; ++i) ASSERT_EQ(seen(s, "n" + std::to_string(i)), std::to_string(i));
  EXPECT_EQ(seen(s, "deep1"), "-");
}

}  // namespace
}  // namespace tonvel_semantics::eval
