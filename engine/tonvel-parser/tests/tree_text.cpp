/*
 * Turns an expression tree into the one-line text the table-driven tests compare against, by
 * visiting the expression's kind and recursing into every child expression. Spans are never
 * printed, so trees parsed from differently spaced sources give the same text.
 */
#include "tree_text.hpp"

#include <fmt/format.h>

namespace tonvel_parser::testing {

namespace {

// The table is indexed by the operator's underlying value, so the names must stay in BinOp's
// declaration order, with one name per operator.
const char* bin_name(ast::BinOp op) {
  static constexpr const char* kNames[] = {"or", "and", "eq",  "ne",  "lt",  "le", "gt",
                                           "ge", "add", "sub", "mul", "div", "rem"};
  return kNames[static_cast<size_t>(op)];
}

}  // namespace

std::string tree_text(const ast::Expr& e) {
  return ast::visit(
      [](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::NumberExpr>) {
          // Integers print bare and floats get an "f" suffix so the two kinds stay apart: 2.5
          // prints as "2.5f". A unit's text follows directly, as in "3dB".
          std::string n = k.value.is_int() ? std::to_string(k.value.int_value)
                                           : fmt::format("{}f", k.value.float_value);
          if (k.unit) n += k.unit->text();
          return n;
        } else if constexpr (std::is_same_v<K, ast::StrExpr>) {
          // The string is quoted as stored, with no escaping of quotes or backslashes inside it.
          return "\"" + std::string(k.value) + "\"";
        } else if constexpr (std::is_same_v<K, ast::BoolExpr>) {
          return k.value ? "true" : "false";
        } else if constexpr (std::is_same_v<K, ast::NoteExpr>) {
          return fmt::format("note({},{},{})", k.note.letter, k.note.accidental, k.note.octave);
        } else if constexpr (std::is_same_v<K, ast::PitchClassExpr>) {
          return fmt::format("pc({},{})", k.pitch_class.letter, k.pitch_class.accidental);
        } else if constexpr (std::is_same_v<K, ast::IdentExpr>) {
          return std::string(k.name);
        } else if constexpr (std::is_same_v<K, ast::ListExpr>) {
          std::string s = "[";
          for (size_t i = 0; i < k.items.size(); ++i) {
            if (i) s += ", ";
            s += tree_text(k.items[i]);
          }
          return s + "]";
        } else if constexpr (std::is_same_v<K, ast::RangeExpr>) {
          return fmt::format("{}({}, {})", k.inclusive ? "range_incl" : "range",
                             tree_text(*k.start), tree_text(*k.end));
        } else if constexpr (std::is_same_v<K, ast::UnaryExpr>) {
          return fmt::format("{}({})", k.op == ast::UnaryOp::Neg ? "neg" : "not",
                             tree_text(*k.operand));
        } else if constexpr (std::is_same_v<K, ast::BinaryExpr>) {
          return fmt::format("{}({}, {})", bin_name(k.op), tree_text(*k.left),
                             tree_text(*k.right));
        } else if constexpr (std::is_same_v<K, ast::CallExpr>) {
          std::string s = "call " + std::string(k.callee.name) + "(";
          for (size_t i = 0; i < k.args.size(); ++i) {
            if (i) s += ", ";
            // A named argument prints as "name: value" and a positional one as the value alone, so
            // `f(x: 1, 2)` gives "call f(x: 1, 2)".
            if (k.args[i].name) s += std::string(k.args[i].name->name) + ": ";
            s += tree_text(k.args[i].value);
          }
          return s + ")";
        } else if constexpr (std::is_same_v<K, ast::IndexExpr>) {
          return fmt::format("index({}, {})", tree_text(*k.base), tree_text(*k.index));
        } else if constexpr (std::is_same_v<K, ast::MemberExpr>) {
          return fmt::format("member({}, {})", tree_text(*k.base), k.name.name);
        } else if constexpr (std::is_same_v<K, ast::IfElseExpr>) {
          return fmt::format("if({}, {}, {})", tree_text(*k.cond), tree_text(*k.then),
                             tree_text(*k.otherwise));
        } else if constexpr (std::is_same_v<K, ast::ParenExpr>) {
          // Parentheses stay visible as paren(...) so tests can tell a grouped expression from the
          // same tree without them.
          return fmt::format("paren({})", tree_text(*k.inner));
        } else {
          // Every kind not handled above must be ErrorExpr, so adding an expression kind without a
          // branch here fails to compile.
          static_assert(std::is_same_v<K, ast::ErrorExpr>);
          return "error";
        }
      },
      e.kind);
}

}  // namespace tonvel_parser::testing
