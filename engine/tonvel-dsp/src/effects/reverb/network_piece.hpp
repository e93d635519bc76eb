#pragma once
// The reverb's feedback delay network, a piece of frames at a time: the
// modulated lines' read delays split for the piece, then its reads, sums,
// loop filters, writes and output filters.

#include <array>
#include <cstddef>
#include <cstdint>

#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/effects/reverb/reverb.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"

namespace tonvel_dsp::effects::reverb {

// Frames go through the input stage and the network this many at a time.
constexpr size_t kStretch = 64;

// The modulated read delays d = max(length + depth · sine, 1) of `count`
// frames of one line, split into whole samples and fraction as
// read_linear_strided splits them; nearest and farthest take in every d.
// Every d is at least 1 and, while length + |depth| is below 2^31, below
// 2^31 too: there truncating through the integers is both std::floor and
// the saturating cast, and four frames go at a time.
void split_mod_delays(const float* sine, float length, float depth, std::size_t count,
                      uint32_t* whole, float* fraction, float& nearest, float& farthest);

// A piece of frames of the network and the state it carries from piece to
// piece: the lines, the damping and low-cut filters.
struct NetworkPiece {
  float* network = nullptr;
  uint32_t mask = 0;
  uint32_t write = 0;
  // Where the unmodulated lines (2 to 7) read the piece's first frame; each
  // later frame reads the row after (the piece never reaches a wrap).
  std::array<const float*, Reverb::kLines> rows{};
  // Per frame of the piece: the modulated lines' delays, split, and the
  // diffused input of each channel.
  std::array<const uint32_t*, 2> mod_whole{};
  std::array<const float*, 2> mod_fraction{};
  std::array<const float*, 2> diffused{};
  size_t frames = 0;
  std::array<float, Reverb::kLines> gains{};
  float damping = 1.0f;
  std::array<float, Reverb::kLines> damping_state{};
  std::array<filter::OnePole, 2> low_cut{};
  float width = 1.0f;
  float* left = nullptr;
  float* right = nullptr;
};

// Runs the piece and leaves its state (write index, filters) in it, as the
// frame-by-frame order gives it at every level.
void run_piece(NetworkPiece& piece, core::SimdLevel level);

}  // namespace tonvel_dsp::effects::reverb
