// Parsing and formatting a source close to the 4 MiB limit, built from
// ordinary musical material: patterns, instruments and a long composition.

#include <benchmark/benchmark.h>

#include <string>

#include "common/score_source.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_parser/ast_json.hpp"
#include "tonvel_parser/format.hpp"
#include "tonvel_parser/parser.hpp"

namespace {

// Built once on first call and shared by all three benchmarks, 4096 bytes under the lexer's
// largest accepted source.
const std::string& source() {
  static const std::string s = tonvel_bench::score_source(tonvel_lexer::kMaxSourceBytes - 4096);
  return s;
}

void BM_Parse(benchmark::State& state) {
  const std::string& src = source();
  for (auto _ : state) {
    auto parsed = tonvel_parser::parser::parse(src, 0);
    benchmark::DoNotOptimize(parsed.file.items.data());
  }
  // Throughput is reported against the source's length, the same figure for parsing and
  // formatting.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
// Three iterations only, since each one handles a source of nearly 4 MiB.
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Format(benchmark::State& state) {
  const std::string& src = source();
  for (auto _ : state) {
    auto text = tonvel_parser::format::format(src);
    benchmark::DoNotOptimize(text->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_Format)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TreeJson(benchmark::State& state) {
  // Parsing happens once before the loop, so only writing the tree as pretty JSON is timed.
  const auto parsed = tonvel_parser::parser::parse(source(), 0);
  for (auto _ : state) {
    auto text = tonvel_parser::ast::file_json_text(parsed.file, tonvel_base::JsonLayout::Pretty);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_TreeJson)->Unit(benchmark::kMillisecond);

}  // namespace
