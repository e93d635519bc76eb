#pragma once
// The top-level definition that each call expression names, found by name
// once and then by the call's address: the definitions do not change while
// an evaluator lives, and a call in a loop is met again on every turn, where
// hashing its callee's name each time would cost more than the rest of the
// call's setup.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tonvel_parser/ast.hpp"
#include "tonvel_semantics/globals.hpp"

namespace tonvel_semantics::eval {

// What a call expression calls.
struct CallSite {
  // The definition its callee names, null when none does.
  const Global* global = nullptr;
  // A function called with one argument by position for each of its
  // parameters, none of which states a type, all of distinct names: binding
  // them cannot fail, so each argument's value goes straight to its
  // parameter (see Evaluator::call_function).
  bool plain_arguments = false;
};

// The most arguments a call binds the plain way.
inline constexpr size_t kMaxPlainArguments = 4;

class CallSites {
 public:
  // The call site of `call` among `globals`, which must be the same table
  // on every call.
  const CallSite& find(const tonvel_parser::ast::CallExpr& call, const resolve::Globals& globals) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = slot_of(&call);; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.call == &call) return s.site;
      if (s.call == nullptr) return remember(call, globals);
    }
  }

 private:
  struct Slot {
    const tonvel_parser::ast::CallExpr* call = nullptr;
    CallSite site;
  };

  // Fibonacci hashing of the address: the top bits of it times 2^64 / phi.
  size_t slot_of(const void* call) const {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(call) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  const CallSite& remember(const tonvel_parser::ast::CallExpr& call,
                           const resolve::Globals& globals);
  // Puts a slot in its first free place and returns it there.
  Slot& place(const Slot& slot);

  // Open addressing with linear probing; a power of two, at most half full.
  std::vector<Slot> slots_ = std::vector<Slot>(kInitialSlots);
  size_t taken_ = 0;
  uint32_t shift_ = 64 - kInitialBits;
  static constexpr uint32_t kInitialBits = 5;
  static constexpr size_t kInitialSlots = size_t{1} << kInitialBits;
};

}  // namespace tonvel_semantics::eval
