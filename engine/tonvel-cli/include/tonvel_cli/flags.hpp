#pragma once
// The two process-wide switches of the tool. Both start false and are never
// reset: one process runs one command.

#include <atomic>

namespace tonvel_cli {

// Set by the interrupt handler (release); the commands that run long poll it
// (acquire) and stop. An interrupt never ends the process by itself.
extern std::atomic<bool> INTERRUPTED;
static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt flag is set in a signal handler");

// Set from --no-studio before the command runs: compile the code without the
// project's studio edits.
extern std::atomic<bool> NO_STUDIO;

// The SIGINT handler: only stores true into INTERRUPTED.
extern "C" void on_sigint(int signal_number);

}  // namespace tonvel_cli
