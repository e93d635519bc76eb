#include "engines/bowed/string_render.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <utility>

#include "engines/bowed/line_gather.hpp"
#include "engines/common/sin_turns.hpp"
#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_instruments::engines::bowed {

namespace {

using tonvel_dsp::core::abs_of;
using tonvel_dsp::core::flush_of;
using tonvel_dsp::core::kLanesOf;
using tonvel_dsp::core::Lanes;
using tonvel_dsp::core::Lanes16;
using tonvel_dsp::core::Lanes8;
using tonvel_dsp::core::SimdLevel;
using tonvel_dsp::core::simd_level_supported;
using tonvel_dsp::core::splat;

// The pitch factor of common::Vibrato::step at a phase and ramp, lane by
// lane, in any vector type W.
template <class W>
[[gnu::always_inline]] inline void vibrato_of(W& out, const W& phase, const W& amount,
                                              const W& ramp, float depth) {
  W sine;
  common::sin_turns_of(sine, phase);
  const W e = sine * amount * ramp * ramp * depth * 0.057762265f;
  out = 1.0f + e + e * e / 2.0f + e * e * e / 6.0f;
}

// The delays of a frame's reads, lane by lane: from the bow to the bridge
// (a) and to the nut (b), the loop stretched by the vibrato and the bend,
// less the loss filter's delay, at least 4 samples long.
template <class W>
[[gnu::always_inline]] inline void delays_of(W& a, W& b, const W& mv, const W& period,
                                             const W& bend, const W& loss_delay,
                                             float position) {
  W one, four;
  splat(one, 1.0f);
  splat(four, 4.0f);
  const W stretched = period / (bend * mv) - loss_delay;
  const W loop = stretched < four ? four : stretched;
  const W at_bow = position * loop;
  a = at_bow < one ? one : at_bow;
  const W rest = loop - a;
  b = rest < one ? one : rest;
}

// The strings of G voices of N players each in a vector of lane type V,
// player h of voice g in lane g * N + h, and the per-sample state they
// carry, held in registers for the length of a chunk. Lanes of players or
// voices not there compute on zeros and are never written back.
template <class V>
struct StringLanes {
  static constexpr size_t kWidth = kLanesOf<V>;
  V loss{}, period{}, loss_delay{}, gain_left{}, gain_right{};
  // common::Vibrato's fields.
  V phase{}, increment{}, amount{}, ramp{}, ramp_increment{};
  // Of the lane's voice: its bend, bow speed and friction slope.
  V bend{}, bow{}, slope{};

  // The advance of common::Vibrato::step in each lane, by the same
  // operations (vibrato_of then gives the pitch factor).
  void vibrato_advance() {
    V one;
    splat(one, 1.0f);
    phase += increment;
    phase = phase >= one ? phase - 1.0f : phase;
    // std::min(ramp + increment, 1), where the ramp is still below 1.
    const V next = ramp + ramp_increment;
    const V capped = one < next ? one : next;
    ramp = ramp < one ? capped : ramp;
  }

  // The first `count` of G voices.
  template <size_t N, size_t G>
  void load(Voice* const* voices, size_t count) {
    constexpr size_t kFields = 13;
    alignas(sizeof(V)) float at[kFields][kWidth] = {};
    // A lane with no string keeps a loop of 4 samples: zero period over a
    // bend of 1 (a bend of 0 would make its delays NaN, and every read
    // would take the slow path).
    std::fill_n(at[10], kWidth, 1.0f);
    for (size_t g = 0; g < count; ++g) {
      const Voice& v = *voices[g];
      for (size_t h = 0; h < N; ++h) {
        const Player& p = v.players[h];
        const float fields[kFields] = {p.loss,          p.period,          p.loss_delay,
                                       p.gain_left,     p.gain_right,      p.vibrato.phase,
                                       p.vibrato.increment, p.vibrato.amount, p.vibrato.ramp,
                                       p.vibrato.ramp_increment, v.bend, v.bow, v.slope};
        for (size_t f = 0; f < kFields; ++f) at[f][g * N + h] = fields[f];
      }
    }
    // Field by field, so that no pointer to the lanes escapes and they can
    // stay in registers.
    std::memcpy(&loss, at[0], sizeof(V));
    std::memcpy(&period, at[1], sizeof(V));
    std::memcpy(&loss_delay, at[2], sizeof(V));
    std::memcpy(&gain_left, at[3], sizeof(V));
    std::memcpy(&gain_right, at[4], sizeof(V));
    std::memcpy(&phase, at[5], sizeof(V));
    std::memcpy(&increment, at[6], sizeof(V));
    std::memcpy(&amount, at[7], sizeof(V));
    std::memcpy(&ramp, at[8], sizeof(V));
    std::memcpy(&ramp_increment, at[9], sizeof(V));
    std::memcpy(&bend, at[10], sizeof(V));
    std::memcpy(&bow, at[11], sizeof(V));
    std::memcpy(&slope, at[12], sizeof(V));
  }

  // Writes back what a chunk changes: the loss filter and the vibrato.
  template <size_t N>
  void store(Voice* const* voices, size_t count) const {
    alignas(sizeof(V)) float l[kWidth], p[kWidth], r[kWidth];
    std::memcpy(l, &loss, sizeof(V));
    std::memcpy(p, &phase, sizeof(V));
    std::memcpy(r, &ramp, sizeof(V));
    for (size_t g = 0; g < count; ++g) {
      for (size_t h = 0; h < N; ++h) {
        Player& player = voices[g]->players[h];
        player.loss = l[g * N + h];
        player.vibrato.phase = p[g * N + h];
        player.vibrato.ramp = r[g * N + h];
      }
    }
  }
};

// Lane l of out is lane pick[l] of x: one permute with GCC; lane by lane
// with clang, whose shuffle takes its lanes as constant arguments.
template <class V>
[[gnu::always_inline]] inline void pick_lanes(V& out, const V& x, const IndexOf<V>& pick) {
#if defined(__clang__)
  for (size_t l = 0; l < kLanesOf<V>; ++l) out[l] = x[pick[l]];
#else
  out = __builtin_shuffle(x, pick);
#endif
}

// A chunk's vibrato and read delays are computed ahead of its frames, in a
// loop of their own (the frame loop is then short enough for its state to
// stay in registers), and the frames load them. When a quarter or more of
// the lanes would idle, only each frame's live lanes are computed, packed
// into fewer, fuller vectors (of eight lanes at least).
template <size_t N, size_t G, class V>
inline constexpr bool kPackedDelays = N * G * 4 <= kLanesOf<V> * 3;

// The lanes of each frame that chunk_delays computes: the live ones when
// packed, else the whole vector.
template <size_t N, size_t G, class V>
inline constexpr size_t kDelayLanes = kPackedDelays<N, G, V> ? N * G : kLanesOf<V>;

// The vector type the delays are computed in.
template <class V>
using PackedOf = std::conditional_t<(kLanesOf<V> < 8), Lanes8, V>;

// Floats of the delays of a chunk: the frames' lanes, the last vector's
// rest, and room for a frame's load of a whole vector from the last
// frame's lanes.
template <size_t N, size_t G, class V>
inline constexpr size_t kDelayFloats =
    kChunk * kDelayLanes<N, G, V> + kLanesOf<PackedOf<V>> + kLanesOf<V>;

// The delays of the `len` frames of a chunk for the first kDelayLanes lanes
// of a string vector, frame i's at i * kDelayLanes of delay_a and delay_b,
// each value by the operations the frame itself would do (the vibrato's
// phase and ramp advance frame by frame in `lanes`, as they would). Every
// float past the frames' holds a valid delay (1), so that a frame's load
// of a whole vector reads no garbage into its idle lanes.
template <size_t N, size_t G, class V>
[[gnu::always_inline]] inline void chunk_delays(StringLanes<V>& lanes, size_t len, float depth,
                                                 float position, float* delay_a,
                                                 float* delay_b) {
  using W = PackedOf<V>;
  constexpr size_t kLive = kDelayLanes<N, G, V>;
  constexpr size_t kW = kLanesOf<W>;
  // The lanes' constants repeat every kRepeat floats, a whole number of
  // vectors.
  constexpr size_t kRepeat = std::lcm(kLive, kW);
  alignas(64) float phase[kChunk * kLive + kW], ramp[kChunk * kLive + kW];
  for (size_t i = 0; i < len; ++i) {
    lanes.vibrato_advance();
    std::memcpy(phase + i * kLive, &lanes.phase, kLive * sizeof(float));
    std::memcpy(ramp + i * kLive, &lanes.ramp, kLive * sizeof(float));
  }
  const size_t total = len * kLive;
  std::fill_n(phase + total, kW, 0.0f);
  std::fill_n(ramp + total, kW, 0.0f);
  alignas(64) float period[kRepeat], bend[kRepeat], loss_delay[kRepeat], amount[kRepeat];
  for (size_t k = 0; k < kRepeat; ++k) {
    const size_t l = k % kLive;
    period[k] = lanes.period[l];
    bend[k] = lanes.bend[l];
    loss_delay[k] = lanes.loss_delay[l];
    amount[k] = lanes.amount[l];
  }
  size_t k = 0;
  for (size_t r = 0; k < total; k += kW, r = r + kW == kRepeat ? 0 : r + kW) {
    W ph, rp, p, be, ld, am;
    std::memcpy(&ph, phase + k, sizeof ph);
    std::memcpy(&rp, ramp + k, sizeof rp);
    std::memcpy(&p, period + r, sizeof p);
    std::memcpy(&be, bend + r, sizeof be);
    std::memcpy(&ld, loss_delay + r, sizeof ld);
    std::memcpy(&am, amount + r, sizeof am);
    W mv, a, b;
    vibrato_of(mv, ph, am, rp, depth);
    delays_of(a, b, mv, p, be, ld, position);
    std::memcpy(delay_a + k, &a, sizeof a);
    std::memcpy(delay_b + k, &b, sizeof b);
  }
  std::fill_n(delay_a + k, kLanesOf<V>, 1.0f);
  std::fill_n(delay_b + k, kLanesOf<V>, 1.0f);
}

// The frames of a chunk of render_strings, the taps of the lines loaded by
// NutTaps and BridgeTaps (lane by lane, or gathered), the delays computed
// ahead by chunk_delays.
template <size_t N, class V, size_t G, class NutTaps, class BridgeTaps>
[[gnu::always_inline]] inline void string_frames(
    StringLanes<V>& lanes, Voice* const* voices, size_t count, const PlayerLines* const (&nut)[G],
    const PlayerLines* const (&bridge)[G], const NutTaps& nut_taps,
    const BridgeTaps& bridge_taps, IndexOf<V>& written, const IndexOf<V>& nut_mask,
    const IndexOf<V>& bridge_mask, const float (&drive)[kChunk][kLanesOf<V>],
    float (&out_left)[kChunk][kLanesOf<V>], float (&out_right)[kChunk][kLanesOf<V>], size_t len,
    const StringBlock& block) {
  constexpr size_t kWidth = kLanesOf<V>;
  using I = IndexOf<V>;
  const float alpha = block.alpha;
  const float gain = block.gain;
  alignas(64) float delay_a[kDelayFloats<N, G, V>];
  alignas(64) float delay_b[kDelayFloats<N, G, V>];
  chunk_delays<N, G>(lanes, len, block.depth, block.position, delay_a, delay_b);
  // pick[h] brings player h of each voice to the lane of its player 0:
  // lane l takes lane l + h (the lanes past the last take lane 0, unread).
  // Player 0 is in place already.
  I pick[N];
  for (size_t h = 0; h < N; ++h) {
    for (size_t l = 0; l < kWidth; ++l) {
      pick[h][l] = static_cast<uint32_t>(l + h < kWidth ? l + h : 0);
    }
  }
  // voice_lanes[g] brings lanes g * N … g * N + kStride<N> − 1 (voice g's
  // players) to lanes 0 … kStride<N> − 1 (the lanes past the vector's
  // last are never stored: the static_assert in render_strings).
  I voice_lanes[G];
  for (size_t g = 0; g < G; ++g) {
    for (size_t l = 0; l < kWidth; ++l) {
      voice_lanes[g][l] = static_cast<uint32_t>(std::min(g * N + l, kWidth - 1));
    }
  }
  // Where each voice's lines are written, taken once for the chunk.
  float* nut_at[G] = {};
  float* bridge_at[G] = {};
  uint32_t nut_wrap[G] = {}, bridge_wrap[G] = {};
  // The count written before the chunk, in a scalar: frame i writes at
  // first_written[g] + i without taking a lane out of `written`.
  uint32_t first_written[G] = {};
  for (size_t g = 0; g < G && g < count; ++g) {
    first_written[g] = written[g * N];
    nut_at[g] = voices[g]->nut.samples.data();
    bridge_at[g] = voices[g]->bridge.samples.data();
    nut_wrap[g] = voices[g]->nut.mask;
    bridge_wrap[g] = voices[g]->bridge.mask;
  }
  V one;
  splat(one, 1.0f);
  for (size_t i = 0; i < len; ++i) {
    V e;
    std::memcpy(&e, drive[i], sizeof e);
    V a, b;
    std::memcpy(&a, delay_a + i * kDelayLanes<N, G, V>, sizeof a);
    std::memcpy(&b, delay_b + i * kDelayLanes<N, G, V>, sizeof b);
    V from_bridge, from_nut;
    read_voice_lines<N, G>(from_bridge, bridge, written, bridge_mask, a, bridge_taps);
    // The nut inverts: the wave arriving from it is -from_nut.
    read_voice_lines<N, G>(from_nut, nut, written, nut_mask, b, nut_taps);
    flush_of(lanes.loss, lanes.loss + alpha * (from_bridge - lanes.loss));
    const V reflected = -0.95f * lanes.loss;
    V delta = lanes.bow * e - (reflected - from_nut);
    // Stick-slip friction as a function of the velocity difference.
    V q;
    abs_of(q, lanes.slope * (delta + 0.001f));
    q = q + 0.75f;
    const V q2 = q * q;
    const V damping = 1.0f / (q2 * q2);
    delta = delta * (one < damping ? one : damping);
    const V to_nut = reflected + delta;
    const V to_bridge = delta - from_nut;
    const V each_left = lanes.gain_left * from_bridge;
    const V each_right = lanes.gain_right * from_bridge;
    // A voice's players start at lane g * N. Where that is a whole number
    // of positions (one, two or four players) they are copied out of an
    // array of the vector; with three, at an offset of 12 bytes, that copy
    // is a slow unaligned one, and a shuffle brings them to lane 0 instead.
    // With three players the fourth float of a position is unused: the
    // lane copied into it is the next voice's or an empty one.
    constexpr bool kShuffle = N % kStride<N> != 0;
    alignas(sizeof(V)) float nut_in[kWidth], bridge_in[kWidth];
    if constexpr (!kShuffle) {
      std::memcpy(nut_in, &to_nut, sizeof to_nut);
      std::memcpy(bridge_in, &to_bridge, sizeof to_bridge);
    }
    for (size_t g = 0; g < G; ++g) {
      if (g >= count) break;
      const float* nut_from = nut_in + g * N;
      const float* bridge_from = bridge_in + g * N;
      V nut_part = to_nut, bridge_part = to_bridge;
      if constexpr (kShuffle) {
        if (g > 0) {
          pick_lanes(nut_part, to_nut, voice_lanes[g]);
          pick_lanes(bridge_part, to_bridge, voice_lanes[g]);
        }
        nut_from = reinterpret_cast<const float*>(&nut_part);
        bridge_from = reinterpret_cast<const float*>(&bridge_part);
      }
      const uint32_t w = first_written[g] + static_cast<uint32_t>(i);
      std::memcpy(nut_at[g] + (w & nut_wrap[g]) * kStride<N>, nut_from,
                  kStride<N> * sizeof(float));
      std::memcpy(bridge_at[g] + (w & bridge_wrap[g]) * kStride<N>, bridge_from,
                  kStride<N> * sizeof(float));
    }
    // 0 + player 0 + player 1 + …, for every voice at once, in the lane
    // of the voice's player 0.
    V sum_left{}, sum_right{};
    sum_left = sum_left + 0.0f + each_left;
    sum_right = sum_right + 0.0f + each_right;
    for (size_t h = 1; h < N; ++h) {
      V left, right;
      pick_lanes(left, each_left, pick[h]);
      pick_lanes(right, each_right, pick[h]);
      sum_left += left;
      sum_right += right;
    }
    const V voice_left = gain * sum_left;
    const V voice_right = gain * sum_right;
    std::memcpy(out_left[i], &voice_left, sizeof voice_left);
    std::memcpy(out_right[i], &voice_right, sizeof voice_right);
    written += 1;
  }
}

// Frames start … start + len − 1 of the first `count` of G voices of N
// strings each (by default as many as fit a vector of lane type V), rendered
// side by side, into lefts[g] and rights[g]: each voice's players summed in
// player order from 0, times the gain. A G below the vector's fill leaves
// lanes idle that no line is read for. Inlined into one function per
// instruction set, width and G (see next_strings_group).
template <size_t N, class V, bool kGather = false, size_t G = kLanesOf<V> / N>
[[gnu::always_inline]] inline void render_strings(Voice* const* voices, size_t count,
                                                  float* const* lefts, float* const* rights,
                                                  size_t start, size_t len,
                                                  const StringBlock& block) {
  constexpr size_t kWidth = kLanesOf<V>;
  static_assert(G >= 1 && G * N <= kWidth);
  using I = IndexOf<V>;
  // The line writes below copy kStride<N> lanes from lane g * N: the last
  // voice's copy must stay inside the vector.
  static_assert((G - 1) * N + kStride<N> <= kWidth);
  StringLanes<V> lanes;
  lanes.template load<N, G>(voices, count);
  // Lanes of voices not there read the first voice's lines and write none.
  const PlayerLines* nut[G];
  const PlayerLines* bridge[G];
  I written{}, nut_mask{}, bridge_mask{};
  // The bow's drive of each frame in each lane (lanes past the voices: 0).
  alignas(sizeof(V)) float drive[kChunk][kWidth];
  for (size_t i = 0; i < len; ++i) std::fill(drive[i] + N * G, drive[i] + kWidth, 0.0f);
  for (size_t g = 0; g < G; ++g) {
    const Voice& v = *voices[g < count ? g : 0];
    nut[g] = &v.nut;
    bridge[g] = &v.bridge;
    for (size_t h = 0; h < N; ++h) {
      written[g * N + h] = v.written;
      nut_mask[g * N + h] = v.nut.mask;
      bridge_mask[g * N + h] = v.bridge.mask;
      for (size_t i = 0; i < len; ++i) drive[i][g * N + h] = v.drive[i];
    }
  }
  // Each voice's output of each frame, voice g in lane g * N.
  alignas(sizeof(V)) float out_left[kChunk][kWidth];
  alignas(sizeof(V)) float out_right[kChunk][kWidth];
  if constexpr (kGather) {
    const float* base = nut[0]->samples.data();
    GatherTaps<V> nut_taps{base, {}}, bridge_taps{base, {}};
    if (gather_offsets<N, G>(nut_taps.offset, base, nut) &&
        gather_offsets<N, G>(bridge_taps.offset, base, bridge)) [[likely]] {
      string_frames<N, V, G>(lanes, voices, count, nut, bridge, nut_taps, bridge_taps, written,
                             nut_mask, bridge_mask, drive, out_left, out_right, len, block);
    } else {
      string_frames<N, V, G>(lanes, voices, count, nut, bridge, LaneTaps<N, G>{nut},
                             LaneTaps<N, G>{bridge}, written, nut_mask, bridge_mask, drive,
                             out_left, out_right, len, block);
    }
  } else {
    string_frames<N, V, G>(lanes, voices, count, nut, bridge, LaneTaps<N, G>{nut},
                           LaneTaps<N, G>{bridge}, written, nut_mask, bridge_mask, drive, out_left,
                           out_right, len, block);
  }
  for (size_t g = 0; g < count; ++g) {
    for (size_t i = 0; i < len; ++i) {
      lefts[g][start + i] = out_left[i][g * N];
      rights[g][start + i] = out_right[i][g * N];
    }
    voices[g]->written = written[g * N];
  }
  lanes.template store<N>(voices, count);
}

// Four lanes hold up to 4 / N voices; G of them are read and written (the
// lines are loaded lane by lane, so idle lanes would cost loads).
template <size_t N, size_t G>
void render_strings_baseline(Voice* const* voices, size_t count, float* const* lefts,
                             float* const* rights, size_t start, size_t len,
                             const StringBlock& block) {
  render_strings<N, Lanes, false, G>(voices, count, lefts, rights, start, len, block);
}

// The same operations with AVX2's three-operand encodings and SSE4.1's lane
// inserts and extracts: about a third fewer instructions, the same bits.
template <size_t N, size_t G>
[[gnu::target("avx2")]] void render_strings_avx2(Voice* const* voices, size_t count,
                                                 float* const* lefts, float* const* rights,
                                                 size_t start, size_t len,
                                                 const StringBlock& block) {
  render_strings<N, Lanes, false, G>(voices, count, lefts, rights, start, len, block);
}

// Eight lanes: the players of two to eight voices in one AVX register.
template <size_t N>
[[gnu::target("avx2")]] void render_strings_avx2_8(Voice* const* voices, size_t count,
                                                   float* const* lefts, float* const* rights,
                                                   size_t start, size_t len,
                                                   const StringBlock& block) {
  render_strings<N, Lanes8, true>(voices, count, lefts, rights, start, len, block);
}

// Sixteen lanes: the players of up to sixteen voices in one AVX-512
// register, G of them. A vector mostly full gathers its taps; one with a
// quarter or more of its lanes idle loads the live lanes' taps one by one,
// which costs less than gathering all sixteen.
template <size_t N, size_t G>
[[gnu::target("avx512f")]] void render_strings_avx512(Voice* const* voices, size_t count,
                                                      float* const* lefts, float* const* rights,
                                                      size_t start, size_t len,
                                                      const StringBlock& block) {
  render_strings<N, Lanes16, !kPackedDelays<N, G, Lanes16>, G>(voices, count, lefts, rights, start, len, block);
}

// The renderers of voices of N strings for each width; in four lanes, one
// for each count of voices (kBaseline[g - 1] renders g voices), and in
// sixteen one for each count that needs them (kAvx512[g - kPer8 - 1]).
template <size_t N>
struct StringsRenderers {
  static constexpr size_t kPer4 = 4 / N, kPer8 = 8 / N, kPer16 = 16 / N;
  template <size_t... G>
  static constexpr std::array<StringsFunction, kPer4> baseline(std::index_sequence<G...>) {
    return {render_strings_baseline<N, G + 1>...};
  }
  template <size_t... G>
  static constexpr std::array<StringsFunction, kPer4> avx2(std::index_sequence<G...>) {
    return {render_strings_avx2<N, G + 1>...};
  }
  template <size_t... G>
  static constexpr std::array<StringsFunction, kPer16 - kPer8> avx512(std::index_sequence<G...>) {
    return {render_strings_avx512<N, kPer8 + G + 1>...};
  }
  static constexpr auto kBaseline = baseline(std::make_index_sequence<kPer4>{});
  static constexpr auto kAvx2 = avx2(std::make_index_sequence<kPer4>{});
  static constexpr StringsFunction kAvx2Wide = render_strings_avx2_8<N>;
  static constexpr auto kAvx512 = avx512(std::make_index_sequence<kPer16 - kPer8>{});
};

// The next group out of `remaining` voices of N strings: the narrowest
// vector that holds them all, else the widest that the level allows and the
// processor has (empty lanes cost as much as full ones, but for the taps and
// delays the renderers made for each count skip).
template <size_t N>
StringsGroup next_strings_group(size_t remaining, SimdLevel level) {
  using R = StringsRenderers<N>;
  const bool avx2 = level >= SimdLevel::Avx2 && simd_level_supported(SimdLevel::Avx2);
  const bool avx512 = level >= SimdLevel::Avx512 && simd_level_supported(SimdLevel::Avx512);
  if (avx512 && remaining > R::kPer8) {
    const size_t voices = std::min(remaining, R::kPer16);
    return {voices, R::kAvx512[voices - R::kPer8 - 1]};
  }
  if (avx2 && remaining > R::kPer4) return {std::min(remaining, R::kPer8), R::kAvx2Wide};
  const size_t voices = std::min(remaining, R::kPer4);
  return {voices, (avx2 ? R::kAvx2 : R::kBaseline)[voices - 1]};
}

}  // namespace

StringsGroup next_strings_group(size_t players, size_t remaining, SimdLevel level) {
  switch (players) {
    case 1:
      return next_strings_group<1>(remaining, level);
    case 2:
      return next_strings_group<2>(remaining, level);
    case 3:
      return next_strings_group<3>(remaining, level);
    default:
      return next_strings_group<4>(remaining, level);
  }
}

}  // namespace tonvel_instruments::engines::bowed
