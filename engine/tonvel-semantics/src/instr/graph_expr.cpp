// Graph expressions: constants folded to numbers, signals turned into patch
// nodes, named-node references and note values.

#include <fmt/format.h>

#include <array>

#include "tonvel_semantics/builtins.hpp"
#include "eval/guards.hpp"
#include "instr/convert.hpp"
#include "instr/graph.hpp"

namespace tonvel_semantics::instr {

using tonvel_ir::registry::PatchNodeDesc;
using tonvel_ir::registry::Rate;
using value::Tag;
using value::Value;

namespace {

// The index of each name here is cast straight to NoteControl in note_member, so this order must
// match the order of that enum's values: "freq" maps to index 0 and "time" to index 4.
constexpr std::array<std::string_view, 5> kNoteValues{"freq", "pitch", "velocity", "gate",
                                                      "time"};

// True only for a folded number; node, name and note references all count as signals.
bool is_const(const GV& g) { return std::holds_alternative<GV::Constant>(g.v); }

// A graph constant with the value it came from.
struct ConstValue {
  double number = 0.0;
  // The tag is kept so operand() can still refuse a Gain after it has been reduced to a bare
  // number.
  Tag tag = Tag::Float;
};

// Evaluates the expression as an ordinary value and reduces it to one double. Exact and float
// numbers stay as they are, a Bool becomes 1 or 0, and unit-carrying values give their real()
// number. A Duration is converted with the program's tempo. Any other type is reported as T3001. A
// failed evaluation returns nothing with no further report here.
std::optional<ConstValue> const_value(eval::Evaluator& a, const ast::Expr& e) {
  auto v = a.eval(e);
  if (!v) return std::nullopt;
  switch (v->tag()) {
    case Tag::Exact:
    case Tag::Float:
      return ConstValue{v->number_as_double(), v->tag()};
    case Tag::Bool:
      return ConstValue{v->as_bool() ? 1.0 : 0.0, Tag::Bool};
    case Tag::Pitch:
    case Tag::Interval:
    case Tag::Time:
    case Tag::Frequency:
    case Tag::Gain:
    case Tag::Tempo:
    case Tag::Angle:
      return ConstValue{v->real(), v->tag()};
    case Tag::Duration:
      // The rational is scaled by 240 over the tempo; a duration of 1/4 at tempo 120 gives 0.25 ×
      // 240 / 120 = 0.5.
      return ConstValue{v->rational().to_double() * 240.0 / a.music().tempo, Tag::Duration};
    default:
      a.err("T3001", e.span,
            fmt::format("a {} cannot be used as a signal value", v->type_name()));
      return std::nullopt;
  }
}

// One operand of + - * / between signals. A Gain is a level in dB, not a
// factor: multiplying a signal by its raw number would be silently wrong, so
// it is refused as Number × Gain is outside graphs.
std::optional<GV> operand(Resolver& r, const ast::BinaryExpr& bin, bool left, GraphBuild& b) {
  const ast::Expr& e = left ? *bin.left : *bin.right;
  // A side that depends on the graph is built as a signal; any other side is evaluated as a plain
  // value. So in `osc * 0.5` the right side becomes Constant 0.5 and creates no node.
  if (graph_dependent(r.ev(), e, b)) return graph_expr(r, e, b);
  auto c = const_value(r.ev(), e);
  if (!c) return std::nullopt;
  // The message orders the two operands from `left`: a Gain on the left reads "Gain and Signal",
  // on the right "Signal and Gain". Constants of every other tag pass on as their bare number.
  if (c->tag == Tag::Gain) {
    r.ev().err_hint("T3006", e.span,
                    fmt::format("cannot apply '{}' to {} and {}", value::op_symbol(bin.op),
                                left ? "Gain" : "Signal", left ? "Signal" : "Gain"),
                    "use linear(g) or db(x) to convert");
    return std::nullopt;
  }
  return GV{GV::Constant{c->number}};
}

std::optional<GV> binary(Resolver& res, const ast::BinaryExpr& bin, Span span, GraphBuild& b) {
  // Both operands are built before the operator is examined, left first, so nodes made for the
  // left operand get lower indices; a failure on either side ends the expression.
  auto l = operand(res, bin, true, b);
  if (!l) return std::nullopt;
  auto r = operand(res, bin, false, b);
  if (!r) return std::nullopt;
  switch (bin.op) {
    case ast::BinOp::Add:
      return math(res, "add", *l, *r, span, b);
    case ast::BinOp::Sub: {
      // Without a "sub" kind in the registry, subtraction becomes an add of the negated right
      // side. For `a - 3`, the constant 3 × -1 folds to -3 and one add node computes a + (-3). A
      // signal on the right costs an extra mul node.
      if (res.registry().patch_node("sub") != nullptr) return math(res, "sub", *l, *r, span, b);
      auto neg = math(res, "mul", *r, GV{GV::Constant{-1.0}}, bin.right->span, b);
      if (!neg) return std::nullopt;
      return math(res, "add", *l, *neg, span, b);
    }
    case ast::BinOp::Mul:
      return math(res, "mul", *l, *r, span, b);
    case ast::BinOp::Div: {
      // Only a constant divisor is accepted, and division becomes multiplication by its
      // reciprocal, so `x / 4` builds a mul with 0.25; an exact zero is refused before the
      // reciprocal is taken.
      const auto* c = std::get_if<GV::Constant>(&r->v);
      if (c == nullptr) {
        res.ev().err_hint("G5005", span, "dividing by a signal is not supported in a graph",
                          "multiply by a signal instead, or divide by a constant");
        return std::nullopt;
      }
      if (c->value == 0.0) {
        res.ev().err("T3007", bin.right->span, "division by zero");
        return std::nullopt;
      }
      return math(res, "mul", *l, GV{GV::Constant{1.0 / c->value}}, span, b);
    }
    // Every other binary operator is refused here, even when one of its sides is constant.
    default:
      res.ev().err_hint(
          "G5006", span,
          fmt::format("operator '{}' is not available between signals", value::op_symbol(bin.op)),
          "signals combine with + - * and / by a constant");
      return std::nullopt;
  }
}

// Builds one node of the registry kind named by the callee; an unknown kind is reported with all
// registry kinds as candidates. Positional arguments fill ports in declaration order, named
// arguments pick their port, and each port may be set only once. Only the ports written in the
// call are stored in the node.
std::optional<GV> node_call(Resolver& r, const ast::CallExpr& call, Span span, GraphBuild& b) {
  const PatchNodeDesc* desc = r.registry().patch_node(call.callee.name);
  if (desc == nullptr) {
    std::vector<std::string_view> cands;
    for (const auto& n : r.registry().patch_nodes) cands.push_back(n.kind);
    r.ev().unknown("S2026", "patch node", call.callee.name, call.callee.span, cands);
    return std::nullopt;
  }
  TmpNode node;
  node.kind = desc->kind;
  node.span = span;
  // The flags come from the registry descriptor. Category "math" makes the node's rate follow its
  // inputs, "envelope" lets it shape the amplitude, and a control output rate marks the node as
  // control rate.
  node.math = desc->category == "math";
  node.envelope = desc->category == "envelope";
  node.control = desc->output_rate == Rate::Control;
  size_t positional = 0;
  for (const ast::Arg& arg : call.args) {
    const tonvel_ir::registry::PortDesc* port = nullptr;
    if (!arg.name) {
      // Positional arguments beyond the port count are refused; a kind with two ports given three
      // positional arguments fails at the third.
      if (positional >= desc->ports.size()) {
        r.ev().err("S2005", arg.span,
                   fmt::format("node '{}' has {} ports", desc->kind, desc->ports.size()));
        return std::nullopt;
      }
      port = &desc->ports[positional++];
    } else {
      for (const auto& p : desc->ports) {
        if (p.name == arg.name->name) port = &p;
      }
      if (port == nullptr) {
        std::vector<std::string_view> cands;
        for (const auto& p : desc->ports) cands.push_back(p.name);
        r.ev().unknown("S2026", fmt::format("port of node '{}'", desc->kind), arg.name->name,
                       arg.name->span, cands);
        return std::nullopt;
      }
    }
    // Duplicates are caught however the port was reached, so a positional argument and a named one
    // that land on the same port conflict too.
    if (node.inputs.contains(port->name)) {
      r.ev().err("S2005", arg.span, fmt::format("port '{}' is given twice", port->name));
      return std::nullopt;
    }
    const std::string label = fmt::format("port '{}' of node '{}'", port->name, desc->kind);
    // An argument with no node names, note values or node calls is evaluated fully as a value.
    // canonical converts it to the port's unit, and it is checked against the port's min and max.
    // A true result from check_range means the check failed. The value is stored as a constant
    // input.
    if (!graph_dependent(r.ev(), arg.value, b)) {
      auto v = r.ev().eval(arg.value);
      if (!v) return std::nullopt;
      auto x = canonical(r.ev(), port->unit, *v, arg.value.span, label);
      if (!x) return std::nullopt;
      if (check_range(r.ev(), label, port->unit, arg.value.span, *x, port->min, port->max)) {
        return std::nullopt;
      }
      node.inputs.emplace(port->name, GV{GV::Constant{*x}});
      continue;
    }
    auto g = graph_expr(r, arg.value, b);
    if (!g) return std::nullopt;
    // A constant_only port accepts a graph expression only when it folded to a number; node, name
    // and note references are refused.
    if (port->constant_only && !is_const(*g)) {
      r.ev().err("G5008", arg.value.span, fmt::format("{} only accepts a constant", label));
      return std::nullopt;
    }
    node.inputs.emplace(port->name, *g);
  }
  // The node is appended after all its arguments are built, so nodes made for argument signals
  // precede it in the list.
  return b.push(std::move(node));
}

// Maps `note.<name>` to the NoteControl at that name's position in kNoteValues; an unknown member
// is reported with the five names as candidates.
std::optional<GV> note_member(eval::Evaluator& a, const ast::MemberExpr& m) {
  for (size_t i = 0; i < kNoteValues.size(); ++i) {
    if (m.name.name == kNoteValues[i]) return GV{GV::NoteRef{static_cast<NoteControl>(i)}};
  }
  std::vector<std::string_view> cands(kNoteValues.begin(), kNoteValues.end());
  a.unknown("T3013", "note value", m.name.name, m.name.span, cands);
  return std::nullopt;
}

bool is_note_base(const ast::Expr& e) {
  // Only a bare identifier spelled `note` matches; a local of that name is not consulted here.
  const auto* id = ast::get_if<ast::IdentExpr>(&e.kind);
  return id != nullptr && id->name == "note";
}

}  // namespace

GV GraphBuild::push(TmpNode node) {
  // The index is taken before the push, so the returned NodeRef points at the new node; an unnamed
  // node appended at position 3 is named "_3".
  const auto index = static_cast<uint32_t>(nodes.size());
  if (node.name.empty()) node.name = fmt::format("_{}", index);
  nodes.push_back(std::move(node));
  return GV{GV::NodeRef{index}};
}

std::optional<uint32_t> GraphBuild::find(std::string_view name) const {
  // Linear search over the declared names; the first declaration with a matching name wins.
  for (size_t i = 0; i < declared.size(); ++i) {
    if (declared[i].name == name) return static_cast<uint32_t>(i);
  }
  return std::nullopt;
}

std::optional<double> graph_const(eval::Evaluator& a, const ast::Expr& e) {
  // Only the number is kept, so a Gain passes here as its bare value; operand() is where it gets
  // refused.
  auto c = const_value(a, e);
  if (!c) return std::nullopt;
  return c->number;
}

// Decides whether an expression must be built as a signal, without evaluating it. An identifier
// counts when it names a declared node and no local of that name hides it. A member access counts
// when its base is `note` or itself depends on the graph. A call counts when its callee is neither
// a global nor a builtin, or when any argument depends on the graph. Compound expressions count
// when any part does.
bool graph_dependent(const eval::Evaluator& a, const ast::Expr& e, const GraphBuild& b) {
  return ast::visit(
      [&](const auto& k) -> bool {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::IdentExpr>) {
          if (!b.find(k.name)) return false;
          return !a.is_local(k.name);
        } else if constexpr (std::is_same_v<K, ast::MemberExpr>) {
          return is_note_base(*k.base) || graph_dependent(a, *k.base, b);
        } else if constexpr (std::is_same_v<K, ast::CallExpr>) {
          if (!a.globals().contains(k.callee.name) && builtins::find(k.callee.name) == nullptr) {
            return true;
          }
          for (const auto& arg : k.args) {
            if (graph_dependent(a, arg.value, b)) return true;
          }
          return false;
        } else if constexpr (std::is_same_v<K, ast::ParenExpr>) {
          return graph_dependent(a, *k.inner, b);
        } else if constexpr (std::is_same_v<K, ast::UnaryExpr>) {
          return graph_dependent(a, *k.operand, b);
        } else if constexpr (std::is_same_v<K, ast::BinaryExpr>) {
          return graph_dependent(a, *k.left, b) || graph_dependent(a, *k.right, b);
        } else if constexpr (std::is_same_v<K, ast::IndexExpr>) {
          return graph_dependent(a, *k.base, b) || graph_dependent(a, *k.index, b);
        } else if constexpr (std::is_same_v<K, ast::IfElseExpr>) {
          return graph_dependent(a, *k.cond, b) || graph_dependent(a, *k.then, b) ||
                 graph_dependent(a, *k.otherwise, b);
        } else if constexpr (std::is_same_v<K, ast::ListExpr>) {
          for (const auto& x : k.items) {
            if (graph_dependent(a, x, b)) return true;
          }
          return false;
        } else {
          // Literals, ranges and recovery placeholders never depend on signals.
          static_assert(std::is_same_v<K, ast::NumberExpr> || std::is_same_v<K, ast::StrExpr> ||
                        std::is_same_v<K, ast::BoolExpr> || std::is_same_v<K, ast::NoteExpr> ||
                        std::is_same_v<K, ast::PitchClassExpr> ||
                        std::is_same_v<K, ast::RangeExpr> || std::is_same_v<K, ast::ErrorExpr>);
          return false;
        }
      },
      e.kind);
}

std::optional<GV> graph_expr(Resolver& r, const ast::Expr& e, GraphBuild& b) {
  // An expression with no signal part is folded whole, so `2 * 3` inside a graph gives Constant 6
  // and no nodes.
  if (!graph_dependent(r.ev(), e, b)) {
    auto c = graph_const(r.ev(), e);
    if (!c) return std::nullopt;
    return GV{GV::Constant{*c}};
  }
  // Nesting is checked and counted only on the signal path; the guard releases the count when this
  // call returns.
  if (!r.ev().check_nesting(e.span)) return std::nullopt;
  eval::NestingGuard nested(r.ev());
  return ast::visit(
      [&](const auto& k) -> std::optional<GV> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::ParenExpr>) {
          return graph_expr(r, *k.inner, b);
        } else if constexpr (std::is_same_v<K, ast::IdentExpr>) {
          // The reference carries the index among declared names, not a node index. A name that is
          // not declared falls back to being folded as a constant.
          if (auto i = b.find(k.name)) return GV{GV::NameRef{*i}};
          auto c = graph_const(r.ev(), e);
          if (!c) return std::nullopt;
          return GV{GV::Constant{*c}};
        } else if constexpr (std::is_same_v<K, ast::UnaryExpr>) {
          // Negation is the only unary operator supported and is built as a multiplication by -1;
          // others fall through to the error below.
          if (k.op == ast::UnaryOp::Neg) {
            auto x = graph_expr(r, *k.operand, b);
            if (!x) return std::nullopt;
            return math(r, "mul", *x, GV{GV::Constant{-1.0}}, e.span, b);
          }
        } else if constexpr (std::is_same_v<K, ast::BinaryExpr>) {
          return binary(r, k, e.span, b);
        } else if constexpr (std::is_same_v<K, ast::CallExpr>) {
          return node_call(r, k, e.span, b);
        } else if constexpr (std::is_same_v<K, ast::MemberExpr>) {
          // A member access on anything other than `note`, such as on a node name, falls through
          // to the error below.
          if (is_note_base(*k.base)) return note_member(r.ev(), k);
        } else {
          // Every other kind is a value, not a signal.
          static_assert(std::is_same_v<K, ast::NumberExpr> || std::is_same_v<K, ast::StrExpr> ||
                        std::is_same_v<K, ast::BoolExpr> || std::is_same_v<K, ast::NoteExpr> ||
                        std::is_same_v<K, ast::PitchClassExpr> || std::is_same_v<K, ast::ListExpr> ||
                        std::is_same_v<K, ast::RangeExpr> || std::is_same_v<K, ast::IndexExpr> ||
                        std::is_same_v<K, ast::IfElseExpr> || std::is_same_v<K, ast::ErrorExpr>);
        }
        r.ev().err_hint("G5006", e.span, "this expression cannot be used with signals",
                        "inside a graph use node calls, node names, note.freq and + - * /");
        return std::nullopt;
      },
      e.kind);
}

// When both values are constants, the result is folded without consulting the registry. "add"
// adds, "sub" subtracts and any other op multiplies, so 2 and 3 give 5, -1 or 6. Otherwise the
// registry must have a kind named by op with at least two ports. x is wired to the first port, y
// to the second, and the node is marked as math.
std::optional<GV> math(Resolver& r, std::string_view op, GV x, GV y, Span span, GraphBuild& b) {
  const auto* cx = std::get_if<GV::Constant>(&x.v);
  const auto* cy = std::get_if<GV::Constant>(&y.v);
  if (cx != nullptr && cy != nullptr) {
    if (op == "add") return GV{GV::Constant{cx->value + cy->value}};
    if (op == "sub") return GV{GV::Constant{cx->value - cy->value}};
    return GV{GV::Constant{cx->value * cy->value}};
  }
  const PatchNodeDesc* desc = r.registry().patch_node(op);
  if (desc == nullptr) {
    r.ev().err("G5005", span,
               fmt::format("the patch engine has no '{}' node, so signals cannot be combined with "
                           "this operator",
                           op));
    return std::nullopt;
  }
  if (desc->ports.size() < 2) {
    r.ev().err("G5005", span, fmt::format("patch node '{}' does not have two inputs", op));
    return std::nullopt;
  }
  TmpNode node;
  node.kind = desc->kind;
  node.span = span;
  node.math = true;
  node.control = desc->output_rate == Rate::Control;
  node.inputs.emplace(desc->ports[0].name, x);
  node.inputs.insert_or_assign(desc->ports[1].name, y);
  return b.push(std::move(node));
}

}  // namespace tonvel_semantics::instr
