// Writing the program document of a million notes by streaming: the writer
// hands 64 KiB chunks to a sink and never holds the whole document.

#include <benchmark/benchmark.h>

#include "generated_program.hpp"
#include "tonvel_ir/music/program_json.hpp"

namespace {

using tonvel_ir::music::Program;
using tonvel_base::JsonLayout;
using tonvel_base::JsonWriter;

const Program& million_notes() {
  static const Program program = tonvel_ir::bench::generated_program(1'000'000, 16);
  return program;
}

void BM_ProgramJsonStreamed(benchmark::State& state) {
  const Program& program = million_notes();
  auto layout = state.range(0) ? JsonLayout::Pretty : JsonLayout::Compact;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::size_t written = 0;
    JsonWriter w([&](std::string_view chunk) { written += chunk.size(); }, layout);
    tonvel_ir::music::write_program(w, program);
    w.finish();
    benchmark::DoNotOptimize(written);
    bytes += written;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["notes"] = static_cast<double>(program.stats.notes);
}
BENCHMARK(BM_ProgramJsonStreamed)->Arg(1)->Arg(0)->ArgNames({"pretty"})->Unit(benchmark::kMillisecond);

}  // namespace
