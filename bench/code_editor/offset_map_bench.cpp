// The offset map over 4 MiB of mixed and of ASCII text, beside Qt's UTF-8
// to UTF-16 decoding of the same bytes (what the editor does to show a
// text), and the cost of one conversion.

#include <benchmark/benchmark.h>

#include <QString>

#include "code_editor/editor_sources.hpp"
#include "tonvel_ui/core/code/offset_map.hpp"

namespace {

constexpr std::size_t kFourMiB = std::size_t{4} << 20;

const std::string& mixed() {
  static const std::string text = tonvel_bench::mixed_text(kFourMiB);
  return text;
}
const std::string& ascii() {
  static const std::string text(kFourMiB, 'a');
  return text;
}

void BM_OffsetMapMixed4MiB(benchmark::State& state) {
  for (auto _ : state) {
    tonvel_ui::core::OffsetMap map(mixed());
    benchmark::DoNotOptimize(map.utf16_count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mixed().size()));
}
BENCHMARK(BM_OffsetMapMixed4MiB)->Unit(benchmark::kMillisecond);

void BM_QStringFromUtf8Mixed4MiB(benchmark::State& state) {
  for (auto _ : state) {
    QString s = QString::fromUtf8(mixed().data(), static_cast<qsizetype>(mixed().size()));
    benchmark::DoNotOptimize(s.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mixed().size()));
}
BENCHMARK(BM_QStringFromUtf8Mixed4MiB)->Unit(benchmark::kMillisecond);

void BM_OffsetMapAscii4MiB(benchmark::State& state) {
  for (auto _ : state) {
    tonvel_ui::core::OffsetMap map(ascii());
    benchmark::DoNotOptimize(map.utf16_count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ascii().size()));
}
BENCHMARK(BM_OffsetMapAscii4MiB)->Unit(benchmark::kMillisecond);

void BM_QStringFromUtf8Ascii4MiB(benchmark::State& state) {
  for (auto _ : state) {
    QString s = QString::fromUtf8(ascii().data(), static_cast<qsizetype>(ascii().size()));
    benchmark::DoNotOptimize(s.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ascii().size()));
}
BENCHMARK(BM_QStringFromUtf8Ascii4MiB)->Unit(benchmark::kMillisecond);

// One conversion each way in a map of 4 MiB of mixed text.
void BM_OffsetMapConversion(benchmark::State& state) {
  const tonvel_ui::core::OffsetMap map(mixed());
  std::int64_t at = 0;
  for (auto _ : state) {
    at = (at + 7919) % map.utf8_count();
    benchmark::DoNotOptimize(map.utf8_from_utf16(map.utf16_from_utf8(at)));
  }
}
BENCHMARK(BM_OffsetMapConversion);

}  // namespace
