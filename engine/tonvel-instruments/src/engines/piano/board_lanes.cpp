// The soundboard in lanes. Every resonator hears the same input, so a frame
// of the board is one biquad step per vector of modes. The modes sit in 16
// slots, the even ones in slots 0-6 and the odd ones in 8-14 (slots 7 and
// 15 stay silent), so that after the outputs of kLaneCount frames are
// transposed, each parity's sum over slots in slot order is its sum over
// modes in mode order, for kLaneCount frames at once.

#include "engines/piano/board_lanes.hpp"

#include <xmmintrin.h>

#include <algorithm>

#include "engines/piano.hpp"
#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_instruments::engines::piano {

namespace {

using tonvel_dsp::core::all_lanes;
using tonvel_dsp::core::flush_lanes;
using tonvel_dsp::core::kLaneCount;
using tonvel_dsp::core::Lanes;
using tonvel_dsp::core::load_lanes;
using tonvel_dsp::core::store_lanes;

constexpr size_t kSlots = 16;
constexpr size_t kOddSlots = 8;  // first slot of the odd modes
constexpr size_t kGroups = kSlots / kLaneCount;

constexpr size_t slot_of(size_t mode) { return mode % 2 == 0 ? mode / 2 : kOddSlots + mode / 2; }

// One coefficient or state of every slot, as vectors of kLaneCount slots.
struct SlotLanes {
  Lanes v[kGroups];

  template <class Get>
  static SlotLanes gather(std::span<const tonvel_dsp::filter::Biquad> board, Get get) {
    float slots[kSlots] = {};
    for (size_t k = 0; k < kBoardModes; ++k) slots[slot_of(k)] = get(board[k]);
    SlotLanes s;
    for (size_t g = 0; g < kGroups; ++g) s.v[g] = load_lanes(slots + g * kLaneCount);
    return s;
  }

  float at(size_t slot) const { return v[slot / kLaneCount][slot % kLaneCount]; }
};

// Lane j of x[i] goes to lane i of x[j].
inline void transpose(Lanes (&x)[kLaneCount]) {
  __m128 a = x[0], b = x[1], c = x[2], d = x[3];
  _MM_TRANSPOSE4_PS(a, b, c, d);
  x[0] = a;
  x[1] = b;
  x[2] = c;
  x[3] = d;
}

}  // namespace

bool board_lanes_fit(std::span<const tonvel_dsp::filter::Biquad> board) {
  return board.size() == kBoardModes &&
         std::all_of(board.begin(), board.end(), [](const auto& b) { return b.ramp == 0; });
}

size_t ring_board_lanes(std::span<tonvel_dsp::filter::Biquad> board, float r, float* left,
                        float* right, size_t frames) {
  using B = tonvel_dsp::filter::Biquad;
  const std::span<const B> cb = board;
  const SlotLanes b0 = SlotLanes::gather(cb, [](const B& b) { return b.current.b0; });
  const SlotLanes b1 = SlotLanes::gather(cb, [](const B& b) { return b.current.b1; });
  const SlotLanes b2 = SlotLanes::gather(cb, [](const B& b) { return b.current.b2; });
  const SlotLanes a1 = SlotLanes::gather(cb, [](const B& b) { return b.current.a1; });
  const SlotLanes a2 = SlotLanes::gather(cb, [](const B& b) { return b.current.a2; });
  SlotLanes z1 = SlotLanes::gather(cb, [](const B& b) { return b.z1; });
  SlotLanes z2 = SlotLanes::gather(cb, [](const B& b) { return b.z2; });
  size_t i = 0;
  for (; i + kLaneCount <= frames; i += kLaneCount) {
    const Lanes l = load_lanes(left + i);
    const Lanes rt = load_lanes(right + i);
    const Lanes x = (l + rt) * 0.5f;
    // y[g][t]: the outputs of group g's slots at frame t.
    Lanes y[kGroups][kLaneCount];
    for (size_t t = 0; t < kLaneCount; ++t) {
      const Lanes xt = all_lanes(x[t]);
      for (size_t g = 0; g < kGroups; ++g) {
        const Lanes out = z1.v[g] + b0.v[g] * xt;
        z1.v[g] = flush_lanes(z2.v[g] + (b1.v[g] * xt - a1.v[g] * out));
        z2.v[g] = flush_lanes(b2.v[g] * xt - a2.v[g] * out);
        y[g][t] = out;
      }
    }
    // Now y[g][k] holds slot g·kLaneCount + k's outputs of the frames.
    for (auto& group : y) transpose(group);
    Lanes even{};
    Lanes odd{};
    for (size_t k = 0; k < kBoardModes; k += 2) {
      const size_t s = slot_of(k);
      even = even + y[s / kLaneCount][s % kLaneCount];
    }
    for (size_t k = 1; k < kBoardModes; k += 2) {
      const size_t s = slot_of(k);
      odd = odd + y[s / kLaneCount][s % kLaneCount];
    }
    store_lanes(left + i, l + r * (even + 0.4f * odd));
    store_lanes(right + i, rt + r * (odd + 0.4f * even));
  }
  for (size_t k = 0; k < kBoardModes; ++k) {
    board[k].z1 = z1.at(slot_of(k));
    board[k].z2 = z2.at(slot_of(k));
  }
  return i;
}

}  // namespace tonvel_instruments::engines::piano
