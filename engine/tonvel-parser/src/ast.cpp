#include "tonvel_parser/ast.hpp"

#include <algorithm>
#include <new>

namespace tonvel_parser::ast {

namespace {

// Nodes of the first chunk; each further chunk doubles up to the largest,
// so a small file takes little and a large one few allocations.
constexpr size_t kFirstChunkNodes = 64;
constexpr size_t kLargestChunkNodes = 16384;

}  // namespace

ExprArena::~ExprArena() {
  // Each node is shallow to destroy: its children are nodes of this arena,
  // not owned by it, so even a chain as long as the file needs no recursion.
  for (Chunk& c : chunks_) {
    for (size_t i = 0; i < c.used; ++i) {
      std::launder(reinterpret_cast<Expr*>(c.bytes.get() + i * sizeof(Expr)))->~Expr();
    }
  }
}

ExprPtr ExprArena::hold(Expr&& e) {
  if (chunks_.empty() || chunks_.back().used == chunks_.back().capacity) {
    const size_t capacity =
        chunks_.empty() ? kFirstChunkNodes : std::min(2 * chunks_.back().capacity, kLargestChunkNodes);
    // Left uninitialised, so pages are touched only as nodes fill them;
    // new[] aligns for every fundamental type, which covers Expr.
    chunks_.push_back(Chunk{std::unique_ptr<std::byte[]>(new std::byte[capacity * sizeof(Expr)]),
                            capacity, 0});
  }
  Chunk& c = chunks_.back();
  Expr* node = new (c.bytes.get() + c.used * sizeof(Expr)) Expr(std::move(e));
  ++c.used;
  return ExprPtr(node);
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
