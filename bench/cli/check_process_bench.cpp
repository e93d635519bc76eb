// `tonvel check` from a cold start to exit, as a user runs it: on a project
// of about a thousand lines (an entry file importing four modules, found as
// the project's src/main.tonvel), on a composition of 999,936 notes, and on
// generated sources of 234 KB and 4 MB (the largest source the tool
// reads), whose size is in their definitions, not their notes. Wall time
// of the whole child process; the benchmark's own CPU time is not it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/generated_sources.hpp"
#include "common/score_source.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_testing/temp_dir.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs `tonvel check <target>` with its output discarded; the exit code, or
// -1 when it could not be started or ended by a signal.
int run_check(const fs::path& target) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = TONVEL_PROGRAM;
  std::string command = "check";
  std::string path = target.string();
  char* argv[] = {program.data(), command.data(), path.data(), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void run(benchmark::State& state, const fs::path& target) {
  for (auto _ : state) {
    if (int code = run_check(target); code != 0) {
      state.SkipWithError(("tonvel check exited with " + std::to_string(code)).c_str());
      break;
    }
  }
}

void BM_CheckThousandLineProject(benchmark::State& state) {
  tonvel_testing::TempDir folder("tonvel-bench");
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  const fs::path root = "bench.tonvelproject";
  folder.write((root / "project.json").string(), "{}");
  folder.write((root / "src/main.tonvel").string(), project.entry);
  for (const auto& [name, text] : project.loader.modules) folder.write((root / "src" / (name + ".tonvel")).string(), text);
  run(state, folder.path() / root);
  state.counters["lines"] = project.lines;
}
BENCHMARK(BM_CheckThousandLineProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckMillionNotes(benchmark::State& state) {
  tonvel_testing::TempDir folder("tonvel-bench");
  folder.write("million.tonvel", tonvel_bench::million_note_composition());
  run(state, folder.path() / "million.tonvel");
}
BENCHMARK(BM_CheckMillionNotes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A source of `target_bytes` that checks clean: one short composition, then
// pattern definitions with fresh names (the generated score of the parser
// benchmarks names things it never defines, and reporting its thousands of
// errors would be what is measured).
std::string clean_score(std::size_t target_bytes) {
  return tonvel_bench::repeated_sections(
      target_bytes,
      "composition \"t\" {\n    tempo 120bpm\n    instrument lead: SynthLead {\n        play C4 duration 1/4\n"
      "    }\n}\n",
      [](std::string& out, const std::string& i) {
        out += "pattern arp" + i + "(notes: List<Pitch>, step: Duration = 1/8, vel: Velocity = 0.8) {\n";
        out += "    for p in notes {\n        play p duration step velocity vel * 0.5 + 0.1 * (" + i + " % 3)\n";
        out += "    }\n    chord [D3, A3, D4] duration 1/2 velocity 0.7\n    rest 1/4\n}\n\n";
      });
}

// Argument: the source's size in bytes.
void BM_CheckScore(benchmark::State& state) {
  tonvel_testing::TempDir folder("tonvel-bench");
  const std::string text = clean_score(static_cast<std::size_t>(state.range(0)));
  folder.write("score.tonvel", text);
  run(state, folder.path() / "score.tonvel");
  state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(BM_CheckScore)
    ->Arg(234 * 1024)
    ->Arg(tonvel_lexer::kMaxSourceBytes - 4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
