// The library browser lists `sections(search)` anew at every key press in
// its search field, on the main thread, rebuilding every item and haystack
// (an example's haystack is its whole source). Budget: well under 16 ms a
// key. The peer is `grep -rilF <word> Examples/`, which reads the example
// sources once to name the files holding the word: ours searches those and
// every other item, from memory. grep is optional; without it only ours runs.

#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "common/run_program.hpp"
#include "peers/side_by_side.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/core/library/library_catalogue.hpp"

namespace {

using tonvel_ui::core::LibraryCatalogue;

// "reverb" typed letter by letter, a word found only in example sources,
// one found nowhere, and one found in many items.
constexpr std::array<const char*, 9> kKeys = {"r", "re", "rev", "reve", "rever", "reverb",
                                              "arpeggio", "glissando", "piano"};

const LibraryCatalogue& bundled_catalogue() {
  static const LibraryCatalogue catalogue =
      LibraryCatalogue::read(std::filesystem::path(TONVEL_RESOURCES), tonvel_bridge::TonvelLibrary::registry(), {});
  return catalogue;
}

bool grep_available() {
  static const bool available = tonvel_bench::run_program({"grep", "--version"}).exit_code == 0;
  return available;
}

void BM_LibrarySectionsPerKey(benchmark::State& state) {
  const std::string key = kKeys[static_cast<std::size_t>(state.range(0))];
  const LibraryCatalogue& catalogue = bundled_catalogue();
  const std::string examples = std::string(TONVEL_RESOURCES) + "/Examples";
  const bool with_grep = grep_available();
  tonvel_bench::SideBySide sides(with_grep ? std::vector<std::string>{"tonvel", "grep"}
                                           : std::vector<std::string>{"tonvel"});
  std::size_t shown = 0;
  for (auto _ : state) {
    sides.time(0, [&] {
      const auto sections = catalogue.sections(key);
      shown = 0;
      for (const auto& section : sections) shown += section.items.size();
      benchmark::DoNotOptimize(sections.data());
    });
    if (with_grep) sides.time(1, [&] { tonvel_bench::run_program({"grep", "-rilF", key, examples}); });
  }
  sides.add_counters(state, 1e3, "ms");
  state.counters["shown"] = static_cast<double>(shown);
  state.counters["examples"] = static_cast<double>(catalogue.examples.size());
  state.SetLabel(key);
}
BENCHMARK(BM_LibrarySectionsPerKey)->DenseRange(0, kKeys.size() - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
