// The evaluator's two step-limit loops (those of the semantics benchmarks)
// against the same loops in Lua 5.4, compiled once, run through the C API:
//   counter  `repeat n { i = i + 1 }` in a function, n = 4,999,998; in Lua a
//            local counter incremented in a numeric `for` inside a local
//            function;
//   call     `repeat n { i = inc(i) }` with `fn inc(x) { return x + 1 }`,
//            n = 2,499,999; in Lua the same loop calling a local function.
//
// Steps: our evaluator counts one step per turn of a loop, one per
// statement run and one per call, so a turn of the counter loop costs 2
// steps and one of the call loop 4, plus 1 for the call of the function and
// 3 for its statements: 10,000,000 steps either way. Lua runs the same
// turns; its function returns its counter, which must equal the number of
// turns, so that Lua is credited with the same 10,000,000 steps. Both rates
// count our steps per second, so their ratio is the ratio of the two times.
// Each time is the median of seven runs in processor time.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <lua.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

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

// A Lua chunk running `turns` turns of `body` (which updates the local i)
// in a local function, after the locals `prelude` declares.
std::string lua_loop(const std::string& prelude, const std::string& body, uint64_t turns) {
  return fmt::format(
      "{}"
      "local function spin(n)\n"
      "    local i = 0\n"
      "    for _ = 1, n do\n"
      "        {}\n"
      "    end\n"
      "    return i\n"
      "end\n"
      "return spin({})\n",
      prelude, body, turns);
}

void run_against_lua(benchmark::State& state, std::string ours_source, const std::string& lua_source,
                     uint64_t turns) {
  const tonvel_bench::AnalysedSource ours(std::move(ours_source));
  LuaChunk lua(lua_source);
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
    std::expected<lua_Integer, std::string> lua_turns;
    sides.time(1, [&] { lua_turns = lua.call(); });
    if (!lua_turns || static_cast<uint64_t>(*lua_turns) != turns) {
      state.SkipWithError(
          ("Lua's loop went wrong: " + (lua_turns ? std::to_string(*lua_turns) : lua_turns.error())).c_str());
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

void BM_EvalLoopAgainstLua(benchmark::State& state) {
  run_against_lua(state, tonvel_bench::step_limit_loop_source(),
                  lua_loop("", "i = i + 1", tonvel_bench::kStepLimitLoopTurns),
                  tonvel_bench::kStepLimitLoopTurns);
}
BENCHMARK(BM_EvalLoopAgainstLua)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_EvalCallLoopAgainstLua(benchmark::State& state) {
  run_against_lua(state, tonvel_bench::call_loop_source(),
                  lua_loop("local function inc(x)\n    return x + 1\nend\n", "i = inc(i)",
                           tonvel_bench::kCallLoopTurns),
                  tonvel_bench::kCallLoopTurns);
}
BENCHMARK(BM_EvalCallLoopAgainstLua)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace
