/*
 * Ends the process with std::abort when memory runs out.
 */
#include "tonvel_ffi/util/guard.hpp"

namespace tonvel_ffi::util {

void out_of_memory() noexcept { std::abort(); }

}  // namespace tonvel_ffi::util
