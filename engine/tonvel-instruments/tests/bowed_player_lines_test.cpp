// The interleaved lines of a bowed voice's players read exactly as one
// tonvel_dsp::core::DelayLine per player would, one player at a time, all
// players at once and several voices side by side, over ordinary, wrapping,
// saturating and non-finite delays; and the offsets a gather reads them by.

#include "engines/bowed/player_lines.hpp"

#include "engines/bowed/line_gather.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "tonvel_dsp/core/delay_line.hpp"

namespace tonvel_instruments::engines::bowed {
namespace {

using tonvel_dsp::core::DelayLine;
using tonvel_dsp::core::Lanes;

constexpr size_t kLength = 37;  // a line of 64 positions

// Delays a string's reads can take, and the degenerate ones a broken note
// gives: past the line (they wrap), whole floats from 2^23 on, at and past
// the range of the whole delay (it saturates), below one, infinite and NaN.
const std::vector<float> kDelays = {
    1.0f,          1.5f,          2.25f,        17.999998f,    36.5f,
    40.75f,        63.0f,         130.125f,     8388609.0f,    2147483520.0f,
    2147483648.0f, 3.0e9f,        4294967296.0f, 1.0e12f,      0.99999994f,
    0.5f,          -0.0f,         -3.5f,        std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN()};

// The same samples, different for each player, written to a line per player
// and to the interleaved lines of N players; more than the lines hold, so
// that the write position has wrapped.
template <size_t N>
struct Written {
  std::vector<DelayLine> alone;
  PlayerLines together{kLength, N};
  uint32_t written = 0;

  // `extra` varies the count written, and so the write position, and the
  // samples.
  explicit Written(size_t extra = 5) : alone(N, DelayLine(kLength)) {
    for (size_t t = 0; t < 3 * alone[0].size() + extra; ++t) {
      Lanes x{};
      for (size_t h = 0; h < N; ++h) {
        x[h] = static_cast<float>(t) * 0.37f - static_cast<float>(h * h + extra) * 1.3f + 0.1f;
        alone[h].write(x[h]);
      }
      together.template write<N>(written, x);
      written += 1;
    }
  }
};

uint32_t bits(float x) { return std::bit_cast<uint32_t>(x); }

template <size_t N>
void expect_read_as_alone() {
  const Written<N> w;
  ASSERT_EQ(w.together.mask + 1, w.alone[0].size());
  ASSERT_EQ(w.together.samples.size(), w.alone[0].size() * w.together.stride);
  for (const float d : kDelays) {
    for (size_t h = 0; h < N; ++h) {
      EXPECT_EQ(bits(w.together.read_linear(w.written, h, d)), bits(w.alone[h].read_linear(d)))
          << N << " players, player " << h << ", delay " << d;
    }
  }
}

TEST(BowedPlayerLines, ReadAsOneDelayLinePerPlayer) {
  expect_read_as_alone<1>();
  expect_read_as_alone<2>();
  expect_read_as_alone<3>();
  expect_read_as_alone<4>();
}

// Each player at its own delay, the table rotated across the lanes so that
// ordinary and degenerate delays share a read; lanes of players past N read
// zeros.
template <size_t N>
void expect_lanes_read_as_alone() {
  const Written<N> w;
  for (size_t k = 0; k < kDelays.size(); ++k) {
    Lanes d;
    for (size_t h = 0; h < kMaxPlayers; ++h) d[h] = kDelays[(k + 5 * h) % kDelays.size()];
    const Lanes r = w.together.template read_lanes<N>(w.written, d);
    for (size_t h = 0; h < kMaxPlayers; ++h) {
      const float expected = h < N ? w.alone[h].read_linear(d[h]) : 0.0f;
      EXPECT_EQ(bits(r[h]), bits(expected)) << N << " players, lane " << h << ", delay " << d[h];
    }
  }
}

TEST(BowedPlayerLines, LanesReadAsOneDelayLinePerPlayer) {
  expect_lanes_read_as_alone<1>();
  expect_lanes_read_as_alone<2>();
  expect_lanes_read_as_alone<3>();
  expect_lanes_read_as_alone<4>();
}

// G voices side by side in lanes of type V, N players each, every voice at
// its own write position: lane g * N + h reads player h of voice g, and the
// lanes past the voices read zeros.
template <size_t N, size_t G, class V = Lanes>
void expect_voices_read_as_alone() {
  constexpr size_t kWidth = tonvel_dsp::core::kLanesOf<V>;
  std::vector<Written<N>> voices;
  for (size_t g = 0; g < G; ++g) voices.emplace_back(5 + 11 * g);
  const PlayerLines* lines[G];
  IndexOf<V> written{}, mask{};
  for (size_t l = 0; l < N * G; ++l) {
    lines[l / N] = &voices[l / N].together;
    written[l] = voices[l / N].written;
    mask[l] = voices[l / N].together.mask;
  }
  // The ten delays a sounding string takes first, read without the slow
  // path's help, then every delay mixed.
  for (const size_t n : {size_t{10}, kDelays.size()}) for (size_t k = 0; k < n; ++k) {
    V d;
    for (size_t l = 0; l < kWidth; ++l) d[l] = kDelays[(k + 3 * l) % n];
    V r;
    read_voice_lines<N, G>(r, lines, written, mask, d);
    for (size_t l = 0; l < kWidth; ++l) {
      const float expected = l < N * G ? voices[l / N].alone[l % N].read_linear(d[l]) : 0.0f;
      EXPECT_EQ(bits(r[l]), bits(expected))
          << G << " voices of " << N << " in " << kWidth << " lanes, lane " << l << ", delay "
          << d[l];
    }
  }
}

TEST(BowedPlayerLines, VoicesSideBySideReadAsOneDelayLinePerPlayer) {
  expect_voices_read_as_alone<1, 4>();
  expect_voices_read_as_alone<1, 3>();
  expect_voices_read_as_alone<2, 2>();
  using tonvel_dsp::core::Lanes16;
  using tonvel_dsp::core::Lanes8;
  expect_voices_read_as_alone<3, 2, Lanes8>();
  expect_voices_read_as_alone<4, 2, Lanes8>();
  expect_voices_read_as_alone<1, 7, Lanes8>();
  expect_voices_read_as_alone<3, 5, Lanes16>();
  expect_voices_read_as_alone<2, 6, Lanes16>();
  expect_voices_read_as_alone<1, 16, Lanes16>();
}

TEST(BowedPlayerLines, ClearSilencesEveryPlayer) {
  Written<4> w;
  w.together.clear();
  const Lanes r = w.together.read_lanes<4>(w.written, Lanes{1.5f, 2.0f, 7.25f, 30.0f});
  for (size_t h = 0; h < kMaxPlayers; ++h) EXPECT_EQ(bits(r[h]), 0u) << h;
}

// The offsets a gather reads the lines of several voices by: each lane the
// distance of its voice's line from the base, in floats (negative ones
// wrapped), empty lanes 0; lines beyond a signed 32-bit index of the base
// are refused, so that those voices are read lane by lane.
TEST(BowedPlayerLines, GatherOffsetsReachEveryLineOrRefuse) {
  using tonvel_dsp::core::Lanes16;
  const PlayerLines first(kLength, 3), second(kLength, 3);
  const PlayerLines* lines[5] = {&first, &second, &second, &first, &second};
  const float* base = second.samples.data();
  const auto floats_from_base = [&](const PlayerLines& l) {
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(l.samples.data()) -
                                  reinterpret_cast<uintptr_t>(base)) /
                                 sizeof(float));
  };
  IndexOf<Lanes16> offset;
  ASSERT_TRUE((gather_offsets<3, 5>(offset, base, lines)));
  for (size_t l = 0; l < 16; ++l) {
    const uint32_t expected = l < 15 ? floats_from_base(*lines[l / 3]) : 0u;
    EXPECT_EQ(offset[l], expected) << l;
    if (l < 15) {
      const int64_t bytes = int64_t{static_cast<int32_t>(offset[l])} * 4;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(bytes),
                reinterpret_cast<uintptr_t>(lines[l / 3]->samples.data()));
    }
  }
  // A base 2^31 floats below the lines, and one just within reach.
  constexpr uintptr_t kReach = uintptr_t{1} << 31;
  const uintptr_t low = std::min(reinterpret_cast<uintptr_t>(first.samples.data()),
                                 reinterpret_cast<uintptr_t>(second.samples.data()));
  if (low <= 2 * kReach * sizeof(float)) GTEST_SKIP() << "lines too low in memory";
  const auto* far = reinterpret_cast<const float*>(low - kReach * sizeof(float));
  EXPECT_FALSE((gather_offsets<3, 5>(offset, far, lines)));
  const PlayerLines* one[1] = {&first};
  const auto* near = reinterpret_cast<const float*>(
      reinterpret_cast<uintptr_t>(first.samples.data()) -
      (kReach - 1 - first.samples.size()) * sizeof(float));
  EXPECT_TRUE((gather_offsets<1, 1>(offset, near, one)));
  const auto* beyond = reinterpret_cast<const float*>(reinterpret_cast<uintptr_t>(near) -
                                                      sizeof(float));
  EXPECT_FALSE((gather_offsets<1, 1>(offset, beyond, one)));
}

}  // namespace
}  // namespace tonvel_instruments::engines::bowed
