#pragma once
// Where the syntax tree keeps its out-of-line nodes: child expressions,
// statement, item and member kinds, optional children, and the elements of
// every list (a block's statements, a call's arguments, ...). Nodes of one type
// are placed one after another in chunks, the chunks of every type are cut
// from a few large blocks, and all are destroyed with the tree that owns the
// arena. Placing them together instead of one allocation each saves the
// allocator's per-node overhead and keeps a subtree's nodes close in memory;
// keeping the large kinds out of line keeps the nodes that hold them (a
// statement in a list, an expression) small. The arena also keeps the texts
// of the tree's names and strings, one copy of each distinct text, so a
// name costs its node a view and the tree no longer needs the source text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tonvel_parser::ast {

// A link to a node held in the tree's NodeArena. Read like a
// std::unique_ptr (null for an absent optional child); moving it leaves null
// behind. The arena, not the link, owns the node.
template <typename T>
class NodePtr {
 public:
  NodePtr() = default;
  explicit NodePtr(T* node) : p_(node) {}
  NodePtr(NodePtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  NodePtr& operator=(NodePtr&& other) noexcept {
    p_ = std::exchange(other.p_, nullptr);
    return *this;
  }
  NodePtr(const NodePtr&) = delete;
  NodePtr& operator=(const NodePtr&) = delete;

  T* get() const { return p_; }
  T& operator*() const { return *p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const NodePtr& p, std::nullptr_t) { return p.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// A list of nodes held in the tree's NodeArena: its elements lie one after
// another in the arena, and the list is their address and number. Read like
// a const std::vector (range-for, size, indexing); moving it leaves an empty
// list behind. The arena, not the list, owns the elements. Its number is 32
// bits (a source text is far smaller), which leaves room in the list's tail
// for a node's span.
template <typename T>
class NodeList {
 public:
  NodeList() = default;
  NodeList(T* first, size_t size) : first_(first), size_(static_cast<uint32_t>(size)) {}
  NodeList(NodeList&& other) noexcept
      : first_(std::exchange(other.first_, nullptr)), size_(std::exchange(other.size_, 0u)) {}
  NodeList& operator=(NodeList&& other) noexcept {
    first_ = std::exchange(other.first_, nullptr);
    size_ = std::exchange(other.size_, 0u);
    return *this;
  }
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;

  const T* begin() const { return first_; }
  const T* end() const { return first_ + size_; }
  const T* data() const { return first_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_t i) const { return first_[i]; }
  // std::out_of_range past the end, as a vector's at().
  const T& at(size_t i) const {
    if (i >= size_) throw std::out_of_range("NodeList::at");
    return first_[i];
  }
  const T& front() const { return first_[0]; }
  const T& back() const { return first_[size_ - 1]; }

 private:
  T* first_ = nullptr;
  uint32_t size_ = 0;
};

// Every type the arena holds, each with a pool of its own.
struct Expr;
struct Ident;
struct TypeExpr;
struct Block;
struct CallExpr;
struct MemberExpr;
struct LetDecl;
struct AssignStmt;
struct TempoStmt;
struct KeyStmt;
struct SignatureStmt;
struct SeedStmt;
struct TuningStmt;
struct SwingStmt;
struct TrackStmt;
struct AudioTrackStmt;
struct ClipStmt;
struct BusStmt;
struct MasterStmt;
struct MarkerStmt;
struct PlayStmt;
struct RestStmt;
struct SequenceStmt;
struct VoiceStmt;
struct ParallelStmt;
struct AtStmt;
struct RepeatStmt;
struct ForStmt;
struct IfStmt;
struct TupletStmt;
struct TransposeStmt;
struct ReturnStmt;
struct EffectsStmt;
struct AutomateStmt;
struct SendStmt;
struct DefaultStmt;
struct SettingStmt;
struct ExprStmt;
struct ModelMember;
struct PresetMember;
struct ParamMember;
struct SlotMember;
struct GraphMember;
struct Import;
struct FnItem;
struct PatternItem;
struct InstrumentItem;
struct CompositionItem;
struct Stmt;
struct Arg;
struct Param;
struct Modifier;
struct AutoPoint;
struct ClipOption;
struct EffectItem;
struct GraphNode;
struct InstrMember;

template <typename... Ts>
struct NodeTypes {
  static constexpr size_t kCount = sizeof...(Ts);
  template <typename T>
  static constexpr size_t index_of() {
    constexpr bool kMatch[] = {std::is_same_v<T, Ts>...};
    for (size_t i = 0; i < kCount; ++i) {
      if (kMatch[i]) return i;
    }
    return kCount;
  }
};

using ArenaNodeTypes =
    NodeTypes<Expr, Ident, TypeExpr, Block, CallExpr, MemberExpr, LetDecl, AssignStmt, TempoStmt,
              KeyStmt, SignatureStmt, SeedStmt, TuningStmt, SwingStmt, TrackStmt, AudioTrackStmt,
              ClipStmt, BusStmt, MasterStmt, MarkerStmt, PlayStmt, RestStmt, SequenceStmt,
              VoiceStmt, ParallelStmt, AtStmt, RepeatStmt, ForStmt, IfStmt, TupletStmt,
              TransposeStmt, ReturnStmt, EffectsStmt, AutomateStmt, SendStmt, DefaultStmt,
              SettingStmt, ExprStmt, ModelMember, PresetMember, ParamMember, SlotMember,
              GraphMember, Import, FnItem, PatternItem, InstrumentItem, CompositionItem, Stmt,
              Arg, Param, Modifier, AutoPoint, ClipOption, EffectItem, GraphNode, InstrMember>;

class NodeArena {
 public:
  NodeArena() = default;
  ~NodeArena();
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // Moves `node` into the arena; it lives as long as the arena.
  template <typename T>
  NodePtr<T> hold(T&& node) {
    void* place = pool<T>().place(blocks_, sizeof(T), 1, destroy_of<T>());
    return NodePtr<T>(new (place) T(std::move(node)));
  }

  // A copy of `text` that lives as long as the arena. While the index of
  // kept texts is there (until drop_text_index), an equal text kept before
  // is returned instead of a new copy.
  std::string_view keep_text(std::string_view text);

  // Frees the index that finds equal texts, once the tree is complete; the
  // texts stay. Texts kept later are copied each time.
  void drop_text_index();

  // The bytes handed out so far, and the builder's estimate of the bytes
  // still to come (unknown until told). A large block lies on
  // huge pages only while the estimate fills it: a huge page is resident as
  // a whole from its first use, so the last block of a tree would otherwise
  // cost up to a whole page it never fills.
  size_t bytes_taken() const { return blocks_.taken(); }
  void expect_more(size_t bytes) { blocks_.expect_more(bytes); }

  // Moves the `count` nodes from `first` on into the arena, one after
  // another, and returns them as a list; they live as long as the arena.
  template <typename T>
  NodeList<T> hold_list(T* first, size_t count) {
    if (count == 0) return NodeList<T>();
    static_assert(std::is_nothrow_move_constructible_v<T>);
    T* out = static_cast<T*>(pool<T>().place(blocks_, sizeof(T), count, destroy_of<T>()));
    for (size_t i = 0; i < count; ++i) new (out + i) T(std::move(first[i]));
    return NodeList<T>(out, count);
  }

 private:
  struct Pool;
  template <typename T>
  Pool& pool() {
    constexpr size_t kIndex = ArenaNodeTypes::index_of<T>();
    static_assert(kIndex < ArenaNodeTypes::kCount, "not a type the arena holds");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    return pools_[kIndex];
  }

  template <typename T>
  static void destroy(std::byte* node) {
    std::launder(reinterpret_cast<T*>(node))->~T();
  }
  // Null for a type with nothing to destroy, whose pool is never walked.
  template <typename T>
  static constexpr void (*destroy_of())(std::byte*) {
    if constexpr (std::is_trivially_destructible_v<T>) {
      return nullptr;
    } else {
      return &destroy<T>;
    }
  }

  // The memory every pool draws from: large blocks handed out front to
  // back. Pools take pieces of a block a few kilobytes at a time, so a
  // pool's unused rest is at most one piece and a file's nodes of all types
  // share a few large allocations instead of one growing series per type.
  class Blocks {
   public:
    Blocks() = default;
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
    ~Blocks();
    // `bytes` bytes aligned for any node, valid while the blocks live.
    std::byte* take(size_t bytes);
    size_t taken() const { return taken_; }
    void expect_more(size_t bytes) { expected_more_ = bytes; }

   private:
    struct Block {
      std::byte* bytes = nullptr;
      size_t size = 0;
    };
    std::vector<Block> blocks_;
    size_t used_ = 0;   // bytes handed out from the last block
    size_t taken_ = 0;  // bytes handed out from every block
    size_t expected_more_ = SIZE_MAX;
  };

  // A run of nodes of one type inside a piece.
  struct Chunk {
    std::byte* bytes = nullptr;
    size_t capacity = 0;  // nodes
    size_t used = 0;      // nodes constructed
  };
  // The nodes of one type. Each node is shallow to destroy: its children are
  // nodes of this arena, not owned by it, so even a chain as long as the
  // file needs no recursion.
  struct Pool {
    std::vector<Chunk> chunks;
    size_t node_size = 0;
    void (*destroy)(std::byte*) = nullptr;

    // Room for `count` more nodes side by side, counted as constructed: the
    // caller constructs them all before anything else can fail.
    void* place(Blocks& blocks, size_t size, size_t count, void (*destroy_node)(std::byte*));
    ~Pool();
  };
  // Declared before the pools, so the nodes are destroyed before their
  // memory goes.
  Blocks blocks_;
  std::array<Pool, ArenaNodeTypes::kCount> pools_;

  // The kept texts lie back to back in pieces taken from the blocks.
  char* text_free_ = nullptr;
  size_t text_left_ = 0;
  // Open addressing over the kept texts (an empty view marks a free slot),
  // a power of two in size, at most half full.
  std::vector<std::string_view> text_index_;
  size_t text_count_ = 0;
  bool text_index_dropped_ = false;
  std::string_view copy_text(std::string_view text);
  void grow_text_index();
};

// Child expressions.
using ExprPtr = NodePtr<Expr>;

}  // namespace tonvel_parser::ast
