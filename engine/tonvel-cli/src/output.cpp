/*
 * Writes text to standard output and standard error. write_all loops until every byte has gone
 * out, retrying interrupted writes, and the wrappers turn its errno into an Outcome. File output
 * goes through write_atomic, and an "already exists" error gets a hint about --force.
 */
#include "tonvel_cli/output.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "tonvel_base/shown_text.hpp"
#include "tonvel_driver/write_atomic.hpp"

namespace tonvel_cli {
namespace {

// The whole text to the descriptor, or the errno of the first failed write.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take only part of the text, so the rest is written on the next pass.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

Outcome write_stdout(std::string_view text) {
  int error = write_all(STDOUT_FILENO, text);
  // EPIPE counts as success. Later writes fail the same way and are also accepted, so the command
  // still ends with its own exit status.
  if (error == 0 || error == EPIPE) return {};
  return std::unexpected(
      Io{fmt::format("cannot write to standard output: {}", std::generic_category().message(error))});
}

Outcome write_stdout_shown(std::string_view text) { return write_stdout(tonvel_base::shown_text(text)); }

// When standard error itself cannot be written there is nowhere left to say so.
void write_stderr(std::string_view text) { (void)write_all(STDERR_FILENO, tonvel_base::shown_text(text)); }

void write_warning(std::string_view text) { write_stderr(fmt::format("tonvel: warning: {}\n", text)); }

// With --output the text goes to the file exactly as given. On standard output a missing final
// line feed is added: "abc" prints "abc\n", and empty text prints "\n".
Outcome output_text(const Args& args, std::string_view text) {
  if (std::optional<std::string> path = args.value("output")) {
    auto written = tonvel_driver::write_atomic(*path, text, args.has("force"));
    if (!written) return std::unexpected(Io{std::move(written.error())});
    return {};
  }
  if (Outcome out = write_stdout(text); !out) return out;
  if (text.empty() || !text.ends_with('\n')) return write_stdout("\n");
  return {};
}

// Only messages containing "already exists" change; every other message is returned untouched.
std::string with_force_hint(std::string text) {
  if (text.find("already exists") == std::string::npos) return text;
  return fmt::format("{} (use --force to replace it)", text);
}

Outcome write_output_file(const std::string& path, std::string_view bytes, bool force) {
  auto written = tonvel_driver::write_atomic(path, bytes, force);
  if (!written) return std::unexpected(Io{with_force_hint(std::move(written.error()))});
  return {};
}

}  // namespace tonvel_cli
