/*
 * Renders syntax-tree pieces back into source text: expressions, string literals, notes, types,
 * parameter lists, let declarations and automation points. All expression output goes through
 * append_expr, which appends to one growing string. The public functions either start an empty
 * string and call it, or build their own text and call it for any embedded expressions. Chains of
 * left operands (binary, range, index, member) are walked with a loop instead of recursion, so
 * deeply left-nested input does not deepen the call stack. No parentheses are added here; grouping
 * appears only where a ParenExpr node is in the tree.
 */
#include "tonvel_parser/expr_text.hpp"

#include <vector>

#include <fmt/format.h>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_parser::format {

namespace {

std::string_view bin_op_text(ast::BinOp op) {
  // Indexed by the enum's numeric value, so the entries must follow ast::BinOp's declaration order
  // exactly: the first enumerator prints "or" and the thirteenth prints "%".
  static constexpr std::string_view kTexts[] = {"or", "and", "==", "!=", "<", "<=", ">",
                                                ">=", "+",   "-",  "*",  "/", "%"};
  return kTexts[static_cast<size_t>(op)];
}

bool is_plain_int(const ast::Expr& e) {
  const auto* n = ast::get_if<ast::NumberExpr>(&e.kind);
  // Only a bare integer with no unit qualifies: 4 does, while 4beats and 1.5 do not.
  return n != nullptr && n->value.is_int() && !n->unit;
}

std::string number_text(const ast::NumberExpr& n) {
  std::string out = n.value.is_int() ? std::to_string(n.value.int_value)
                                     : tonvel_base::expr_number_text(n.value.float_value);
  if (!n.unit) return out;
  // The singular spelling is used only for an exact integer 1. So 1 with Bars gives "1bar" and 2
  // gives "2bars", while a float value always takes the plural. The unit follows the number with
  // no space.
  const bool one = n.value.is_int() && n.value.int_value == 1;
  switch (*n.unit) {
    case ast::UnitSuffix::Bars:
      out += one ? "bar" : "bars";
      break;
    case ast::UnitSuffix::Beats:
      out += one ? "beat" : "beats";
      break;
    // Every other unit prints its own text unchanged.
    default:
      out += n.unit->text();
      break;
  }
  return out;
}

// Declared ahead because append_args and append_after_left recurse back into it.
void append_expr(std::string& out, const ast::Expr& e);

void append_args(std::string& out, const ast::NodeList<ast::Arg>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ", ";
    // A named argument prints as "name: value" and a positional one prints as just its value, so a
    // list renders as "x, gain: 2".
    if (args[i].name) {
      out += args[i].name->name;
      out += ": ";
    }
    append_expr(out, args[i].value);
  }
}

// The part of a left-spine expression that follows its left child.
void append_after_left(std::string& out, const ast::Expr& e) {
  if (const auto* b = ast::get_if<ast::BinaryExpr>(&e.kind)) {
    // Note values such as 1/4 keep their compact form.
    if (b->op == ast::BinOp::Div && is_plain_int(*b->left) && is_plain_int(*b->right)) {
      out += '/';
    } else {
      out += ' ';
      out += bin_op_text(b->op);
      out += ' ';
    }
    append_expr(out, *b->right);
  } else if (const auto* r = ast::get_if<ast::RangeExpr>(&e.kind)) {
    // Only the end is written here; the range's start is its left child, which is already printed.
    out += r->inclusive ? "..=" : "..";
    append_expr(out, *r->end);
  } else if (const auto* i = ast::get_if<ast::IndexExpr>(&e.kind)) {
    out += '[';
    append_expr(out, *i->index);
    out += ']';
  } else if (const auto* m = ast::get_if<ast::MemberExpr>(&e.kind)) {
    out += '.';
    out += m->name.name;
  }
}

void append_expr(std::string& out, const ast::Expr& e) {
  // A non-null left child marks exactly the kinds that append_after_left finishes.
  if (ast::left_spine_child(e) != nullptr) {
    // Down the left spine with a loop, then back up.
    std::vector<const ast::Expr*> spine;
    const ast::Expr* leaf = &e;
    // For a - b - c, stored as ((a - b) - c), the spine collects the outer node and then the inner
    // one, and the leaf is a.
    while (const ast::Expr* left = ast::left_spine_child(*leaf)) {
      spine.push_back(leaf);
      leaf = left;
    }
    append_expr(out, *leaf);
    // The spine is replayed innermost first: after "a" it appends " - b" and then " - c".
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) append_after_left(out, **it);
    return;
  }
  ast::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::NumberExpr>) {
          out += number_text(k);
        } else if constexpr (std::is_same_v<K, ast::StrExpr>) {
          out += string_text(k.value);
        } else if constexpr (std::is_same_v<K, ast::BoolExpr>) {
          out += k.value ? "true" : "false";
        } else if constexpr (std::is_same_v<K, ast::NoteExpr>) {
          out += note_text(k.note);
        } else if constexpr (std::is_same_v<K, ast::PitchClassExpr>) {
          out += pitch_class_text(k.pitch_class.letter, k.pitch_class.accidental);
        } else if constexpr (std::is_same_v<K, ast::IdentExpr>) {
          out += k.name;
        } else if constexpr (std::is_same_v<K, ast::ListExpr>) {
          out += '[';
          for (size_t i = 0; i < k.items.size(); ++i) {
            if (i > 0) out += ", ";
            append_expr(out, k.items[i]);
          }
          out += ']';
        } else if constexpr (std::is_same_v<K, ast::UnaryExpr>) {
          // Negation attaches directly ("-x"); the other unary operator prints "not " with a
          // trailing space.
          out += k.op == ast::UnaryOp::Neg ? "-" : "not ";
          append_expr(out, *k.operand);
        } else if constexpr (std::is_same_v<K, ast::CallExpr>) {
          out += k.callee.name;
          out += '(';
          append_args(out, k.args);
          out += ')';
        } else if constexpr (std::is_same_v<K, ast::IfElseExpr>) {
          out += "if ";
          append_expr(out, *k.cond);
          out += " then ";
          append_expr(out, *k.then);
          out += " else ";
          append_expr(out, *k.otherwise);
        } else if constexpr (std::is_same_v<K, ast::ParenExpr>) {
          out += '(';
          append_expr(out, *k.inner);
          out += ')';
        } else if constexpr (std::is_same_v<K, ast::ErrorExpr>) {
          out += "<error>";
        } else {
          // Any kind not printed above must be a left-spine kind, so adding a new expression kind
          // fails to compile until it is handled in one place or the other.
          static_assert(ast::kIsLeftSpineKind<K>);  // printed above
        }
      },
      e.kind);
}

}  // namespace

std::string expr_text(const ast::Expr& e) {
  std::string out;
  append_expr(out, e);
  return out;
}

std::string pitch_class_text(uint8_t letter, int8_t accidental) {
  static constexpr char kLetters[] = {'C', 'D', 'E', 'F', 'G', 'A', 'B'};
  // The letter is reduced mod 7, so an out-of-range value wraps around instead of reading past the
  // table: 9 gives 'E'.
  std::string out(1, kLetters[letter % 7]);
  // An accidental of 0, or any value outside -2..2, adds nothing.
  switch (accidental) {
    case -2: out += "bb"; break;
    case -1: out += "b"; break;
    case 1: out += "#"; break;
    case 2: out += "##"; break;
    default: break;
  }
  return out;
}

std::string note_text(const ast::NoteLit& note) {
  // The octave is appended in decimal: letter 0, accidental 1 and octave 4 give "C#4".
  return pitch_class_text(note.letter, note.accidental) + std::to_string(note.octave);
}

std::string string_text(std::string_view value) {
  std::string out = "\"";
  for (size_t i = 0; i < value.size();) {
    // Each step consumes one decoded sequence; i advances by d.length at the end of the loop body.
    const auto d = tonvel_base::decode_utf8(value, i);
    const char32_t c = d.cp;
    if (!d.valid) {
      // Bytes that are not UTF-8 came from the source unchanged; keep them.
      out.append(value.substr(i, d.length));
    } else if (c == U'"') {
      out += "\\\"";
    } else if (c == U'\\') {
      out += "\\\\";
    } else if (c == U'\t') {
      out += "\\t";
    } else if (c == U'\n') {
      out += "\\n";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      out += fmt::format("\\u{{{:X}}}", static_cast<uint32_t>(c));
    } else {
      // Other valid characters are copied as their original bytes, not re-encoded.
      out.append(value.substr(i, d.length));
    }
    i += d.length;
  }
  out += '"';
  return out;
}

// Generic arguments recurse, so List<Map<K, V>> comes out nested in the same form.
std::string type_text(const ast::TypeExpr& t) {
  std::string out(t.name.name);
  if (t.args.empty()) return out;
  out += '<';
  for (size_t i = 0; i < t.args.size(); ++i) {
    if (i > 0) out += ", ";
    out += type_text(t.args[i]);
  }
  out += '>';
  return out;
}

std::string args_text(const ast::NodeList<ast::Arg>& args) {
  std::string out;
  append_args(out, args);
  return out;
}

std::string params_text(const ast::NodeList<ast::Param>& params) {
  std::string out;
  for (size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += ", ";
    const auto& p = params[i];
    out += p.name.name;
    // A parameter prints as "name: Type = default", with the type and the default each optional.
    if (p.ty) {
      out += ": ";
      out += type_text(*p.ty);
    }
    if (p.default_value) {
      out += " = ";
      append_expr(out, *p.default_value);
    }
  }
  return out;
}

std::string let_text(const ast::LetDecl& decl) {
  // The output starts with the "const" or "let" keyword, chosen by is_const.
  std::string out = decl.is_const ? "const " : "let ";
  out += decl.name.name;
  if (decl.ty) {
    out += ": ";
    out += type_text(*decl.ty);
  }
  out += " = ";
  append_expr(out, decl.value);
  return out;
}

std::string point_text(const ast::AutoPoint& point) {
  std::string out;
  // A point prints as "at: value", with the curve name after a space when one is present.
  append_expr(out, point.at);
  out += ": ";
  append_expr(out, point.value);
  if (point.curve) {
    out += ' ';
    out += point.curve->name;
  }
  return out;
}

}  // namespace tonvel_parser::format
