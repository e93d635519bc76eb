#pragma once
// Running the reference tools the interchange tests check their output with
// (xmllint, musicxml2ly): a private temporary folder, a program found on
// PATH and started with an argument vector (never through a shell), its
// output collected.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_interop::testing {

// A folder made by mkdtemp, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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

// Writes `bytes` to `path`, replacing it.
void write_file(const std::filesystem::path& path, std::string_view bytes);

std::string read_file(const std::filesystem::path& path);

}  // namespace tonvel_interop::testing
