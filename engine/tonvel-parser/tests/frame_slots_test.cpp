// The slots of function bodies: which declaration each name read or
// assigned stands for, as the scopes of blocks decide it.

#include "tonvel_parser/frame_slots.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tonvel_parser/parser.hpp"

namespace tonvel_parser::ast {
namespace {

std::string slot_text(uint32_t slot) { return slot == kNoSlot ? "-" : std::to_string(slot); }

// The names of a body in source order with their slots: `a@0` a read,
// `=a@0` an assignment, `let a@0` and `for a@0` declarations; `-` is no
// slot. Covers the kinds the fixtures below use.
struct SlotTrail {
  std::string text;
  std::vector<const Expr*> reads;

  void add(const std::string& s) { text += (text.empty() ? "" : " ") + s; }

  void expr(const Expr& e) {
    visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, IdentExpr>) {
            add(std::string(k.name) + "@" + slot_text(k.slot));
            reads.push_back(&e);
          } else if constexpr (std::is_same_v<K, BinaryExpr>) {
            expr(*k.left);
            expr(*k.right);
          } else if constexpr (std::is_same_v<K, ListExpr>) {
            for (const Expr& x : k.items) expr(x);
          } else if constexpr (std::is_same_v<K, CallExpr>) {
            for (const Arg& a : k.args) expr(a.value);
          }
        },
        e.kind);
  }

  void block(const Block& b) {
    for (const Stmt& s : b.stmts) {
      visit(
          [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, LetDecl>) {
              expr(k.value);
              add("let " + std::string(k.name.name) + "@" + slot_text(k.slot));
            } else if constexpr (std::is_same_v<K, AssignStmt>) {
              expr(k.value);
              add("=" + std::string(k.target.name) + "@" + slot_text(k.slot));
            } else if constexpr (std::is_same_v<K, IfStmt>) {
              expr(k.cond);
              block(k.then);
            } else if constexpr (std::is_same_v<K, ForStmt>) {
              expr(k.iter);
              add("for " + std::string(k.var.name) + "@" + slot_text(k.slot));
              block(k.body);
            } else if constexpr (std::is_same_v<K, RepeatStmt>) {
              expr(k.count);
              block(k.body);
            } else if constexpr (std::is_same_v<K, ReturnStmt>) {
              if (k.value) expr(*k.value);
            }
          },
          s.kind);
    }
  }
};

struct Laid {
  parser::Parsed parsed;
  const FnItem* fn = nullptr;
  SlotTrail trail;
};

// Parses a source of one item and lays out its first item, a function or
// a pattern.
Laid lay_out(std::string_view source) {
  Laid out;
  out.parsed = parser::parse(source, 0);
  EXPECT_FALSE(out.parsed.has_errors()) << source;
  const Item& item = out.parsed.file.items.at(0);
  if (const auto* fn = ast::get_if<FnItem>(&item)) {
    out.fn = fn;
    out.trail.block(fn->body);
  } else {
    out.trail.block(ast::get<PatternItem>(item).body);
  }
  return out;
}

constexpr const char* kBlocks =
    "fn f(a, b) {\n"
    "    let c = a + b\n"
    "    if c > 0 {\n"
    "        c = c + a\n"
    "        let a = c\n"
    "        a = a + b\n"
    "        let a = a * 2\n"
    "    }\n"
    "    for b in [a, c] {\n"
    "        let b = b + 1\n"
    "        zz = b\n"
    "    }\n"
    "    repeat b {\n"
    "        let d = q\n"
    "    }\n"
    "    return f(a) + c\n"
    "}\n";

TEST(FrameSlots, EachNameTakesTheSlotOfTheDeclarationInForceWhereItStands) {
  const Laid laid = lay_out(kBlocks);
  // Parameters first; a block's `let` hides an outer name from where it
  // stands (a second one in the same block rebinds it); a loop variable
  // shares its body's scope; names declared nowhere have no slot.
  EXPECT_EQ(laid.trail.text,
            "a@0 b@1 let c@2 c@2 "
            "c@2 a@0 =c@2 c@2 let a@3 a@3 b@1 =a@3 a@3 let a@3 "
            "a@0 c@2 for b@4 b@4 let b@4 b@4 =zz@- "
            "b@1 q@- let d@5 "
            "a@0 c@2");
  EXPECT_EQ(laid.fn->frame_slots, 6u);
}

TEST(FrameSlots, BodiesLeftToNamesKeepNoSlots) {
  // Parameters that repeat a name bind the general way; patterns are not
  // laid out.
  for (const char* source : {"fn twice(x, x = 1) {\n    let y = x\n    return y\n}\n",
                             "pattern p(x) {\n    let y = x\n}\n"}) {
    const Laid laid = lay_out(source);
    EXPECT_EQ(laid.trail.text, "x@- let y@-" + std::string(laid.fn ? " y@-" : "")) << source;
    if (laid.fn != nullptr) {
      EXPECT_EQ(laid.fn->frame_slots, kNoSlot);
    }
  }
}

TEST(FrameSlots, TheLocalsSeenAtANameAreThoseOfTheScopesOpenThere) {
  const Laid laid = lay_out(kBlocks);
  const auto seen_at = [&](size_t read) {
    const std::vector<std::string_view> names = locals_seen_at(*laid.fn, *laid.trail.reads.at(read));
    return std::vector<std::string>(names.begin(), names.end());
  };
  using Names = std::vector<std::string>;
  // `c` in `c = c + a`: the parameters and c; the block declares later.
  EXPECT_EQ(seen_at(3), (Names{"a", "b", "c"}));
  // `b` in `a = a + b`: the block's `a` too, shadowing included.
  EXPECT_EQ(seen_at(7), (Names{"a", "b", "c", "a"}));
  // `b` in `zz = b`: the loop variable, rebound once by the `let`.
  EXPECT_EQ(seen_at(12), (Names{"a", "b", "c", "b"}));
  // `q`: the blocks before have closed.
  EXPECT_EQ(seen_at(14), (Names{"a", "b", "c"}));
  // An expression from elsewhere sees nothing.
  const Laid other = lay_out(kBlocks);
  EXPECT_TRUE(locals_seen_at(*laid.fn, *other.trail.reads.at(0)).empty());
}

}  // namespace
}  // namespace tonvel_parser::ast
