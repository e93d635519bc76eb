#pragma once
// The entry of the program `tonvel`: reads the command line, runs exactly one
// command and turns its outcome into a message and an exit code.

#include <span>
#include <string>

#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

// The process entry: installs the signal dispositions first, then runs the
// command under a catch of internal faults. Returns the exit code.
int main(int argc, char** argv);

// The command line without the program name (at least one word), read and
// dispatched; what escapes a command as an exception reaches the caller.
[[nodiscard]] Outcome run(std::span<const std::string> words);

}  // namespace tonvel_cli
