#pragma once
// An internal fault: a broken invariant of the engine itself, never a problem
// in the user's input. It carries the exact text the caller reports. The flat
// interface's guard and each program's main catch it; nothing throws on the
// audio thread.

#include <stdexcept>
#include <string>

namespace tonvel_base {

class InternalFault : public std::runtime_error {
 public:
  explicit InternalFault(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void internal_fault(const std::string& what);

// std::clamp is undefined when lo > hi; this one reports an internal fault
// instead. NaN passes through unchanged, as with std::clamp.
template <typename T>
constexpr const T& clamp(const T& v, const T& lo, const T& hi) {
  if (hi < lo) internal_fault("clamp called with lower bound above upper bound");
  return v < lo ? lo : (hi < v ? hi : v);
}

}  // namespace tonvel_base
