#pragma once
// Where the syntax tree keeps the expressions that other expressions point
// to (operands, bases, conditions): nodes placed one after another in chunks,
// one allocation per chunk, all destroyed with the tree that owns the arena.
// Placing them together instead of one allocation each saves the
// allocator's per-node overhead and keeps a subtree's nodes close in memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tonvel_parser::ast {

struct Expr;

// A link from an expression to a child expression held in the tree's
// ExprArena. Read like a std::unique_ptr; moving it leaves null behind.
class ExprPtr {
 public:
  ExprPtr() = default;
  explicit ExprPtr(Expr* e) : p_(e) {}
  ExprPtr(ExprPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ExprPtr& operator=(ExprPtr&& other) noexcept {
    p_ = std::exchange(other.p_, nullptr);
    return *this;
  }
  ExprPtr(const ExprPtr&) = delete;
  ExprPtr& operator=(const ExprPtr&) = delete;

  Expr* get() const { return p_; }
  Expr& operator*() const { return *p_; }
  Expr* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const ExprPtr& p, std::nullptr_t) { return p.p_ == nullptr; }

 private:
  Expr* p_ = nullptr;
};

class ExprArena {
 public:
  ExprArena() = default;
  ~ExprArena();
  ExprArena(const ExprArena&) = delete;
  ExprArena& operator=(const ExprArena&) = delete;

  // Moves `e` into the arena; the node lives as long as the arena.
  ExprPtr hold(Expr&& e);

 private:
  struct Chunk {
    std::unique_ptr<std::byte[]> bytes;
    size_t capacity = 0;  // nodes
    size_t used = 0;      // nodes constructed
  };
  std::vector<Chunk> chunks_;
};

}  // namespace tonvel_parser::ast
