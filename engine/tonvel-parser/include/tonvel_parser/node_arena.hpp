#pragma once
// Where the syntax tree keeps its out-of-line nodes: child expressions,
// statement, item and member kinds, and optional children. Nodes of one type
// are placed one after another in chunks, one allocation per chunk, and all
// are destroyed with the tree that owns the arena. Placing them together
// instead of one allocation each saves the allocator's per-node overhead and
// keeps a subtree's nodes close in memory; keeping the large kinds out of
// line keeps the nodes that hold them (a statement in a list, an expression)
// small.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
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
              GraphMember, Import, FnItem, PatternItem, InstrumentItem, CompositionItem>;

class NodeArena {
 public:
  NodeArena() = default;
  ~NodeArena();
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // Moves `node` into the arena; it lives as long as the arena.
  template <typename T>
  NodePtr<T> hold(T&& node) {
    constexpr size_t kIndex = ArenaNodeTypes::index_of<T>();
    static_assert(kIndex < ArenaNodeTypes::kCount, "not a type the arena holds");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    Pool& pool = pools_[kIndex];
    void* place = pool.place(sizeof(T), &destroy<T>);
    return NodePtr<T>(new (place) T(std::move(node)));
  }

 private:
  template <typename T>
  static void destroy(std::byte* node) {
    std::launder(reinterpret_cast<T*>(node))->~T();
  }

  struct Chunk {
    std::unique_ptr<std::byte[]> bytes;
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

    // Room for one more node, not yet constructed.
    void* place(size_t size, void (*destroy_node)(std::byte*));
    ~Pool();
  };
  std::array<Pool, ArenaNodeTypes::kCount> pools_;
};

// Child expressions.
using ExprPtr = NodePtr<Expr>;

}  // namespace tonvel_parser::ast
