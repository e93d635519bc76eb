#pragma once
// Runs a program that a benchmark starts (a reference tool such as cat or
// sha256sum, or a load program built beside the benchmark) from an
// argument vector, never through a shell, and waits for it. Its standard
// output goes to /dev/null or to a file the caller names. The result
// carries its exit code and the processor time it used. (Not its peak
// memory: see common/peak_memory.hpp for why a child reports that itself.)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace tonvel_bench {

struct ProgramRun {
  // -1 when the program could not be started or did not exit normally.
  int exit_code = -1;
  // User plus system time: unlike wall time, it does not count the time
  // the child waited for a processor on a busy machine.
  double cpu_seconds = 0;
};

// Standard error stays the benchmark's unless `stderr_path` names a file
// (a tool that reports there, as sox's statistics do).
inline ProgramRun run_program(const std::vector<std::string>& args,
                              const std::string& stdout_path = "/dev/null", const std::string& stderr_path = "") {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (!stderr_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun out;
  if (spawned != 0) return out;
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return out;
  }
  out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  out.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return out;
}

// A program built into the same folder as the running benchmark.
inline std::filesystem::path sibling_program(const std::string& name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

}  // namespace tonvel_bench
