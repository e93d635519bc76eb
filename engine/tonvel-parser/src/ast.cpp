#include "tonvel_parser/ast.hpp"

namespace tonvel_parser::ast {

namespace {

// True when the expression owns child expressions through pointers, the only
// links along which a chain can grow without bound.
bool has_owned_children(const ExprKind& kind) {
  return std::holds_alternative<RangeExpr>(kind) || std::holds_alternative<UnaryExpr>(kind) ||
         std::holds_alternative<BinaryExpr>(kind) || std::holds_alternative<IndexExpr>(kind) ||
         std::holds_alternative<MemberExpr>(kind) || std::holds_alternative<IfElseExpr>(kind) ||
         std::holds_alternative<ParenExpr>(kind);
}

void push_if_deep(std::vector<ExprPtr>& pending, ExprPtr& child) {
  if (child && has_owned_children(child->kind)) pending.push_back(std::move(child));
}

// Moves the pointer children that have children of their own into `pending`;
// the rest are shallow and die with their parent.
void take_children(ExprKind& kind, std::vector<ExprPtr>& pending) {
  std::visit(
      [&](auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, RangeExpr>) {
          push_if_deep(pending, k.start);
          push_if_deep(pending, k.end);
        } else if constexpr (std::is_same_v<K, UnaryExpr>) {
          push_if_deep(pending, k.operand);
        } else if constexpr (std::is_same_v<K, BinaryExpr>) {
          push_if_deep(pending, k.left);
          push_if_deep(pending, k.right);
        } else if constexpr (std::is_same_v<K, IndexExpr>) {
          push_if_deep(pending, k.base);
          push_if_deep(pending, k.index);
        } else if constexpr (std::is_same_v<K, MemberExpr>) {
          push_if_deep(pending, k.base);
        } else if constexpr (std::is_same_v<K, IfElseExpr>) {
          push_if_deep(pending, k.cond);
          push_if_deep(pending, k.then);
          push_if_deep(pending, k.otherwise);
        } else if constexpr (std::is_same_v<K, ParenExpr>) {
          push_if_deep(pending, k.inner);
        } else {
          // No child through a pointer (list items and arguments are held by
          // value and torn down by their own destructors).
          static_assert(kIsOneOf<K, NumberExpr, StrExpr, BoolExpr, NoteExpr, PitchClassExpr,
                                 IdentExpr, ListExpr, CallExpr, ErrorExpr>);
        }
      },
      kind);
}

}  // namespace

Expr::~Expr() {
  if (!has_owned_children(kind)) return;
  std::vector<ExprPtr> pending;
  take_children(kind, pending);
  while (!pending.empty()) {
    ExprPtr e = std::move(pending.back());
    pending.pop_back();
    take_children(e->kind, pending);
  }
}

const Expr* left_spine_child(const Expr& e) {
  if (const auto* b = std::get_if<BinaryExpr>(&e.kind)) return b->left.get();
  if (const auto* r = std::get_if<RangeExpr>(&e.kind)) return r->start.get();
  if (const auto* i = std::get_if<IndexExpr>(&e.kind)) return i->base.get();
  if (const auto* m = std::get_if<MemberExpr>(&e.kind)) return m->base.get();
  return nullptr;
}

std::string Import::dotted() const {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += '.';
    out += path[i].name;
  }
  return out;
}

Span item_span(const Item& item) {
  return std::visit([](const auto& i) { return i.span; }, item);
}

}  // namespace tonvel_parser::ast
