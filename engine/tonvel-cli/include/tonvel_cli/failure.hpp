#pragma once
// How a command ends: success, or one of the five ways it can fail. Every
// outcome becomes a message on standard error and an exit code in exactly one
// place (`ending`), so scripts can trust the codes.

#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace tonvel_cli {

// The command line is wrong (exit 2). Empty text: nothing is printed.
struct Usage {
  std::string text;
};
// A file or stream cannot be read or written (exit 3).
struct Io {
  std::string text;
};
// Errors in the source or a failed check; the command already printed its
// report (exit 1).
struct Failed {};
// An internal error the command detected itself (exit 4).
struct Internal {
  std::string text;
};
// The user interrupted the command (exit 130).
struct Interrupted {};

using Failure = std::variant<Usage, Io, Failed, Internal, Interrupted>;
using Outcome = std::expected<void, Failure>;

// What the process prints on standard error (possibly nothing) and the exit
// code it ends with.
struct Ending {
  int exit_code = 0;
  std::string message;

  bool operator==(const Ending&) const = default;
};

Ending ending(const Outcome& outcome);

// A fault that escaped a command (an exception, also one passed on from the
// compiler's worker thread) ends the process this way instead of aborting.
Ending fault_ending();

}  // namespace tonvel_cli
