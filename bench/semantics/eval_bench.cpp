// Evaluation speed: a function loop that uses exactly the default step limit
// (10,000,000 steps), reported as steps per second.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "tonvel_semantics/analyzer.hpp"
#include "tonvel_semantics/modules.hpp"

namespace {

using namespace tonvel_semantics;
namespace ast = tonvel_parser::ast;

class NoModules : public modules::SourceLoader {
 public:
  std::optional<std::string> load(std::string_view) override { return std::nullopt; }
};

// One call (1 step) runs 3 statements (3 steps); each turn of the loop is one
// step plus one for its statement: 1 + 3 + 2 × 4999998 = 10,000,000 steps.
constexpr const char* kSource =
    "fn spin(n) {\n"
    "    let i = 0\n"
    "    repeat n {\n"
    "        i = i + 1\n"
    "    }\n"
    "    return i\n"
    "}\n"
    "const probe = spin(4999998)\n";

void BM_StepLimitLoop(benchmark::State& state) {
  NoModules loader;
  auto set = std::make_shared<const modules::ModuleSet>(
      modules::load_modules("bench.tonvel", kSource, loader, 16));
  const auto& items = set->files[0].parsed->file.items;
  uint64_t steps = 0;
  for (auto _ : state) {
    eval::Analyzer a(set, std::make_shared<const tonvel_ir::registry::Registry>(), Limits{});
    a.globals["spin"] = eval::Global{eval::Global::Kind::Function, &items[0], 0, {}, false};
    a.globals["probe"] = eval::Global{eval::Global::Kind::Constant, &items[1], 0, {}, false};
    auto v = a.lookup("probe", {});
    if (!v || !a.diagnostics.empty()) {
      state.SkipWithError("the loop did not finish within the step limit");
      break;
    }
    steps = a.steps;
    benchmark::DoNotOptimize(v);
  }
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StepLimitLoop)->Unit(benchmark::kMillisecond);

}  // namespace
