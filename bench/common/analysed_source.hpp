#pragma once
// A source analysed without a composition, so that only its constants are
// evaluated: the evaluation benchmarks time `run()` alone, the source being
// loaded and parsed once beforehand. Also the loops those benchmarks share,
// which use exactly the default step limit.

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/generated_sources.hpp"
#include "tonvel_semantics/analyze.hpp"
#include "tonvel_semantics/modules.hpp"

namespace tonvel_bench {

class AnalysedSource {
 public:
  explicit AnalysedSource(std::string source)
      : set_(tonvel_semantics::modules::load_modules("bench.tonvel", std::move(source), no_modules_, 16)) {}

  tonvel_semantics::Analysis run() const {
    return tonvel_semantics::analyze(set_, registry_, std::nullopt, tonvel_semantics::Limits{});
  }

 private:
  MapLoader no_modules_;
  tonvel_semantics::modules::ModuleSet set_;
  tonvel_ir::registry::Registry registry_;
};

// Turns of the step-limit loop. One call (1 step) runs 3 statements
// (3 steps); each turn of the loop is one step plus one for its statement:
// 1 + 3 + 2 × 4999998 = 10,000,000 steps, the default limit.
inline constexpr std::uint64_t kStepLimitLoopTurns = 4999998;

inline std::string step_limit_loop_source() {
  return fmt::format(
      "fn spin(n) {{\n"
      "    let i = 0\n"
      "    repeat n {{\n"
      "        i = i + 1\n"
      "    }}\n"
      "    return i\n"
      "}}\n"
      "const probe = spin({})\n",
      kStepLimitLoopTurns);
}

// Turns of the call loop: the same loop around a call of a one-line
// function. One call of spin (1 step) runs 3 statements (3 steps); each
// turn is one step plus one for its statement, one for the call of inc and
// one for inc's statement: 1 + 3 + 4 × 2499999 = 10,000,000 steps.
inline constexpr std::uint64_t kCallLoopTurns = 2499999;

inline std::string call_loop_source() {
  return fmt::format(
      "fn inc(x) {{\n"
      "    return x + 1\n"
      "}}\n"
      "fn spin(n) {{\n"
      "    let i = 0\n"
      "    repeat n {{\n"
      "        i = inc(i)\n"
      "    }}\n"
      "    return i\n"
      "}}\n"
      "const probe = spin({})\n",
      kCallLoopTurns);
}

}  // namespace tonvel_bench
