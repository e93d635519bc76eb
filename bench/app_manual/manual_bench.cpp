// The manual's search, index build and inline reader, each beside a tool
// that does comparable work on the same bytes where one is installed.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/run_program.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/manual/manual.hpp"
#include "tonvel_ui/core/manual/manual_search_index.hpp"
#include "tonvel_ui/core/manual/markdown.hpp"

namespace {

using tonvel_ui::core::Manual;
using tonvel_ui::core::ManualSearchIndex;

constexpr int kChapters = 40;
// 2u << 20 is 2,097,152 bytes, so each of the 40 chapters asks for 52,428 bytes. Each chapter ends
// a little past that, because the size is checked only before each paragraph.
constexpr std::size_t kManualBytes = 2u << 20;

// One chapter of prose in the manual's dialect: headings every few
// paragraphs, lists, a table and code, some accented words.
std::string chapter_text(int chapter, std::size_t bytes) {
  static const char* const words[] = {"the", "tempo", "of", "a", "phrase", "moves", "with", "\xC3\xA9tude", "swing",
                                      "meter", "notes", "chord", "voice", "Stra\xC3\x9F" "e", "dynamics", "bar"};
  std::string out;
  // The per-chapter seed makes chapters differ while every run builds the same bytes. Taking `seed
  // >> 16` uses the generator's higher bits, which vary more than its low ones.
  unsigned seed = 7u + static_cast<unsigned>(chapter);
  int paragraph = 0;
  while (out.size() < bytes) {
    // A heading comes every sixth paragraph, for example "## Section 3.12" for chapter 3,
    // paragraph 12.
    if (paragraph % 6 == 0) out += "## Section " + std::to_string(chapter) + "." + std::to_string(paragraph) + "\n\n";
    for (int w = 0; w < 80; ++w) {
      seed = seed * 1103515245u + 12345u;
      out += words[(seed >> 16) % std::size(words)];
      // A strong span follows words 16, 33, 50 and 67, so each 80-word paragraph carries four.
      out += (w % 17 == 16) ? " **strong** " : " ";
    }
    out += "\n\n";
    // Paragraph 0 gets the heading, the list and table, and the code block all together.
    if (paragraph % 5 == 0) out += "- item `code` one\n  - nested item\n- item two\n\n| A | B |\n|---|---|\n| 1 | 2 |\n\n";
    if (paragraph % 7 == 0) out += "```tonvel, fragment\nplay C4 duration 1/4\n```\n\n";
    ++paragraph;
  }
  return out;
}

struct ManualFixture {
  ManualFixture() : dir("tonvel-bench-manual") {
    std::string manifest = "{\"chapters\":[";
    for (int c = 0; c < kChapters; ++c) {
      const std::string file = "c" + std::to_string(c) + ".md";
      dir.write(file, chapter_text(c, kManualBytes / kChapters));
      files.push_back((dir / file).string());
      // Only the first entry has no leading comma, giving `{"id":"c0",...}`; the `order` field
      // follows the loop index.
      manifest += std::string(c ? "," : "") + "{\"id\":\"c" + std::to_string(c) + "\",\"title\":\"Chapter " +
                  std::to_string(c) + "\",\"file\":\"" + file +
                  "\",\"section\":\"S\",\"language\":\"en\",\"order\":" + std::to_string(c) + "}";
    }
    dir.write("manifest.json", manifest + "]}");
    // The manifest is written before this line because the load reads the folder.
    manual.emplace(*Manual::load(dir.path()));
  }

  tonvel_testing::TempDir dir;
  std::vector<std::string> files;
  // This stays empty until the constructor body has written and loaded the files.
  std::optional<Manual> manual;
};

ManualFixture& fixture() {
  // The fixture is built on the first call and shared by every benchmark, so writing and loading
  // are never timed. The temporary folder lasts until the process exits.
  static ManualFixture f;
  return f;
}

void BM_ManualSearchThreeTerms(benchmark::State& state) {
  // The index is built before the loop, so only the search is timed. `hits` keeps the last
  // iteration's count.
  const ManualSearchIndex index(*fixture().manual);
  std::size_t hits = 0;
  for (auto _ : state) {
    const auto result = index.search("Tempo etude meter", 40);
    hits = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
}

// grep counts the lines holding any of the three terms in the folded text
// of every section (one line per section), ignoring case itself.
void BM_GrepFoldedText(benchmark::State& state) {
#ifdef TONVEL_PEER_GREP
  const ManualSearchIndex index(*fixture().manual);
  std::string folded;
  // Each section becomes one line, heading and body joined by a space, so grep's `-c` line count
  // is a count of sections.
  for (const auto& s : index.sections()) folded += s.folded_heading + " " + s.folded + "\n";
  tonvel_testing::TempDir dir("tonvel-bench-grep");
  dir.write("folded.txt", folded);
  const std::string path = (dir / "folded.txt").string();
  double cpu = 0;
  for (auto _ : state) {
    // `-c` counts lines, `-i` ignores case and `-F` takes the terms as fixed strings.
    const auto run = tonvel_bench::run_program({TONVEL_PEER_GREP, "-ciF", "-e", "tempo", "-e", "etude", "-e", "meter", path});
    if (run.exit_code != 0) {
      state.SkipWithError("grep failed");
      break;
    }
    cpu += run.cpu_seconds;
  }
  // Clamping to 1 avoids a division by zero when the first iteration was skipped.
  state.counters["cpu_ms"] = 1e3 * cpu / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
#else
  state.SkipWithError("grep is not installed");
#endif
}

void BM_ManualIndexBuild(benchmark::State& state) {
  const Manual& manual = *fixture().manual;
  for (auto _ : state) {
    // Building the index inside the loop is the work being timed.
    const ManualSearchIndex index(manual);
    benchmark::DoNotOptimize(index.sections().data());
  }
  // The byte rate uses the nominal kManualBytes, which is slightly below the bytes actually
  // written.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kManualBytes));
}

void BM_CmarkXml(benchmark::State& state) {
#ifdef TONVEL_PEER_CMARK
  // A single cmark process reads all 40 chapter files per iteration.
  std::vector<std::string> args = {TONVEL_PEER_CMARK, "--to", "xml"};
  for (const auto& f : fixture().files) args.push_back(f);
  double cpu = 0;
  for (auto _ : state) {
    const auto run = tonvel_bench::run_program(args);
    if (run.exit_code != 0) {
      state.SkipWithError("cmark failed");
      break;
    }
    cpu += run.cpu_seconds;
  }
  state.counters["cpu_ms"] = 1e3 * cpu / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kManualBytes));
#else
  state.SkipWithError("cmark is not installed");
#endif
}

// A 100 KB line of "*a": every mark opens and must look for its closer.
void BM_InlineOpeningMarks(benchmark::State& state) {
  // The loop stops at 102,400 bytes, which is 51,200 pairs.
  std::string line;
  while (line.size() < 100 * 1024) line += "*a";
  for (auto _ : state) {
    const auto runs = tonvel_ui::core::markdown::parse_inline(line);
    benchmark::DoNotOptimize(runs.data());
  }
}

BENCHMARK(BM_ManualSearchThreeTerms)->Unit(benchmark::kMillisecond);
// Real time is used because the work runs in a child process, whose processor time this thread's
// clock would not see.
BENCHMARK(BM_GrepFoldedText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ManualIndexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmarkXml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InlineOpeningMarks)->Unit(benchmark::kMillisecond);

}  // namespace
