#pragma once
// benchmark [file]: how fast the real-time engine renders, driven block by
// block on the calling thread with the offline clock (no audio device).

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_benchmark(const Args& args);

}  // namespace tonvel_cli
