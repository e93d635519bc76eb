#pragma once
// Runs the built `tonvel` as a user would: spawned with an argument vector
// in a working folder, its standard output and error captured, its exit code
// returned. A private temporary folder per test holds the files it works on.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_cli::testing {

struct Ran {
  std::string out;
  std::string err;
  // The exit status, or 128 + the signal number when a signal ended it.
  int code = -1;
};

struct RunOptions {
  // Read at most this much of standard output, then close the pipe (as
  // `| head -c N` does).
  std::optional<std::size_t> stdout_limit;
  // Standard output opened on this file instead of a pipe (e.g. /dev/full).
  std::optional<std::string> stdout_file;
  // SIGINT sent this many milliseconds after the start (as Ctrl-C would).
  std::optional<int> interrupt_after_ms;
  // The PATH the program sees instead of the test's own.
  std::optional<std::string> path;
};

// Standard input is /dev/null.
Ran run_tonvel(const std::vector<std::string>& args, const std::filesystem::path& folder,
               const RunOptions& options = {});

// The same command line through tonvel_cli::main inside the test process,
// with standard output and error captured: for the many cases of the frame
// that touch no file, where starting a process each time would only cost
// time. Leaves SIGPIPE ignored and the SIGINT handler installed.
Ran call_main(const std::vector<std::string>& args);

// A fixture in a private temporary folder the program runs in.
class TempFolder : public ::testing::Test {
 protected:
  // Writes a file under the folder, making its parent folders.
  void write(std::string_view relative, std::string_view text) const { folder_.write(relative, text); }
  std::string read(std::string_view relative) const { return folder_.read(relative); }
  Ran run(const std::vector<std::string>& args, const RunOptions& options = {}) const {
    return run_tonvel(args, dir_, options);
  }

  tonvel_testing::TempDir folder_{"tonvel-cli"};
  const std::filesystem::path& dir_ = folder_.path();
};

}  // namespace tonvel_cli::testing
