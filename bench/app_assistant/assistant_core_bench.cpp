// The assistant's own text work, without a provider: clipping a long tool
// result at 60000 characters (target: a 200,000-character result under
// 5 ms), the project listing read_project gives for 50 sources of 4 MiB in
// all, the proposal card's line diff of two 2000-line texts (under 50 ms),
// and taking the program out of a 1 MB answer (part of a composition's local
// cost).

#include <benchmark/benchmark.h>

#include <string>

#include "tonvel_ui/core/assistant/assistant_tools.hpp"
#include "tonvel_ui/core/assistant/composer.hpp"
#include "tonvel_ui/core/assistant/line_diff.hpp"
#include "tonvel_ui/core/assistant/tool_results.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace {

using namespace tonvel_ui::core;

// A project listing as read_project gives it: JSON-escaped source text,
// mostly ASCII with a few accented letters and symbols.
std::string listing_of_characters(std::size_t characters) {
  static const std::string kLine =
      "    instrument lead: Synth { wave: \\\"saw\\\", cutoff: 1200 } // \xC3\xA9t\xC3\xA9 \xE2\x99\xAA\\n";
  std::string out;
  while (out.size() < 2 * characters) out += kLine;
  out.resize(character_prefix_size(out, characters));
  return out;
}

void BM_Clip200kCharactersMostlyAscii(benchmark::State& state) {
  const std::string text = listing_of_characters(200000);
  for (auto _ : state) benchmark::DoNotOptimize(AssistantTools::clip(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Clip200kCharactersMostlyAscii)->Unit(benchmark::kMillisecond);

// Every character non-ASCII: the worst case, each one through the breaker.
void BM_Clip200kCharactersAccentsAndEmoji(benchmark::State& state) {
  const std::string units[] = {"\xC3\xA9", "e\xCC\x81", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xE6\x9D\xB1"};
  std::string text;
  for (int i = 0; i < 200000; ++i) text += units[i % 4];
  for (auto _ : state) benchmark::DoNotOptimize(AssistantTools::clip(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Clip200kCharactersAccentsAndEmoji)->Unit(benchmark::kMillisecond);

// 50 sources of about 84 KB each, 4 MiB in all: every file is listed in
// path order, cut at 200000 characters, and the whole clipped.
void BM_ReadProject50Sources4MiB(benchmark::State& state) {
  SourceMap sources;
  for (int i = 0; i < 50; ++i) {
    sources.emplace("src/part_" + std::to_string(i) + ".tonvel", listing_of_characters((4u << 20) / 50));
  }
  for (auto _ : state) benchmark::DoNotOptimize(read_project_result(sources, "src/part_0.tonvel"));
}
BENCHMARK(BM_ReadProject50Sources4MiB)->Unit(benchmark::kMillisecond);

std::string numbered_source(int lines, int changed_every) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const bool changed = changed_every > 0 && i % changed_every == 0;
    text += "    note " + std::to_string(i) + (changed ? " changed" : "") + " velocity 0.8\n";
  }
  return text;
}

// 2000 × 2000 lines (the largest diffed line by line): a revision that
// changes one line in ten, and two texts with no line in common.
void BM_Diff2000x2000(benchmark::State& state) {
  const std::string old_text = numbered_source(1999, 0);
  std::string disjoint;
  for (int i = 0; i < 1999; ++i) disjoint += "other " + std::to_string(i) + "\n";
  const std::string new_text = state.range(0) == 0 ? numbered_source(1999, 10) : disjoint;
  for (auto _ : state) benchmark::DoNotOptimize(DiffLine::between(old_text, new_text, kProposalDiffContext));
}
BENCHMARK(BM_Diff2000x2000)->Arg(0)->Arg(1)->ArgName("disjoint")->Unit(benchmark::kMillisecond);

// A 1 MB answer: prose, listings in other languages, and the program last.
void BM_ExtractProgramFrom1MB(benchmark::State& state) {
  std::string answer;
  while (answer.size() < (1u << 20)) {
    answer += "Some words about the piece, its phrases and its harmony, going on for a while.\n";
    answer += "```text\nan aside\n```\n";
  }
  answer += "```tonvel\ncomposition \"Piece\" {\n" + numbered_source(200, 0) + "}\n```\n";
  for (auto _ : state) benchmark::DoNotOptimize(Composer::extract_program(answer));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ExtractProgramFrom1MB)->Unit(benchmark::kMillisecond);

}  // namespace
