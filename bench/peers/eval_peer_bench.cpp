// The evaluator's step-limit loop (the one of the semantics benchmarks:
// `repeat n { i = i + 1 }` in a function, n = 4,999,998) against the same
// loop in Lua 5.4 (a local counter incremented in a numeric `for` inside a
// local function), compiled once, run through the C API.
//
// Steps: our evaluator counts one step per turn of a loop and one per
// statement run, so each turn costs 2 steps, plus 1 for the call and 3 for
// the function's statements: 10,000,000 steps. Lua runs the same turns,
// each being its `for` step and the one statement of its body; the Lua
// function returns its counter, which must equal the number of turns, so
// that Lua is credited with the same 10,000,000 steps. Both rates count
// our steps per second, so their ratio is the ratio of the two times. Each
// time is the median of seven runs in processor time.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <lua.hpp>

#include <cstdint>
#include <expected>
#include <string>

#include "common/analysed_source.hpp"
#include "peers/side_by_side.hpp"

namespace {

// A chunk compiled once in its own Lua state and called for each run.
class LuaChunk {
 public:
  explicit LuaChunk(const std::string& source) : lua_(luaL_newstate()) {
    if (lua_ != nullptr) loaded_ = luaL_loadstring(lua_, source.c_str()) == LUA_OK;
  }
  ~LuaChunk() {
    if (lua_ != nullptr) lua_close(lua_);
  }
  LuaChunk(const LuaChunk&) = delete;
  LuaChunk& operator=(const LuaChunk&) = delete;

  bool loaded() const { return loaded_; }

  // Calls the chunk; its integer result, or Lua's error.
  std::expected<lua_Integer, std::string> call() {
    lua_pushvalue(lua_, 1);
    if (lua_pcall(lua_, 0, 1, 0) != LUA_OK) {
      std::string error = lua_tostring(lua_, -1);
      lua_pop(lua_, 1);
      return std::unexpected(error);
    }
    const lua_Integer result = lua_tointeger(lua_, -1);
    lua_pop(lua_, 1);
    return result;
  }

 private:
  lua_State* lua_;
  bool loaded_ = false;
};

std::string lua_step_limit_loop() {
  return fmt::format(
      "local function spin(n)\n"
      "    local i = 0\n"
      "    for _ = 1, n do\n"
      "        i = i + 1\n"
      "    end\n"
      "    return i\n"
      "end\n"
      "return spin({})\n",
      tonvel_bench::kStepLimitLoopTurns);
}

void BM_EvalLoopAgainstLua(benchmark::State& state) {
  const tonvel_bench::AnalysedSource ours(tonvel_bench::step_limit_loop_source());
  LuaChunk lua(lua_step_limit_loop());
  if (!lua.loaded()) {
    state.SkipWithError("Lua did not compile the loop");
    return;
  }
  // Runs of a tenth of a second and more: processor time, so that a busy
  // machine does not stretch them.
  tonvel_bench::SideBySide sides({"tonvel", "lua"}, tonvel_bench::SideBySide::Clock::kThreadCpu);
  uint64_t steps = 0;
  for (auto _ : state) {
    tonvel_semantics::Analysis out;
    const double seconds = sides.time(0, [&] { out = ours.run(); });
    if (tonvel_ir::diag::has_errors(out.diagnostics)) {
      state.SkipWithError("the loop did not finish within the step limit");
      break;
    }
    steps = out.steps;
    std::expected<lua_Integer, std::string> turns;
    sides.time(1, [&] { turns = lua.call(); });
    if (!turns || static_cast<uint64_t>(*turns) != tonvel_bench::kStepLimitLoopTurns) {
      state.SkipWithError(
          ("Lua's loop went wrong: " + (turns ? std::to_string(*turns) : turns.error())).c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
  if (state.error_occurred()) return;
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["tonvel_steps_per_second"] = static_cast<double>(steps) / sides.median(0);
  state.counters["lua_steps_per_second"] = static_cast<double>(steps) / sides.median(1);
  state.counters["ratio_lua"] = sides.ratio(1);
}
BENCHMARK(BM_EvalLoopAgainstLua)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace
