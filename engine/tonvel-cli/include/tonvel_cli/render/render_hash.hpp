#pragma once
// A short render of a program reduced to one number, for checking that two
// renders of the same program give the same audio.

#include <cstdint>
#include <expected>
#include <string>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_cli {

// The mix at 48 kHz from 0 s to the program's duration clamped to
// 0.05..0.25 s, without assets, hashed with FNV-1a over the 32-bit patterns
// of the samples (channel 0 first). The error is the graph's or the
// renderer's text.
[[nodiscard]] std::expected<std::uint64_t, std::string> render_hash(const tonvel_ir::music::Program& program);

}  // namespace tonvel_cli
