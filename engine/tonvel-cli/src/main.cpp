/*
 * Entry point and dispatch. main installs the signal handlers and turns argv into words. run then
 * rejects any word that is not valid UTF-8, parses the words after the first as arguments, and
 * sets the no-studio flag. It then treats the first word as help, as version, or as a command
 * looked up in the table. Every result, including any exception thrown, becomes an Ending whose
 * message goes to standard error and whose code is the exit status.
 */
#include "tonvel_cli/main.hpp"

#include <fmt/format.h>

#include <csignal>
#include <vector>

#include "text.hpp"
#include "tonvel_cli/args.hpp"
#include "tonvel_cli/commands/benchmark.hpp"
#include "tonvel_cli/commands/build.hpp"
#include "tonvel_cli/commands/check.hpp"
#include "tonvel_cli/commands/docs.hpp"
#include "tonvel_cli/commands/fmt.hpp"
#include "tonvel_cli/commands/inspect.hpp"
#include "tonvel_cli/commands/interchange.hpp"
#include "tonvel_cli/commands/play.hpp"
#include "tonvel_cli/commands/pkg.hpp"
#include "tonvel_cli/commands/render.hpp"
#include "tonvel_cli/commands/test.hpp"
#include "tonvel_cli/flags.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/texts.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_cli {
namespace {

struct Command {
  std::string_view word;
  Outcome (*run)(const Args&);
};

// run searches this table linearly. Each word appears once, so the order never changes which
// handler runs.
constexpr Command kCommands[] = {
    {"check", cmd_check},
    {"build", cmd_build},
    {"fmt", cmd_fmt},
    {"inspect", cmd_inspect},
    {"render", cmd_render},
    {"play", cmd_play},
    {"export", cmd_export},
    {"import", cmd_import},
    {"test", cmd_test},
    {"benchmark", cmd_benchmark},
    {"docs", cmd_docs},
    {"pkg", cmd_pkg},
};

bool is_help_word(std::string_view word) { return word == "help" || word == "--help" || word == "-h"; }
bool is_version_word(std::string_view word) { return word == "version" || word == "--version" || word == "-V"; }

}  // namespace

Outcome run(std::span<const std::string> words) {
  for (const std::string& word : words) {
    // Encoding is checked before parsing, so later messages can quote arguments; lossy_utf8 makes
    // the bad word printable here.
    if (!tonvel_base::valid_utf8(word)) {
      return std::unexpected(Usage{fmt::format("argument '{}' is not valid UTF-8", lossy_utf8(word))});
    }
  }
  // Precondition: words is non-empty. main calls run only when at least one argument follows the
  // program name.
  const std::string& word = words.front();
  auto args = read_args(words.subspan(1));
  if (!args) return std::unexpected(Usage{std::move(args.error())});
  // The flag is set before any command runs, so compile_file sees it when it decides whether to
  // apply studio edits.
  if (args->has("no-studio")) NO_STUDIO.store(true, std::memory_order_relaxed);
  // A --help flag wins over the command word, so `tonvel render --help` prints usage instead of
  // rendering.
  if (args->has("help") || is_help_word(word)) return write_stdout(kUsageText);
  if (is_version_word(word)) return write_stdout(version_line());
  for (const Command& command : kCommands) {
    if (command.word != word) continue;
    return command.run(*args);
  }
  return std::unexpected(Usage{fmt::format("unknown command '{}'", word)});
}

int main(int argc, char** argv) {
  std::signal(SIGINT, on_sigint);
  // A reader that goes away (`tonvel ... | head`) shows up as EPIPE on the
  // write instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);

  if (argc < 2) {
    // The exit code already says the command was misused.
    (void)write_stdout(kUsageText);
    // A Usage with empty text ends with exit code 2 and no second message.
    return ending(std::unexpected(Usage{})).exit_code;
  }
  Ending end;
  // The try also covers building the word vector, so any exception becomes the internal-error
  // ending with code 4.
  try {
    const std::vector<std::string> words(argv + 1, argv + argc);
    end = ending(run(words));
  } catch (...) {
    end = fault_ending();
  }
  write_stderr(end.message);
  return end.exit_code;
}

}  // namespace tonvel_cli
