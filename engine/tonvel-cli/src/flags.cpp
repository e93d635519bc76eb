/*
 * Process-wide flags: the SIGINT handler's interrupt flag and the no-studio switch.
 */
#include "tonvel_cli/flags.hpp"

namespace tonvel_cli {

std::atomic<bool> INTERRUPTED{false};
std::atomic<bool> NO_STUDIO{false};

extern "C" void on_sigint(int) { INTERRUPTED.store(true, std::memory_order_release); }

}  // namespace tonvel_cli
