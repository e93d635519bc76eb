#pragma once
// play <file>: the composition rendered into a private temporary WAV file
// and played through the system's audio file player until it ends or the
// user interrupts.

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_play(const Args& args);

}  // namespace tonvel_cli
