// Loading the generated 4 MB score in a fresh process (the front-end load
// benchmark's program and method: lexing and parsing, start-up and page
// faults included) against Lua 5.4 compiling a generated Lua source of the
// same size and shape in a fresh process of its own. Counters: MB/s, peak
// memory per source byte and processor time for each, and ours/theirs in
// wall time and processor time per byte.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/fresh_process_load.hpp"
#include "common/score_source.hpp"
#include "peers/lua_score_source.hpp"
#include "tonvel_lexer/lexer.hpp"

namespace {

// The largest source accepted, less a page, as in the front-end load
// benchmark.
constexpr size_t kFileBytes = tonvel_lexer::kMaxSourceBytes - 4096;

void BM_LoadAgainstLua(benchmark::State& state) {
  tonvel_bench::FreshProcessLoad ours("tonvel_load_sources", tonvel_bench::score_source, kFileBytes, 1,
                                      ".tonvel");
  tonvel_bench::FreshProcessLoad lua("tonvel_lua_load_sources", tonvel_bench::lua_score_source, kFileBytes, 1,
                                     ".lua");
  for (auto _ : state) {
    const auto ours_seconds = ours.run();
    const auto lua_seconds = lua.run();
    if (!ours_seconds || !lua_seconds) {
      state.SkipWithError((ours_seconds ? lua_seconds : ours_seconds).error().c_str());
      break;
    }
    state.SetIterationTime(*ours_seconds);
  }
  if (state.error_occurred()) return;
  // Bytes per second over the runs so far, by wall or processor time.
  const auto iterations = static_cast<double>(state.iterations());
  auto rate = [&](const tonvel_bench::FreshProcessLoad& load, double seconds) {
    return static_cast<double>(load.source_bytes()) * iterations / seconds;
  };
  state.counters["tonvel_MB_per_s"] = rate(ours, ours.wall_seconds()) / 1e6;
  state.counters["lua_MB_per_s"] = rate(lua, lua.wall_seconds()) / 1e6;
  state.counters["ratio_lua"] = rate(lua, lua.wall_seconds()) / rate(ours, ours.wall_seconds());
  // The same ratio in processor time, steadier on a busy machine.
  state.counters["ratio_lua_cpu"] = rate(lua, lua.cpu_seconds()) / rate(ours, ours.cpu_seconds());
  ours.add_counters(state, "tonvel_");
  lua.add_counters(state, "lua_");
}
BENCHMARK(BM_LoadAgainstLua)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
