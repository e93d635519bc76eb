// Lexing speed over a generated source of about 4 MiB that looks like real
// scores: patterns of notes with durations, instruments with unit-suffixed
// parameters, strings with escapes and comments of both kinds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "common/fresh_process_load.hpp"
#include "common/score_source.hpp"
#include "tonvel_lexer/lexer.hpp"

namespace {

// A fixed-seed generator so every run lexes the same text.
class Rng {
 public:
  uint32_t next(uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>((state_ >> 33) % bound);
  }

 private:
  uint64_t state_ = 0x5EED;
};

std::string generate_source(size_t target_bytes) {
  static constexpr const char* kNotes[] = {"C4", "D#4", "Eb4", "F3", "G5", "Ab4", "Bb3", "C##4", "E-1", "B9"};
  static constexpr const char* kDurations[] = {"1/4", "1/8", "1/16", "250ms", "1beat", "2beats", "1bar"};
  static constexpr const char* kUnits[] = {"Hz", "kHz", "dB", "ms", "s", "st", "cents", "%", "deg"};
  Rng rng;
  std::string s = "tonvel 0.1\nimport std.music\nimport std.effects\n\n";
  int n = 0;
  while (s.size() < target_bytes) {
    const std::string id = std::to_string(n++);
    s += "/* Section " + id + ": a verse\n   with /* nested */ notes. */\n";
    s += "instrument lead_" + id + " {\n  model: \"subtractive\"\n";
    for (int p = 0; p < 4; ++p) {
      s += "  param_" + std::to_string(p) + ": " + std::to_string(rng.next(20000)) + "." +
           std::to_string(rng.next(100)) + kUnits[rng.next(9)] + "  // tuned by ear\n";
    }
    s += "}\n\npattern riff_" + id + "(n, gain = -6dB) {\n";
    s += "  for i in 0..n {\n";
    for (int line = 0; line < 8; ++line) {
      s += "    play ";
      s += kNotes[rng.next(10)];
      s += " ";
      s += kDurations[rng.next(7)];
      s += line % 3 == 0 ? "; chord [C, Eb, G] 1/2\n" : "\n";
    }
    s += "    if i % 2 == 0 and n >= 3 then transpose 7st else rest 1/4\n  }\n";
    s += "  marker \"bar \\u{1F3B5} " + id + "\\n\"\n}\n\n";
  }
  return s;
}

// Argument: the source size in bytes. The 4 MiB case is the largest accepted
// source; there the token list alone is tens of megabytes of fresh memory,
// so page faults weigh in. The 64 KiB case is a large hand-written score
// whose lists fit in memory the allocator already holds.
void BM_LexRealisticSource(benchmark::State& state) {
  const std::string text = generate_source(static_cast<size_t>(state.range(0)));
  size_t tokens = 0;
  for (auto _ : state) {
    tonvel_lexer::Lexed lexed = tonvel_lexer::lex(text, 0);
    tokens = lexed.tokens.size();
    benchmark::DoNotOptimize(lexed);
    if (!lexed.diagnostics.empty()) state.SkipWithError("the generated source has diagnostics");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_LexRealisticSource)
    ->Arg(64 << 10)
    ->Arg(tonvel_lexer::kMaxSourceBytes - 4096)
    ->Unit(benchmark::kMillisecond);

// Lexing generated scores in a fresh process that keeps every token list:
// wall time, and peak resident memory per source byte (the text included),
// which is what holding a file's tokens costs. Arguments: the size of each
// file and the number of files.
void BM_LexFreshProcess(benchmark::State& state) {
  tonvel_bench::run_fresh_process_load(state, "tonvel_lex_sources", tonvel_bench::score_source, ".tonvel");
}
BENCHMARK(BM_LexFreshProcess)
    ->Args({1 << 20, 1})
    ->Args({tonvel_lexer::kMaxSourceBytes - 4096, 1})
    ->Args({tonvel_lexer::kMaxSourceBytes - 4096, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
