#pragma once
// A whole process measured as a user would with `/usr/bin/time`: wall time,
// processor time (user plus system) and peak resident memory. The program
// runs under /usr/bin/time, which is its parent: the peak is the program's
// own (a child forked from the benchmark would carry the benchmark's
// high-water mark, see common/peak_memory.hpp). Without /usr/bin/time the
// peak is reported as 0.

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_program.hpp"

namespace tonvel_bench {

struct TimedRun {
  int exit_code = -1;
  double wall_seconds = 0;
  double cpu_seconds = 0;
  double peak_mib = 0;
};

inline TimedRun run_timed(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                          const std::string& stderr_path = "") {
  const std::filesystem::path report = scratch / "time.txt";
  std::vector<std::string> command = args;
  const bool have_time = std::filesystem::exists("/usr/bin/time");
  if (have_time) command.insert(command.begin(), {"/usr/bin/time", "-f", "%U %S %M", "-o", report.string()});
  const auto started = std::chrono::steady_clock::now();
  const ProgramRun run = run_program(command, "/dev/null", stderr_path);
  TimedRun out;
  out.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  out.exit_code = run.exit_code;
  out.cpu_seconds = run.cpu_seconds;
  if (!have_time) return out;
  // The figures are the report's last line: a program that exits with a
  // failure gets a line saying so before them.
  std::ifstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double user = 0, system = 0, kib = 0;
    if (fields >> user >> system >> kib) {
      out.cpu_seconds = user + system;
      out.peak_mib = kib / 1024.0;
    }
  }
  return out;
}

}  // namespace tonvel_bench
