#include "tonvel_cli/commands/fmt.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "tonvel_cli/output.hpp"
#include "tonvel_cli/read_source.hpp"
#include "tonvel_cli/report.hpp"
#include "tonvel_driver/write_atomic.hpp"
#include "tonvel_parser/format.hpp"

namespace tonvel_cli {

Outcome cmd_fmt(const Args& args) {
  if (args.positional.empty()) return std::unexpected(Usage{"tonvel fmt: no input file"});
  const bool to_stdout = args.has("stdout");
  const bool check_only = args.has("check");
  bool failed = false;
  // Files are handled one by one: a read or write failure stops the command,
  // and the files before it stay rewritten.
  for (const std::string& path : args.positional) {
    auto text = read_source(path);
    if (!text) return std::unexpected(std::move(text.error()));
    auto formatted = tonvel_parser::format::format(*text);
    if (!formatted) {
      const tonvel_driver::SourceList sources{{path, *text}};
      std::string errors;
      for (const tonvel_ir::diag::Diagnostic& d : formatted.error()) errors += render_diagnostic(d, sources);
      write_stderr(errors);
      failed = true;
      continue;
    }
    // Layout can grow a text (a space after each comma of a long list); a
    // result over the source limit could not be read back, so it is neither
    // written nor shown, and the file stays as it was.
    if (formatted->size() > kMaxSourceBytes) {
      write_stderr(fmt::format(
          "tonvel: {}: the formatted text would be {} bytes, larger than 4 MiB; the file was left as it was\n", path,
          formatted->size()));
      failed = true;
      continue;
    }
    if (to_stdout) {
      if (Outcome out = write_stdout(*formatted); !out) return out;
      continue;
    }
    if (*formatted == *text) continue;
    if (check_only) {
      if (Outcome out = write_stdout_shown(fmt::format("{}: would be reformatted\n", path)); !out) return out;
      failed = true;
      continue;
    }
    // Rewriting in place changes the file, not how it is reached: a symbolic
    // link is followed to the file it names (and stays a link), and the new
    // text keeps the file's permissions.
    std::error_code ec;
    std::filesystem::path target = std::filesystem::canonical(path, ec);
    if (ec) target = path;
    std::optional<unsigned> mode;
    if (struct stat st {}; ::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    if (auto written = tonvel_driver::write_atomic(target, *formatted, true, mode); !written) {
      return std::unexpected(Io{std::move(written.error())});
    }
    if (Outcome out = write_stdout_shown(fmt::format("{}: formatted\n", path)); !out) return out;
  }
  if (failed) return std::unexpected(Failed{});
  return {};
}

}  // namespace tonvel_cli
