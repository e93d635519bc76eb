/*
 * Finds executables on PATH and runs them as child processes with posix_spawn, never through a
 * shell. find_tool tries the PATH entries in order. run_tool builds a null-terminated argument
 * vector and points the child's streams at /dev/null and a log file in the working directory. It
 * then waits for the child and reads the log back as the output.
 */
#include "support/tools.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace tonvel_interop::testing {

namespace fs = std::filesystem;

std::optional<fs::path> find_tool(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest = path;
  while (true) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    // Empty PATH entries, such as the one from "a::b", are skipped rather than read as the current
    // directory.
    if (!dir.empty()) {
      const fs::path candidate = fs::path(dir) / name;
      // The regular-file check rejects directories, which can also pass the X_OK test.
      if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

ToolRun run_tool(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd) {
  ToolRun run;
  const fs::path log = cwd / ".tool-output";
  std::vector<std::string> storage;
  storage.push_back(program.string());
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Standard output truncates the log with mode 0600. The dup2 that follows sends standard error
  // to the same open file, so it must come after this open.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  // posix_spawn, unlike posix_spawnp, does not search PATH, so argv[0] must already be a path,
  // such as the one find_tool returns.
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.output = std::string("cannot start ") + program.string();
    return run;
  }
  int status = 0;
  // An interrupted wait is retried. Any other failure returns with exit_code still -1 and empty
  // output, and the log file is left in place.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return run;
  }
  // A child killed by a signal leaves exit_code at -1, but its output is still read.
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.output = read_file(log);
  std::error_code ec;
  fs::remove(log, ec);
  return run;
}

}  // namespace tonvel_interop::testing
