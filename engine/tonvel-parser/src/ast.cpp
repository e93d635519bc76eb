#include "tonvel_parser/ast.hpp"

#include <algorithm>
#include <new>

namespace tonvel_parser::ast {

namespace {

// Bytes of a pool's first chunk; each further chunk doubles up to the
// largest, so a small file takes little and a large one few allocations.
constexpr size_t kFirstChunkBytes = 4096;
constexpr size_t kLargestChunkBytes = size_t{1} << 20;

}  // namespace

void* NodeArena::Pool::place(size_t size, size_t count, void (*destroy_node)(std::byte*)) {
  if (chunks.empty() || chunks.back().capacity - chunks.back().used < count) {
    // A list that does not fit in what is left of the last chunk starts a
    // new one; the old chunk's unused rest is never touched.
    node_size = size;
    destroy = destroy_node;
    const size_t bytes =
        chunks.empty() ? kFirstChunkBytes
                       : std::min(2 * chunks.back().capacity * size, kLargestChunkBytes);
    const size_t capacity = std::max(count, bytes / size);
    // Left uninitialised, so pages are touched only as nodes fill them;
    // new[] aligns for every fundamental type, which covers every node.
    chunks.push_back(
        Chunk{std::unique_ptr<std::byte[]>(new std::byte[capacity * size]), capacity, 0});
  }
  Chunk& c = chunks.back();
  void* place = c.bytes.get() + c.used * size;
  c.used += count;
  return place;
}

NodeArena::~NodeArena() = default;

NodeArena::Pool::~Pool() {
  for (Chunk& c : chunks) {
    for (size_t i = 0; i < c.used; ++i) destroy(c.bytes.get() + i * node_size);
  }
}

const Expr* left_spine_child(const Expr& e) {
  if (const auto* b = ast::get_if<BinaryExpr>(&e.kind)) return b->left.get();
  if (const auto* r = ast::get_if<RangeExpr>(&e.kind)) return r->start.get();
  if (const auto* i = ast::get_if<IndexExpr>(&e.kind)) return i->base.get();
  if (const auto* m = ast::get_if<MemberExpr>(&e.kind)) return m->base.get();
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
  return ast::visit([](const auto& i) { return i.span; }, item);
}

}  // namespace tonvel_parser::ast
