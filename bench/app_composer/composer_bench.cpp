// What one composition costs on this machine, apart from the model: the
// program taken out of a 1 MB answer and compiled on a new session
// ("extract_compile_ms"), then rendered once to be measured, 32-bit float
// into a scratch folder ("render_ms"). The piece is the generated
// eight-track piece cut to 30 bars at 120 bpm, one minute of music.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "common/generated_sources.hpp"
#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/assistant/composer.hpp"

namespace {

using tonvel_ui::core::Composer;
using BenchClock = std::chrono::steady_clock;

double elapsed_ms(BenchClock::time_point since) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - since).count();
}

// Prose and listings in other languages, then the program in the last
// tonvel block, as a talkative model answers.
std::string one_megabyte_answer(const std::string& program) {
  std::string answer;
  while (answer.size() < (1u << 20)) {
    answer += "A few words on the phrases of the piece, its harmony and how the parts answer each other.\n";
    answer += "```text\nan aside\n```\n";
  }
  return answer + "```tonvel\n" + program + "```\n";
}

void BM_ComposeOneMinuteLocally(benchmark::State& state) {
  const std::string answer = one_megabyte_answer(tonvel_bench::ten_minute_composition(30));
  tonvel_testing::TempDir folder("tonvel-bench-composer");
  double compile_ms = 0;
  double render_ms = 0;
  double seconds = 0;
  int attempt = 0;
  for (auto _ : state) {
    const BenchClock::time_point start = BenchClock::now();
    const std::optional<std::string> program = Composer::extract_program(answer);
    if (!program) {
      state.SkipWithError("no program in the answer");
      break;
    }
    tonvel_bridge::CompilerSession session;
    const auto compiled = session.compile(std::string(Composer::kModuleName), *program).get();
    if (!compiled || !compiled->ok || !compiled->timeline) {
      state.SkipWithError("the piece does not compile");
      break;
    }
    seconds = compiled->timeline->duration_sec;
    compile_ms += elapsed_ms(start);

    const BenchClock::time_point render_start = BenchClock::now();
    const auto rendered = session.render(Composer::measurement_options(folder.path(), 1, ++attempt)).get();
    if (!rendered || !rendered->ok || !Composer::measured_file(*rendered)) {
      state.SkipWithError("the piece could not be rendered");
      break;
    }
    render_ms += elapsed_ms(render_start);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["extract_compile_ms"] = compile_ms / runs;
  state.counters["render_ms"] = render_ms / runs;
  state.counters["piece_s"] = seconds;
}
BENCHMARK(BM_ComposeOneMinuteLocally)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
