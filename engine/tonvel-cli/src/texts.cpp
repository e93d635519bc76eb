/*
 * Holds the fixed help text that the tool prints and builds its one-line version string, whose
 * language and IR numbers come from a default-constructed music Program.
 */
#include "tonvel_cli/texts.hpp"

#include <fmt/format.h>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_cli {

// A raw string literal, so quotes, brackets and pipes need no escaping; a test checks its exact
// byte length and its first and last lines, so any change to the wording changes that expected
// size.
const std::string_view kUsageText =
    R"(tonvel — the ZUPH Tonvel command-line tool

USAGE
  tonvel check <file> [--json]
  tonvel build <file> [--emit ast|ir|graph|timeline|score] [--output <path>] [--force]
  tonvel render <file> --output <path> [--format wav|aiff|flac] [--bits 16|24|32] [--float]
                       [--rate <Hz>] [--from <s>] [--to <s>] [--no-tail] [--no-dither]
                       [--normalize peak|lufs] [--target <dB|LUFS>] [--stems] [--force] [--json]
  tonvel play <file>
  tonvel fmt <file>... [--check] [--stdout]
  tonvel inspect <file> [--json]
  tonvel export <file> --output <path.mid|path.musicxml> [--force]
  tonvel import <file.mid> [--instrument <Name>] [--output <path>] [--force]
  tonvel test [<dir-or-file>...] [--json]
  tonvel benchmark [<file>] [--seconds <n>] [--json]
  tonvel docs [engines|effects|nodes|<name>] [--json]
  tonvel pkg pack <dir> [--output <file.tonvelpkg>] [--force]
  tonvel pkg verify <file.tonvelpkg>
  tonvel pkg install <file.tonvelpkg>... [--project <dir>] [--force]
  tonvel pkg resolve [<name>@<requirement>...] --from <dir-of-packages> [--project <dir>]
  tonvel pkg list|check [--project <dir>]
  tonvel pkg remove <name> [--project <dir>]
  tonvel version

Diagnostics go to standard error (or to standard output as JSON with --json); results go to
standard output. Files are written atomically and never replaced without --force.
A file inside a .tonvelproject resolves imports and assets from that project, and the project's
studio edits (studio.json) are applied as in the app; --no-studio compiles the code alone.

EXIT CODES
  0 success   1 errors in the source or a failed check   2 usage   3 input/output   4 internal   130 interrupted
)";

std::string version_line() {
  // A default Program is built only to read its version fields, so the printed versions follow
  // that type's defaults; the tool's own number is fixed in the format string, which ends with a
  // newline.
  const tonvel_ir::music::Program program;
  return fmt::format("tonvel 0.1.0 (language {}, IR {})\n", program.language_version, program.ir_version);
}

}  // namespace tonvel_cli
