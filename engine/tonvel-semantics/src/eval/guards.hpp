#pragma once
// Restorers of the evaluator state that calls, blocks and constant
// evaluation change: every exit path, Stop included, puts it back.

#include <utility>

#include "eval/evaluator.hpp"

namespace tonvel_semantics::eval {

// Gives a field a value for as long as it lives, then the value it had
// before, on every exit path.
template <typename T>
class Restore {
 public:
  Restore(T& field, T value) : field_(field), saved_(std::exchange(field, std::move(value))) {}
  ~Restore() { field_ = std::move(saved_); }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& field_;
  T saved_;
};

// Counts one level of nesting for as long as it lives.
class NestingGuard {
 public:
  explicit NestingGuard(Evaluator& a) : a_(a) { ++a_.nesting_; }
  ~NestingGuard() { --a_.nesting_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  Evaluator& a_;
};

// One level of calls of functions and patterns for as long as it lives.
// At the call depth limit it reports Q6003, stops the analysis and holds no
// level: the caller checks it before running the body.
class CallFrame {
 public:
  CallFrame(Evaluator& a, Span span) : a_(a) {
    if (a_.call_depth_ < a_.limits_.max_call_depth) [[likely]] {
      ++a_.call_depth_;
      entered_ = true;
      return;
    }
    a_.calls_too_deep(span);
  }
  ~CallFrame() {
    if (entered_) --a_.call_depth_;
  }
  explicit operator bool() const { return entered_; }
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

 private:
  Evaluator& a_;
  bool entered_ = false;
};

// Sets the caller's scopes (or frame of slots) aside, starts a frame of one
// scope holding `first` (or an empty one), and gives the caller its scopes
// back (and the reading of unknown names as text, when asked to clear it)
// when it goes out of scope.
class ScopeSwap {
 public:
  ScopeSwap(Evaluator& a, Scope first, bool clear_names_as_text)
      : a_(a),
        below_(a.scopes_.enter(std::move(first))),
        names_(a.names_as_text_, clear_names_as_text ? false : a.names_as_text_),
        slots_(a.frame_fn_, nullptr) {}
  // The same with the frame's scope empty, for its owner to fill.
  ScopeSwap(Evaluator& a, bool clear_names_as_text)
      : a_(a),
        below_(a.scopes_.enter()),
        names_(a.names_as_text_, clear_names_as_text ? false : a.names_as_text_),
        slots_(a.frame_fn_, nullptr) {}
  ~ScopeSwap() { a_.scopes_.leave(below_); }
  ScopeSwap(const ScopeSwap&) = delete;
  ScopeSwap& operator=(const ScopeSwap&) = delete;

 private:
  Evaluator& a_;
  ScopeStack::Frame below_;
  Restore<bool> names_;
  Restore<const ast::FnItem*> slots_;
};

// The frame of a call of a function laid out in slots, for as long as it
// lives: its variables taken from the top of the slot stack (Nothing, for
// the call to bind its parameters into); once entered, the caller's frame
// set aside and unknown names no longer read as text. Takes memory only
// when calls nest deeper than ever before in this evaluator.
class SlotFrame {
 public:
  SlotFrame(Evaluator& a, const ast::FnItem& fn)
      : a_(a),
        fn_(fn),
        base_(a.slots_used_),
        caller_base_(a.frame_base_),
        caller_fn_(a.frame_fn_),
        caller_names_(a.names_as_text_) {
    a.slots_used_ += fn.frame_slots;
    if (a.slots_used_ > a.slots_.size()) [[unlikely]] a.slots_.resize(a.slots_used_);
  }
  // Where the frame's slots start on the slot stack.
  uint32_t base() const { return base_; }
  // Makes the frame the running one.
  void enter() {
    a_.frame_base_ = base_;
    a_.frame_fn_ = &fn_;
    a_.names_as_text_ = false;
  }
  ~SlotFrame() {
    // Back to Nothing, so the slots hold no text or list past the call and
    // the next frame finds them unset.
    for (uint32_t i = base_; i < a_.slots_used_; ++i) {
      a_.slots_[i].value.set_nothing();
      a_.slots_[i].constant = false;
    }
    a_.slots_used_ = base_;
    a_.frame_base_ = caller_base_;
    a_.frame_fn_ = caller_fn_;
    a_.names_as_text_ = caller_names_;
  }
  SlotFrame(const SlotFrame&) = delete;
  SlotFrame& operator=(const SlotFrame&) = delete;

 private:
  Evaluator& a_;
  const ast::FnItem& fn_;
  uint32_t base_;
  uint32_t caller_base_;
  const ast::FnItem* caller_fn_;
  bool caller_names_;
};

// Pops the scope it pushed.
class ScopePush {
 public:
  explicit ScopePush(Evaluator& a) : a_(a) { a_.push_scope(); }
  ~ScopePush() { a_.pop_scope(); }
  ScopePush(const ScopePush&) = delete;
  ScopePush& operator=(const ScopePush&) = delete;

 private:
  Evaluator& a_;
};

// The scope of a block, pushed at the block's first declaration rather than
// when the block starts: a block that declares nothing cannot change what a
// name means, and most loop bodies declare nothing. Pushed at the first
// `let`, before its value is evaluated, the scope holds exactly what it
// would have held from the start. Popped when the block ends.
class BlockScope {
 public:
  // `entered`: the scope is already on the stack (a `for` pushes its own to
  // hold the loop variable), so the block's declarations go there.
  explicit BlockScope(Evaluator& a, bool entered = false) : a_(a), entered_(entered) {}
  ~BlockScope() {
    if (pushed_) a_.pop_scope();
  }
  BlockScope(const BlockScope&) = delete;
  BlockScope& operator=(const BlockScope&) = delete;

  // Before a declaration: makes sure the block's scope is the innermost one.
  void enter() {
    if (entered_) return;
    a_.push_scope();
    entered_ = pushed_ = true;
  }

 private:
  Evaluator& a_;
  bool entered_;
  bool pushed_ = false;
};

}  // namespace tonvel_semantics::eval
