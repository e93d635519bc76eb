#pragma once
// Restorers of the evaluator state that calls and constant evaluation change:
// every exit path, Stop included, puts it back.

#include <utility>

#include "eval/analyzer.hpp"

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
  explicit NestingGuard(Analyzer& a) : a_(a) { ++a_.nesting; }
  ~NestingGuard() { --a_.nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  Analyzer& a_;
};

// Sets the caller's scope stack aside, installs `fresh`, and restores the
// caller's stack (and names_as_text when asked) when it goes out of scope.
class ScopeSwap {
 public:
  ScopeSwap(Analyzer& a, std::vector<Scope> fresh, bool clear_names_as_text)
      : a_(a),
        saved_(std::exchange(a.scopes, std::move(fresh))),
        names_(a.names_as_text),
        restore_names_(clear_names_as_text) {
    if (clear_names_as_text) a_.names_as_text = false;
  }
  ~ScopeSwap() {
    a_.scopes = std::move(saved_);
    if (restore_names_) a_.names_as_text = names_;
  }
  ScopeSwap(const ScopeSwap&) = delete;
  ScopeSwap& operator=(const ScopeSwap&) = delete;

 private:
  Analyzer& a_;
  std::vector<Scope> saved_;
  bool names_;
  bool restore_names_;
};

// Pops the scope it pushed.
class ScopePush {
 public:
  explicit ScopePush(Analyzer& a) : a_(a) { a_.push_scope(); }
  ~ScopePush() { a_.pop_scope(); }
  ScopePush(const ScopePush&) = delete;
  ScopePush& operator=(const ScopePush&) = delete;

 private:
  Analyzer& a_;
};

}  // namespace tonvel_semantics::eval
