// The palette recomputes its list at every key press, on the main thread:
//   - the fuzzy score and stable ranking of 10,000 symbol names (budget:
//     under 5 ms a key);
//   - the search of 50 sources of 200 KB each (budget: under 16 ms, and
//     within three times `grep -rniF <query> <folder> | head -n 200`, timed
//     side by side on the same files). One query is rare (the whole project
//     is read), one is common (both stop after 200 lines).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "peers/side_by_side.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/palette.hpp"
#include "tonvel_ui/core/palette_search.hpp"

extern char** environ;

namespace {

using namespace tonvel_ui::core;

std::vector<std::string> symbol_names(int count) {
  static const char* const kWords[] = {"verse", "chorus", "bass", "lead", "drum", "pad", "riff", "bridge",
                                       "intro", "outro", "fill", "groove", "arp", "chord", "melody", "hook"};
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    names.push_back(std::string(kWords[i % 16]) + "_" + kWords[(i / 16) % 16] + "_" + std::to_string(i));
  }
  return names;
}

// One key press of a query typed letter by letter: the whole list ranked
// anew for "c", "ch", "cho", "chor" and "chorus_l".
void BM_FuzzyRankTenThousandSymbols(benchmark::State& state) {
  static const char* const kKeys[] = {"c", "ch", "cho", "chor", "chorus_l"};
  const std::string key = kKeys[state.range(0)];
  std::vector<PaletteItem> items;
  for (std::string& name : symbol_names(10'000)) items.push_back({"sym-" + name, name, "pattern", "number", [] {}});
  std::size_t shown_count = 0;
  for (auto _ : state) {
    std::vector<PaletteItem> shown = filter_palette(PaletteMode::open, key, items);
    shown_count = shown.size();
    benchmark::DoNotOptimize(shown.data());
  }
  state.SetLabel(key);
  state.counters["shown"] = static_cast<double>(shown_count);
}
BENCHMARK(BM_FuzzyRankTenThousandSymbols)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Fifty sources of about 200 KB: program lines, comments, one line in
// forty with accented text (the Unicode path). The rare query is found on
// one line a file (50 hits: the whole project is read), the absent one
// nowhere, the common one on every eighth line (stops at 200).
std::map<std::string, std::string> project_sources() {
  std::map<std::string, std::string> sources;
  for (int f = 0; f < 50; ++f) {
    // One line a file for the rare query.
    std::string text = "// part " + std::to_string(f) + ": \u00c9tude pour la main gauche, tr\u00e8s l\u00e9g\u00e8rement\n";
    for (int line = 0; text.size() < 200'000; ++line) {
      switch (line % 8) {
        case 0: text += "pattern riff_" + std::to_string(line) + "(root: Pitch) {\n"; break;
        case 1: text += "    play root + major_third duration 1/8 velocity mf\n"; break;
        case 2: text += "    // the second phrase answers the first, a third higher\n"; break;
        case 3: text += "    play [root, root + 7st] duration 1/4 velocity 0.6 staccato\n"; break;
        case 4: text += line % 40 == 4 ? "    // crescendo tr\u00e8s doux jusqu'\u00e0 la fin\n" : "    rest 1/8\n"; break;
        case 5: text += "    transpose 12st {\n        arpeggio(chord(root, \"minor\"))\n    }\n"; break;
        case 6: text += "\n"; break;
        default: text += "}\n"; break;
      }
    }
    sources["part_" + std::to_string(100 + f) + ".tonvel"] = std::move(text);
  }
  return sources;
}

// `grep -rniF query folder | head -n 200` without a shell: grep writes into
// a pipe, we read 200 lines and close it, as head does.
void grep_head(const std::string& query, const std::string& folder) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // grep complains of the closed pipe, as it does under head.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{"grep", "-rniF", query, folder};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned == 0) {
    char buffer[65536];
    int lines = 0;
    while (lines < 200) {
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
    }
  }
  ::close(fds[0]);
  if (spawned == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}

void search_side_by_side(benchmark::State& state, const std::string& query) {
  const std::map<std::string, std::string> sources = project_sources();
  tonvel_testing::TempDir dir("tonvel-bench-palette");
  for (const auto& [path, text] : sources) dir.write(path, text);
  const std::string folder = dir.path().string();
  ::signal(SIGPIPE, SIG_IGN);

  tonvel_bench::SideBySide sides({"tonvel", "grep"});
  std::size_t hits = 0;
  for (auto _ : state) {
    sides.time(0, [&] { hits = search_project(sources, query, 200).size(); });
    sides.time(1, [&] { grep_head(query, folder); });
  }
  sides.add_counters(state, 1e3, "ms");
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_SearchProjectRareQuery(benchmark::State& state) { search_side_by_side(state, "Main Gauche, TRÈS"); }
BENCHMARK(BM_SearchProjectRareQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchProjectAbsentQuery(benchmark::State& state) { search_side_by_side(state, "glissando"); }
BENCHMARK(BM_SearchProjectAbsentQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchProjectCommonQuery(benchmark::State& state) { search_side_by_side(state, "VELOCITY"); }
BENCHMARK(BM_SearchProjectCommonQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
