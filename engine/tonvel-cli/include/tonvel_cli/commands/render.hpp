#pragma once
// render <file> -o <path>: the composition rendered offline into an audio
// file (or one per mixer strip with --stems), its levels printed.

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_render(const Args& args);

}  // namespace tonvel_cli
