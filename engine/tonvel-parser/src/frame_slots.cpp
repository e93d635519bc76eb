// The frame layout of function bodies: one walk with the open scopes.

#include "tonvel_parser/frame_slots.hpp"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace tonvel_parser::ast {
namespace {

struct SlotName {
  std::string_view name;
  uint32_t slot = kNoSlot;
};

// A walk over one function body, statement by statement in their order, with
// the scopes open where it stands. Laying out writes each slot into its node;
// searching stops at one expression and keeps the names seen there, writing
// nothing (the tree is then shared with readers). The walk reaches nodes as
// const, shared by both uses; the parser made them as plain objects in the
// arena, so laying out may write into them.
class FrameWalker {
 public:
  explicit FrameWalker(const Expr* stop_at) : stop_at_(stop_at) {}

  // The number of slots, or kNoSlot when the parameters repeat a name (the
  // body is then not walked).
  uint32_t function(const FnItem& fn) {
    open();
    for (const Param& p : fn.params) {
      if (in_innermost(p.name.name) != kNoSlot) return kNoSlot;
      declare(p.name.name);
    }
    block(fn.body);
    return next_;
  }

  bool found() const { return found_; }
  std::vector<std::string_view>& seen() { return seen_; }

 private:
  bool laying_out() const { return stop_at_ == nullptr; }
  template <typename T>
  static T& writable(const T& node) {
    return const_cast<T&>(node);
  }

  void open() { scopes_.push_back(names_.size()); }
  void close() {
    names_.resize(scopes_.back());
    scopes_.pop_back();
  }
  uint32_t in_innermost(std::string_view name) const {
    for (size_t i = scopes_.back(); i < names_.size(); ++i) {
      if (names_[i].name == name) return names_[i].slot;
    }
    return kNoSlot;
  }
  // The innermost variable of the name, or kNoSlot.
  uint32_t find(std::string_view name) const {
    for (size_t i = names_.size(); i-- > 0;) {
      if (names_[i].name == name) return names_[i].slot;
    }
    return kNoSlot;
  }
  // Binds the name in the innermost scope: the slot it has there already,
  // else a new one.
  uint32_t declare(std::string_view name) {
    if (const uint32_t slot = in_innermost(name); slot != kNoSlot) return slot;
    names_.push_back(SlotName{name, next_});
    return next_++;
  }

  void block(const Block& b) {
    open();
    stmts(b.stmts);
    close();
  }
  void stmts(const NodeList<Stmt>& list) {
    for (const Stmt& s : list) {
      if (found_) return;
      stmt(s);
    }
  }

  void stmt(const Stmt& s) {
    visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, LetDecl>) {
            expr(k.value);
            const uint32_t slot = declare(k.name.name);
            if (laying_out()) writable(k).slot = slot;
          } else if constexpr (std::is_same_v<K, AssignStmt>) {
            expr(k.value);
            if (laying_out()) writable(k).slot = find(k.target.name);
          } else if constexpr (std::is_same_v<K, RepeatStmt>) {
            expr(k.count);
            block(k.body);
          } else if constexpr (std::is_same_v<K, ForStmt>) {
            expr(k.iter);
            // The loop variable and the body's names share one scope.
            open();
            const uint32_t slot = declare(k.var.name);
            if (laying_out()) writable(k).slot = slot;
            stmts(k.body.stmts);
            close();
          } else if constexpr (std::is_same_v<K, IfStmt>) {
            expr(k.cond);
            block(k.then);
            if (k.otherwise) block(*k.otherwise);
          } else if constexpr (std::is_same_v<K, ReturnStmt>) {
            if (k.value) expr(*k.value);
          } else if constexpr (std::is_same_v<K, ExprStmt>) {
            expr(k.expr);
          }
          // Every other statement is refused in a function before anything
          // in it is evaluated.
        },
        s.kind);
  }

  void expr(const ExprPtr& e) {
    if (e) expr(*e);
  }
  // Left operands are followed with a loop (left_spine_child), the other
  // children by recursion, which the parser's nesting limit bounds.
  void expr(const Expr& top) {
    for (const Expr* e = &top; e != nullptr && !found_; e = left_spine_child(*e)) {
      if (e == stop_at_) {
        for (const SlotName& n : names_) seen_.push_back(n.name);
        found_ = true;
        return;
      }
      visit(
          [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, IdentExpr>) {
              if (laying_out()) writable(k).slot = find(k.name);
            } else if constexpr (std::is_same_v<K, ListExpr>) {
              for (const Expr& x : k.items) expr(x);
            } else if constexpr (std::is_same_v<K, RangeExpr>) {
              expr(k.end);
            } else if constexpr (std::is_same_v<K, UnaryExpr>) {
              expr(k.operand);
            } else if constexpr (std::is_same_v<K, BinaryExpr>) {
              expr(k.right);
            } else if constexpr (std::is_same_v<K, CallExpr>) {
              for (const Arg& a : k.args) expr(a.value);
            } else if constexpr (std::is_same_v<K, IndexExpr>) {
              expr(k.index);
            } else if constexpr (std::is_same_v<K, IfElseExpr>) {
              expr(k.cond);
              expr(k.then);
              expr(k.otherwise);
            } else if constexpr (std::is_same_v<K, ParenExpr>) {
              expr(k.inner);
            } else {
              // No names below these (a member's base is its left child).
              static_assert(kIsOneOf<K, NumberExpr, StrExpr, BoolExpr, NoteExpr, PitchClassExpr,
                                     MemberExpr, ErrorExpr>);
            }
          },
          e->kind);
    }
  }

  std::vector<SlotName> names_;  // of every open scope, innermost last
  std::vector<size_t> scopes_;   // where each open scope starts in names_
  uint32_t next_ = 0;
  const Expr* stop_at_;
  bool found_ = false;
  std::vector<std::string_view> seen_;
};

}  // namespace

void lay_out_frames(File& file) {
  for (Item& item : file.items) {
    if (auto* p = std::get_if<NodePtr<FnItem>>(&item); p != nullptr && *p) {
      FnItem& fn = **p;
      fn.frame_slots = FrameWalker(nullptr).function(fn);
    }
  }
}

std::vector<std::string_view> locals_seen_at(const FnItem& fn, const Expr& at) {
  FrameWalker walk(&at);
  walk.function(fn);
  if (!walk.found()) return {};
  return std::move(walk.seen());
}

}  // namespace tonvel_parser::ast
