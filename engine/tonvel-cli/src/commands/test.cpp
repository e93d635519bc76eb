/*
 * Runs the test command over .tonvel files, checking first that every given path exists and only
 * then collecting files, with "." used when no path is given. Each file is compiled, and the codes
 * of its error diagnostics are gathered. The program is attached only when there are no errors,
 * and the result is checked against the file's own source by file_failures. Results go out per
 * file as text lines, or are held as JSON entries for one final document. The summary is written
 * before a nonzero failing count turns into Failed, so the report is complete before the exit
 * status is set.
 */
#include "tonvel_cli/commands/test.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "expectations.hpp"
#include "json_text.hpp"
#include "text.hpp"
#include "tonvel_cli/collect_files.hpp"
#include "tonvel_cli/compile_file.hpp"
#include "tonvel_cli/flags.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/read_source.hpp"

namespace tonvel_cli {

Outcome cmd_test(const Args& args) {
  namespace fs = std::filesystem;
  std::vector<std::string> inputs = args.positional;
  if (inputs.empty()) inputs.emplace_back(".");
  std::vector<fs::path> files;
  for (const std::string& input : inputs) {
    std::error_code ec;
    // The non-throwing status overload turns a lookup error into a status that exists() rejects,
    // so a path that cannot be inspected also stops the run before any file is collected.
    if (!fs::exists(fs::status(input, ec))) {
      return std::unexpected(Io{fmt::format("{}: no such file or directory", input)});
    }
  }
  for (const std::string& input : inputs) collect_tonvel_files(input, files, 0);
  if (files.empty()) return std::unexpected(Usage{"tonvel test: no .tonvel file found"});

  const bool json = args.has("json");
  nlohmann::json results = nlohmann::json::array();
  std::size_t failing = 0;
  for (const fs::path& file : files) {
    // The acquire load pairs with the release store in on_sigint, so Ctrl-C is noticed between
    // files.
    if (INTERRUPTED.load(std::memory_order_acquire)) return std::unexpected(Interrupted{});
    const std::string path = file.string();
    auto unit = compile_file(path, std::nullopt);
    // A file that cannot be located or read ends the whole run instead of counting as one failing
    // file.
    if (!unit) return std::unexpected(std::move(unit.error()));
    auto source = read_source(path);
    if (!source) return std::unexpected(std::move(source.error()));

    Compiled compiled;
    for (const auto& d : unit->compiled.diagnostics()) {
      if (d.severity == tonvel_ir::diag::Severity::Error) compiled.error_codes.push_back(d.code);
    }
    // A program is attached only to an error-free compile, so file_failures sees either error
    // codes or a program.
    if (compiled.error_codes.empty()) compiled.program = unit->compiled.program();
    const std::vector<std::string> failures = file_failures(*source, compiled);
    if (!failures.empty()) ++failing;
    if (json) {
      // In JSON mode nothing is printed per file; each entry waits for the closing document.
      results.push_back({{"file", lossy_utf8(path)}, {"ok", failures.empty()}, {"failures", failures}});
      continue;
    }
    // "ok  " is padded to the width of "FAIL", so the paths line up in a column.
    std::string text = fmt::format("{} {}\n", failures.empty() ? "ok  " : "FAIL", path);
    for (const std::string& failure : failures) text += fmt::format("       {}\n", failure);
    if (Outcome written = write_stdout_shown(text); !written) return written;
  }
  const Outcome written =
      json ? write_stdout(json_text({{"ok", failing == 0},
                                     {"files", files.size()},
                                     {"failures", failing},
                                     {"results", results}}))
           : write_stdout(fmt::format("{} file(s), {} failure(s)\n", files.size(), failing));
  if (!written) return written;
  if (failing != 0) return std::unexpected(Failed{});
  return {};
}

}  // namespace tonvel_cli
