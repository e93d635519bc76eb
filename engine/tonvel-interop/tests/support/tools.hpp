#pragma once
// Running the reference tools the interchange tests check their output with
// (xmllint, musicxml2ly): a program found on PATH and started with an
// argument vector (never through a shell), its output collected. Temporary
// folders and whole-file helpers are the shared ones.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_interop::testing {

using tonvel_testing::read_file;
using tonvel_testing::TempDir;
using tonvel_testing::write_file;

// The executable of that name on PATH, or nothing.
std::optional<std::filesystem::path> find_tool(std::string_view name);

struct ToolRun {
  // The exit status; -1 when the program could not be started or did not
  // exit normally.
  int exit_code = -1;
  // Standard output and standard error together.
  std::string output;
};

// Runs `program` with `args` in `cwd` and waits for it. Standard input is
// /dev/null.
ToolRun run_tool(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& cwd);

}  // namespace tonvel_interop::testing
