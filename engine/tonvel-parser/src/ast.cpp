#include "tonvel_parser/ast.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace tonvel_parser::ast {

namespace {

// A pool's first piece, and the largest it takes at once, so a small file's
// rare node types take little and a common type few pieces.
constexpr size_t kFirstPieceBytes = 512;
constexpr size_t kLargestPieceBytes = size_t{16} << 10;
// The first block, and the largest; a list larger than a block gets one of
// its own size. Pages of a block are touched only as nodes fill them.
constexpr size_t kFirstBlockBytes = size_t{16} << 10;
constexpr size_t kLargestBlockBytes = size_t{2} << 20;
constexpr size_t kNodeAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
// Kept texts are copied into pieces of this size (a longer text gets a piece
// of its own).
constexpr size_t kTextPieceBytes = size_t{4} << 10;
// The index of kept texts starts this large, and a lookup gives up after
// this many slots: texts whose hashes collide that often (a file written to
// make them collide) are copied rather than searched for, so keeping stays
// cheap whatever the names.
constexpr size_t kFirstTextIndexSize = 1024;
constexpr size_t kMaxTextProbes = 32;

constexpr size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

// A block left uninitialised, so pages are touched only as nodes fill them.
// A whole large block lies on one huge page where the system offers them on
// request (`huge`): a large file's tree then costs one page fault per 2 MB
// instead of one per 4 KB, which otherwise takes about a quarter of a cold
// parse.
std::byte* allocate_block(size_t size, bool huge) {
  void* p = huge ? std::aligned_alloc(kLargestBlockBytes, size) : std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  if (huge) ::madvise(p, size, MADV_HUGEPAGE);
#endif
  return static_cast<std::byte*>(p);
}

}  // namespace

std::byte* NodeArena::Blocks::take(size_t bytes) {
  bytes = round_up(bytes, kNodeAlign);
  if (blocks_.empty() || blocks_.back().size - used_ < bytes) {
    const size_t next =
        blocks_.empty() ? kFirstBlockBytes : std::min(2 * blocks_.back().size, kLargestBlockBytes);
    const size_t size = std::max(next, bytes);
    // Room first, so the block is never lost to a failing push_back.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<size_t>(8, 2 * blocks_.size()));
    const bool huge = size % kLargestBlockBytes == 0 && expected_more_ >= size;
    blocks_.push_back(Block{allocate_block(size, huge), size});
    used_ = 0;
  }
  std::byte* out = blocks_.back().bytes + used_;
  used_ += bytes;
  taken_ += bytes;
  return out;
}

NodeArena::Blocks::~Blocks() {
  for (Block& b : blocks_) std::free(b.bytes);
}

void* NodeArena::Pool::place(Blocks& blocks, size_t size, size_t count,
                             void (*destroy_node)(std::byte*)) {
  if (chunks.empty() || chunks.back().capacity - chunks.back().used < count) {
    // A list that does not fit in what is left of the last piece starts a
    // new one; the old piece's unused rest is never touched.
    node_size = size;
    destroy = destroy_node;
    const size_t bytes = chunks.empty()
                             ? kFirstPieceBytes
                             : std::min(2 * chunks.back().capacity * size, kLargestPieceBytes);
    const size_t capacity = std::max(count, std::max<size_t>(bytes / size, 1));
    chunks.push_back(Chunk{blocks.take(capacity * size), capacity, 0});
  }
  Chunk& c = chunks.back();
  void* place = c.bytes + c.used * size;
  c.used += count;
  return place;
}

NodeArena::~NodeArena() = default;

std::string_view NodeArena::copy_text(std::string_view text) {
  if (text.size() > text_left_) {
    if (text.size() > kTextPieceBytes / 4) {
      // A long text gets a piece of its own; the current piece stays open.
      char* own = reinterpret_cast<char*>(blocks_.take(text.size()));
      std::memcpy(own, text.data(), text.size());
      return std::string_view(own, text.size());
    }
    text_free_ = reinterpret_cast<char*>(blocks_.take(kTextPieceBytes));
    text_left_ = kTextPieceBytes;
  }
  char* out = text_free_;
  std::memcpy(out, text.data(), text.size());
  text_free_ += text.size();
  text_left_ -= text.size();
  return std::string_view(out, text.size());
}

void NodeArena::grow_text_index() {
  std::vector<std::string_view> old = std::exchange(
      text_index_, std::vector<std::string_view>(
                       text_index_.empty() ? kFirstTextIndexSize : 2 * text_index_.size()));
  const size_t mask = text_index_.size() - 1;
  text_count_ = 0;
  for (std::string_view t : old) {
    if (t.empty()) continue;
    for (size_t i = std::hash<std::string_view>{}(t) & mask, n = 0; n < kMaxTextProbes;
         i = (i + 1) & mask, ++n) {
      if (text_index_[i].empty()) {
        text_index_[i] = t;
        ++text_count_;
        break;
      }
    }
  }
}

std::string_view NodeArena::keep_text(std::string_view text) {
  if (text.empty()) return {};
  if (text_index_dropped_) return copy_text(text);
  if (2 * (text_count_ + 1) > text_index_.size()) grow_text_index();
  const size_t mask = text_index_.size() - 1;
  for (size_t i = std::hash<std::string_view>{}(text) & mask, n = 0; n < kMaxTextProbes;
       i = (i + 1) & mask, ++n) {
    std::string_view& slot = text_index_[i];
    if (slot == text) return slot;
    if (slot.empty()) {
      slot = copy_text(text);
      ++text_count_;
      return slot;
    }
  }
  return copy_text(text);
}

void NodeArena::drop_text_index() {
  text_index_dropped_ = true;
  std::vector<std::string_view>().swap(text_index_);
  text_count_ = 0;
}

NodeArena::Pool::~Pool() {
  if (destroy == nullptr) return;
  for (Chunk& c : chunks) {
    for (size_t i = 0; i < c.used; ++i) destroy(c.bytes + i * node_size);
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
