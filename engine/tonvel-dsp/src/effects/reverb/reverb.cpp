// Algorithmic reverb: an eight-line feedback delay network.

#include "tonvel_dsp/effects/reverb/reverb.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "analysis/fft/passes.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::reverb {

namespace {

using tonvel_base::saturating_cast;

using tonvel_base::f32::kTwoPi;

// Line times at scale 1, in seconds; mutually prime-ish so the echoes of the
// lines do not pile up on common multiples.
constexpr std::array<float, Reverb::kLines> kBaseTimes{0.0297f, 0.0371f, 0.0411f, 0.0437f,
                                                       0.0533f, 0.0599f, 0.0677f, 0.0731f};
// All-pass section delays of the left and right diffusers, in seconds.
constexpr std::array<std::array<float, Reverb::kDiffusers>, 2> kDiffuserTimes{{
    {0.00477f, 0.00359f, 0.01273f, 0.00931f},
    {0.00493f, 0.00371f, 0.01231f, 0.00967f},
}};
// Slow modulation of lines 0 and 1 (Hz) and its swing (seconds).
constexpr std::array<float, 2> kModRates{0.37f, 0.53f};
constexpr float kModDepth = 0.00025f;
constexpr std::array<float, 2> kModStartPhases{0.0f, 0.25f};
// Network lines hold the longest line (0.0731 s at scale 1.2) plus the
// modulation swing and interpolation taps.
constexpr float kNetworkLineSeconds = 0.08772f;
constexpr size_t kNetworkLinePad = 64;
constexpr float kMaxPredelay = 0.25f;  // s
constexpr float kMinScale = 0.3f;
constexpr float kScaleRange = 0.9f;
constexpr float kMinLength = 8.0f;     // samples
constexpr float kMinDecay = 0.05f;     // s
constexpr float kDiffusionGain = 0.7f;  // all-pass gain at diffusion 1
// `decay` is the reverberation time of the octave band around 1 kHz (Hz at
// its edges), as an octave-band T30 measures it: the loop gains make up for
// the damping filter's loss across that band.
constexpr float kBandLowHz = 707.1f;
constexpr float kBandHighHz = 1414.2f;
constexpr int kBandPoints = 16;  // midpoint rule across the band
// A T30 fits the decay curve between -5 and -35 dB; for a decay of T seconds
// the midpoint of that fit lies at about T/3.
constexpr float kFitMidpoint = 1.0f / 3.0f;
constexpr float kLn10 = 2.3025851f;
// Longest reverberation time any frequency may reach once the loss at the
// reference is made up (s): twice the longest `decay`, and a loop gain that
// stays below 1 at DC, so the network is stable at every damping.
constexpr float kMaxLoopT60 = 60.0f;

float unit_clamp(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

size_t line_size(float seconds, float rate) { return saturating_cast<size_t>(seconds * rate); }

using namespace tonvel_dsp::params;
using P = Reverb::Param;

constexpr ParamRow kParams[] = {
    num(P::Decay, "decay", ParamUnit::Seconds, true, "Reverberation time (RT60) at mid frequencies.",
        0.1, 30, 1.8),
    num(P::Size, "size", ParamUnit::Ratio, true,
        "Scale of the delay network: small values give dense, coloured rooms; large values give "
        "sparse, spacious halls. Changing it while sounding is audible.",
        0, 1, 0.6),
    num(P::Damping, "damping", ParamUnit::Hertz, true, "Corner of the low-pass inside the loops.",
        500, 20000, 6000),
    num(P::Predelay, "predelay", ParamUnit::Seconds, true, "Delay before the reverberation starts.",
        0, 0.25, 0.01),
    num(P::Diffusion, "diffusion", ParamUnit::Ratio, true,
        "Smearing of the input by the all-pass chain.", 0, 1, 0.8),
    num(P::LowCut, "low_cut", ParamUnit::Hertz, true, "High-pass on the reverberated signal.", 20,
        1000, 100),
    num(P::Width, "width", ParamUnit::Ratio, true, "Stereo width of the tail (0 = mono).", 0, 1, 1),
};
static_assert(follows<P>(kParams));

// Magnitude of the one-pole low-pass y += a·(x − y) at `hz`:
// a / |1 − (1 − a)·e^(−jω)|.
float one_pole_magnitude(float a, float hz, float rate) {
  const float w = kTwoPi * std::fmin(hz / rate, 0.5f);
  const float b = 1.0f - a;
  return a / std::sqrt(1.0f - 2.0f * b * std::cos(w) + b * b);
}

// The magnitude per pass of the damping filter of coefficient `a` that the
// loop gains make up for, so that the octave band around 1 kHz decays at the
// rate the gains alone set. `passes` is how often a circulating signal meets
// a damping filter per second.
//
// Across the band the filter's loss rises with frequency, so the band holds a
// spread of decay rates and its decay curve bends: the quick part dies first
// and the slow part is left. To second order the curve in dB is
// -m·t + (ln 10 / 20)·v·t², with m and v the mean and variance of the loss
// rates (dB/s) over the band; a straight line fitted around t = T/3 has the
// slope m - (ln 10 / 30)·v·T. Making up that much, rather than the loss at
// 1 kHz alone, leaves the band's fitted slope at 60 dB in T; the tail's tilt
// across frequency is the filter's either way.
float band_loss(float a, float passes, float t60, float rate) {
  float mean = 0.0f;
  float square = 0.0f;
  for (int k = 0; k < kBandPoints; ++k) {
    const float hz = kBandLowHz + (kBandHighHz - kBandLowHz) * (static_cast<float>(k) + 0.5f) /
                                      static_cast<float>(kBandPoints);
    const float db = -20.0f * std::log10(one_pole_magnitude(a, hz, rate));  // per pass
    mean += db;
    square += db * db;
  }
  mean /= static_cast<float>(kBandPoints);
  const float variance = std::fmax(square / static_cast<float>(kBandPoints) - mean * mean, 0.0f);
  // The fitted slope lies between the band's slowest rate and its mean; the
  // bound holds where a wide spread leaves the second-order form behind.
  const float slowest = -20.0f * std::log10(one_pole_magnitude(a, kBandLowHz, rate));
  const float db =
      std::fmax(mean - kLn10 / 10.0f * kFitMidpoint * passes * variance * t60, slowest);
  return std::pow(10.0f, -db / 20.0f);
}

// Gain per pass through a line of `length` samples that makes a circulating
// signal fall by 60 dB in `t60` seconds.
float gain_for_t60(float length, float t60, float rate) {
  return std::pow(10.0f, -3.0f * length / (t60 * rate));
}

// The input stage runs a stretch of frames through one delay line at a
// time. A run no longer than the line's shortest read delay only reads
// samples from before it, so its reads and writes can go several frames at
// a time and still give each frame exactly the sample the frame-by-frame
// order gives. The frames of a run go in pieces that neither the write
// index w nor the read index r wraps within: this many, at most count.
size_t contiguous(uint32_t size, uint32_t w, uint32_t r, size_t count) {
  return std::min<size_t>({count, size - w, size - r});
}

// Loads and stores of the lane type V, and V's width, for the input stage.
template <class V>
[[gnu::always_inline]] inline void load_of(V& v, const float* p) {
  std::memcpy(&v, p, sizeof v);
}
template <class V>
[[gnu::always_inline]] inline void store_of(float* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// Reads the predelay at `read` (linear, read >= 1, as read_linear) into
// out and writes in; out is in itself where the predelay is bypassed.
template <class V>
[[gnu::always_inline]] inline void predelay_run(core::DelayLine& line, float read, bool bypass,
                                                const float* in, float* out, size_t count) {
  constexpr size_t kWidth = core::kLanesOf<V>;
  const float fi = std::floor(read);
  const uint32_t whole = saturating_cast<uint32_t>(fi);
  const float f = read - fi;
  V fl;
  core::splat(fl, f);
  const uint32_t mask = line.mask;
  float* const samples = line.buffer.data();
  for (size_t n = 0; n < count;) {
    const size_t run = std::min<size_t>(count - n, std::max<uint32_t>(whole, 1));
    for (size_t done = 0; done < run;) {
      const uint32_t w = line.write_index;
      const uint32_t ra = (w - whole) & mask;
      const uint32_t rb = (w - whole - 1) & mask;
      const size_t len = std::min(contiguous(mask + 1, w, ra, run - done), size_t{mask + 1 - rb});
      const float* const x = in + n + done;
      float* const y = out + n + done;
      size_t j = 0;
      for (; j + kWidth <= len; j += kWidth) {
        V a, b, xv;
        load_of(a, samples + ra + j);
        load_of(b, samples + rb + j);
        load_of(xv, x + j);
        store_of(samples + w + j, xv);
        store_of(y + j, bypass ? xv : a + fl * (b - a));
      }
      for (; j < len; ++j) {
        const float a = samples[ra + j];
        const float b = samples[rb + j];
        const float xv = x[j];
        samples[w + j] = xv;
        y[j] = bypass ? xv : a + f * (b - a);
      }
      line.write_index = (w + static_cast<uint32_t>(len)) & mask;
      done += len;
    }
    n += run;
  }
}

// One all-pass section of the diffuser over u in place: per frame
// v = line(delay), s = u + g·v, write flush(s), u = v − g·s.
template <class V>
[[gnu::always_inline]] inline void allpass_run(core::DelayLine& line, uint32_t delay, float g,
                                               float* u, size_t count) {
  constexpr size_t kWidth = core::kLanesOf<V>;
  V gl;
  core::splat(gl, g);
  const uint32_t mask = line.mask;
  float* const samples = line.buffer.data();
  for (size_t n = 0; n < count;) {
    const size_t run = std::min<size_t>(count - n, delay);
    for (size_t done = 0; done < run;) {
      const uint32_t w = line.write_index;
      const uint32_t r = (w - delay) & mask;
      const size_t len = contiguous(mask + 1, w, r, run - done);
      float* const x = u + n + done;
      size_t j = 0;
      for (; j + kWidth <= len; j += kWidth) {
        V v, xv, flushed;
        load_of(v, samples + r + j);
        load_of(xv, x + j);
        const V sv = xv + gl * v;
        core::flush_of(flushed, sv);
        store_of(samples + w + j, flushed);
        store_of(x + j, v - gl * sv);
      }
      for (; j < len; ++j) {
        const float v = samples[r + j];
        const float sv = x[j] + g * v;
        samples[w + j] = core::flush(sv);
        x[j] = v - g * sv;
      }
      line.write_index = (w + static_cast<uint32_t>(len)) & mask;
      done += len;
    }
    n += run;
  }
}

// The input stage of one channel over a stretch of frames: the predelay,
// then the diffuser's sections one after another, each over the whole
// stretch.
struct InputStage {
  core::DelayLine* predelay;
  float predelay_read;
  bool bypass_predelay;
  std::array<core::DelayLine, Reverb::kDiffusers>* diffusers;
  const std::array<uint32_t, Reverb::kDiffusers>* delays;
  float gain;
};

template <class V>
[[gnu::always_inline]] inline void diffuse_of(const InputStage& st, const float* in, float* out,
                                              size_t count) {
  predelay_run<V>(*st.predelay, st.predelay_read, st.bypass_predelay, in, out, count);
  for (size_t k = 0; k < Reverb::kDiffusers; ++k) {
    allpass_run<V>((*st.diffusers)[k], (*st.delays)[k], st.gain, out, count);
  }
}

void diffuse_baseline(const InputStage& st, const float* in, float* out, size_t count) {
  diffuse_of<core::Lanes>(st, in, out, count);
}

[[gnu::target("avx2")]] void diffuse_avx2(const InputStage& st, const float* in, float* out,
                                          size_t count) {
  diffuse_of<core::Lanes8>(st, in, out, count);
}

// The modulated read delays d = max(length + depth · sine, 1) of `count`
// frames of one line, split into whole samples and fraction as
// read_linear_strided splits them; nearest and farthest take in every d.
// Every d is at least 1 and, while length + |depth| is below 2^31, below
// 2^31 too: there truncating through the integers is both std::floor and
// the saturating cast, and four frames go at a time.
void split_mod_delays(const float* sine, float length, float depth, size_t count, uint32_t* whole,
                      float* fraction, float& nearest, float& farthest) {
  size_t f = 0;
  if (length + std::fabs(depth) < 2147483648.0f) {
    const core::Lanes lengths = core::all_lanes(length);
    const core::Lanes depths = core::all_lanes(depth);
    const core::Lanes one = core::all_lanes(1.0f);
    core::Lanes near = core::all_lanes(nearest);
    core::Lanes far = core::all_lanes(farthest);
    for (; f + core::kLaneCount <= count; f += core::kLaneCount) {
      core::Lanes d = lengths + depths * core::load_lanes(sine + f);
      d = d > one ? d : one;
      // Never NaN, so the order of the comparisons does not matter.
      near = d < near ? d : near;
      far = d > far ? d : far;
      const core::LaneMask k = __builtin_convertvector(d, core::LaneMask);
      std::memcpy(whole + f, &k, sizeof k);
      core::store_lanes(fraction + f, d - __builtin_convertvector(k, core::Lanes));
    }
    for (size_t q = 0; q < core::kLaneCount; ++q) {
      nearest = core::at_most(nearest, near[q]);
      farthest = core::at_least(farthest, far[q]);
    }
  }
  for (; f < count; ++f) {
    const float d = core::at_least(length + depth * sine[f], 1.0f);
    // Never NaN (at_least leaves 1 for it), so plain comparisons do.
    nearest = core::at_most(nearest, d);
    farthest = core::at_least(farthest, d);
    const float fi = std::floor(d);
    whole[f] = saturating_cast<uint32_t>(fi);
    fraction[f] = d - fi;
  }
}

// Frames go through the input stage and the network this many at a time.
constexpr size_t kStretch = 64;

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

// One piece: the reads, the sums and the taps of every frame come first,
// then the loops' filters and writes with the output filters: each value
// from the same operations in the same order as frame by frame, with the
// long chain of the sum no longer stalling the filters' recurrences. The
// eight lines' filters and writes of a frame are one eight-lane vector
// (two SSE registers, or one AVX register where the caller is built for
// AVX2). Wide (AVX2) pieces also take the sums and taps of eight frames at
// a time, their reads turned from rows of lines into rows of frames.
template <bool Wide>
[[gnu::always_inline]] inline void run_piece_of(NetworkPiece& p) {
  using core::Lanes8;
  constexpr size_t kLines = Reverb::kLines;
  float* const network = p.network;
  const uint32_t mask = p.mask;
  const size_t frames = p.frames;
  alignas(32) float v[kStretch][kLines];
  alignas(32) float quarter_sum[kStretch];
  alignas(32) float taps[2][kStretch];
  // Householder reflection I − (2/8)·J: a quarter of the sum is taken
  // from every line.
  const auto sum_and_taps = [&](size_t f) {
    const float* const vf = v[f];
    float sum = 0.0f;
    for (size_t i = 0; i < kLines; ++i) sum += vf[i];
    quarter_sum[f] = sum / 4.0f;
    taps[0][f] = 0.5f * (vf[0] - vf[2] + vf[4] - vf[6]);
    taps[1][f] = 0.5f * (vf[1] - vf[3] + vf[5] - vf[7]);
  };
  for (size_t f = 0; f < frames; ++f) {
    const uint32_t at = p.write + static_cast<uint32_t>(f);
    float* const vf = v[f];
    // The lines' reads: 0 and 1 modulated, linear between two rows as
    // read_linear_strided reads, the others at their lengths.
    for (size_t k = 0; k < 2; ++k) {
      const uint32_t whole = p.mod_whole[k][f];
      const float a = network[((at - whole) & mask) * kLines + k];
      const float b = network[((at - whole - 1) & mask) * kLines + k];
      vf[k] = a + p.mod_fraction[k][f] * (b - a);
    }
    for (size_t i = 2; i < kLines; ++i) vf[i] = p.rows[i][f * kLines];
    if constexpr (!Wide) sum_and_taps(f);
  }
  if constexpr (Wide) {
    size_t f = 0;
    for (; f + 8 <= frames; f += 8) {
      // Row i: line i's reads of the eight frames.
      Lanes8 x[8];
      for (size_t r = 0; r < 8; ++r) std::memcpy(&x[r], v[f + r], sizeof x[r]);
      analysis::fft::passes::transpose(x);
      Lanes8 sum{};
      for (size_t i = 0; i < kLines; ++i) sum += x[i];
      const Lanes8 quarter = sum / 4.0f;
      const Lanes8 left_taps = 0.5f * (x[0] - x[2] + x[4] - x[6]);
      const Lanes8 right_taps = 0.5f * (x[1] - x[3] + x[5] - x[7]);
      std::memcpy(quarter_sum + f, &quarter, sizeof quarter);
      std::memcpy(taps[0] + f, &left_taps, sizeof left_taps);
      std::memcpy(taps[1] + f, &right_taps, sizeof right_taps);
    }
    for (; f < frames; ++f) sum_and_taps(f);
  }
  Lanes8 gains, damping, state;
  std::memcpy(&gains, p.gains.data(), sizeof gains);
  core::splat(damping, p.damping);
  std::memcpy(&state, p.damping_state.data(), sizeof state);
  std::array<filter::OnePole, 2> low_cut = p.low_cut;
  const float w = p.width;
  uint32_t write = p.write;
  for (size_t f = 0; f < frames; ++f) {
    // Each line's loop gain and damping, then the input of its channel
    // (left into the even lines, right into the odd ones).
    Lanes8 row, s;
    std::memcpy(&row, v[f], sizeof row);
    core::splat(s, quarter_sum[f]);
    const Lanes8 x = gains * (row - s);
    core::flush_of(state, state + damping * (x - state));
    const float half_left = 0.5f * p.diffused[0][f];
    const float half_right = 0.5f * p.diffused[1][f];
    const Lanes8 feed = {half_left, half_right, half_left, half_right,
                         half_left, half_right, half_left, half_right};
    Lanes8 written;
    core::flush_of(written, state + feed);
    std::memcpy(network + static_cast<size_t>(write) * kLines, &written, sizeof written);
    write = (write + 1) & mask;

    const float tl = taps[0][f];
    const float tr = taps[1][f];
    const float yl = tl - low_cut[0].tick(tl);
    const float yr = tr - low_cut[1].tick(tr);
    const float mid = (yl + yr) * 0.5f;
    const float side = (yl - yr) * 0.5f * w;
    p.left[f] = mid + side;
    p.right[f] = mid - side;
  }
  p.write = write;
  std::memcpy(p.damping_state.data(), &state, sizeof state);
  p.low_cut = low_cut;
}

void run_piece_baseline(NetworkPiece& p) { run_piece_of<false>(p); }

[[gnu::target("avx2")]] void run_piece_avx2(NetworkPiece& p) { run_piece_of<true>(p); }

}  // namespace

EffectDesc Reverb::desc() {
  return effects::desc(
      "reverb", "Reverb", "space",
      "Algorithmic reverberation (8-line feedback delay network). `decay` is the mid-frequency "
      "RT60; `damping` is the frequency above which the tail dies faster.",
      0.0, 0.25,
      param_descs(kParams),
      {
          preset("room", "Small live room.",
                 {{"decay", 0.6}, {"size", 0.25}, {"damping", 7000}, {"predelay", 0.005},
                  {"diffusion", 0.7}}),
          preset("chamber", "Echo chamber.",
                 {{"decay", 1.1}, {"size", 0.4}, {"damping", 8000}, {"predelay", 0.01},
                  {"diffusion", 0.75}}),
          preset("hall", "Concert hall.",
                 {{"decay", 2.4}, {"size", 0.75}, {"damping", 6000}, {"predelay", 0.02},
                  {"diffusion", 0.8}}),
          preset("plate", "Bright, dense plate.",
                 {{"decay", 1.6}, {"size", 0.45}, {"damping", 12000}, {"predelay", 0},
                  {"diffusion", 1}, {"low_cut", 200}}),
          preset("cathedral", "Very long, dark.",
                 {{"decay", 6.5}, {"size", 1}, {"damping", 4500}, {"predelay", 0.04},
                  {"diffusion", 0.9}}),
      },
      0);
}

Reverb::Reverb() {
  network_.assign(core::DelayLine::length_for(16) * kLines, 0.0f);
  network_mask_ = static_cast<uint32_t>(core::DelayLine::length_for(16) - 1);
  for (auto& line : predelay_) line = core::DelayLine(16);
  for (auto& group : diffusers_)
    for (auto& line : group) line = core::DelayLine(16);
  lengths_.fill(100.0f);
  gains_.fill(0.0f);
  for (size_t c = 0; c < 2; ++c)
    for (size_t k = 0; k < kDiffusers; ++k)
      diffuser_delays_[c][k] =
          std::max<uint32_t>(saturating_cast<uint32_t>(kDiffuserTimes[c][k] * sample_rate_), 1);
  set_filter_coefficients();
}

void Reverb::set_filter_coefficients() {
  damping_coefficient_ = filter::OnePole(damping_hz_, sample_rate_).coefficient;
  const float low_cut = filter::OnePole(low_cut_hz_, sample_rate_).coefficient;
  for (auto& f : low_cut_) f.coefficient = low_cut;
}

void Reverb::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  const size_t network_length =
      core::DelayLine::length_for(line_size(kNetworkLineSeconds, sample_rate) + kNetworkLinePad);
  network_.assign(network_length * kLines, 0.0f);
  network_mask_ = static_cast<uint32_t>(network_length - 1);
  network_write_ = 0;
  for (auto& line : predelay_) line = core::DelayLine(line_size(kMaxPredelay, sample_rate) + 8);
  for (size_t c = 0; c < 2; ++c) {
    for (size_t k = 0; k < kDiffusers; ++k) {
      diffusers_[c][k] = core::DelayLine(line_size(kDiffuserTimes[c][k], sample_rate) + 8);
      diffuser_delays_[c][k] =
          std::max<uint32_t>(saturating_cast<uint32_t>(kDiffuserTimes[c][k] * sample_rate), 1);
    }
  }
  set_filter_coefficients();
  damping_state_ = {};
  for (auto& f : low_cut_) f.state = 0.0f;
  dirty_ = true;
  mod_phase_ = kModStartPhases;
}

void Reverb::reset() {
  std::fill(network_.begin(), network_.end(), 0.0f);
  for (auto& line : predelay_) line.clear();
  for (auto& group : diffusers_)
    for (auto& line : group) line.clear();
  damping_state_ = {};
  for (auto& f : low_cut_) f.state = 0.0f;
  mod_phase_ = kModStartPhases;
}

void Reverb::set_param(uint32_t index, float value) {
  float* field = nullptr;
  switch (param_at<P>(index)) {
    case P::Decay: field = &decay_; break;
    case P::Size: field = &size_; break;
    case P::Damping: field = &damping_hz_; break;
    case P::Predelay: field = &predelay_s_; break;
    case P::Diffusion: field = &diffusion_; break;
    case P::LowCut: field = &low_cut_hz_; break;
    case P::Width: field = &width_; break;
    case P::Count: return;
  }
  if (value != *field) {
    *field = value;
    dirty_ = true;
  }
}

float Reverb::tail_seconds() const { return decay_ + predelay_s_; }

void Reverb::recompute() {
  const float fs = sample_rate_;
  const float scale = kMinScale + kScaleRange * unit_clamp(size_);
  const float t60 = std::fmax(decay_, kMinDecay);
  set_filter_coefficients();
  float total_length = 0.0f;
  for (size_t i = 0; i < kLines; ++i) {
    lengths_[i] = std::fmax(std::round(kBaseTimes[i] * scale * fs), kMinLength);
    total_length += lengths_[i];
  }
  // Spread over the lines, a circulating signal passes one damping filter
  // every total_length / kLines samples.
  const float passes = static_cast<float>(kLines) * fs / total_length;
  const float damping_loss = band_loss(damping_coefficient_, passes, t60, fs);
  for (size_t i = 0; i < kLines; ++i) {
    // A signal in the 1 kHz octave circulating through line i (gain and
    // damping filter) falls by 60 dB in t60 seconds.
    gains_[i] = std::fmin(gain_for_t60(lengths_[i], t60, fs) / damping_loss,
                          gain_for_t60(lengths_[i], kMaxLoopT60, fs));
  }
  dirty_ = false;
}

void Reverb::process(std::span<float> left, std::span<float> right) {
  if (dirty_) recompute();
  const size_t frames = block_frames(left, right);
  const float fs = sample_rate_;
  const float g_ap = kDiffusionGain * unit_clamp(diffusion_);
  const float predelay = predelay_s_ * fs;
  // Never beyond the line, so an out-of-range predelay cannot read samples
  // that wrapped around.
  const float predelay_read = std::fmin(std::fmax(predelay, 1.0f),
                                        static_cast<float>(predelay_[0].size()) - 2.0f);
  const bool bypass_predelay = predelay < 1.0f;
  const float mod_depth = kModDepth * fs;
  std::array<uint32_t, kLines> whole_lengths;
  for (size_t i = 0; i < kLines; ++i) whole_lengths[i] = saturating_cast<uint32_t>(lengths_[i]);
  // The nearest and farthest read delays of the unmodulated lines.
  const uint32_t whole_nearest = *std::min_element(whole_lengths.begin() + 2, whole_lengths.end());
  const uint32_t whole_farthest = *std::max_element(whole_lengths.begin() + 2, whole_lengths.end());
  // Locals for the loops: the network's stores could alias the members.
  NetworkPiece piece;
  piece.network = network_.data();
  piece.mask = network_mask_;
  piece.write = network_write_;
  piece.gains = gains_;
  piece.damping = damping_coefficient_;
  std::memcpy(piece.damping_state.data(), damping_state_.data(), sizeof piece.damping_state);
  piece.low_cut = low_cut_;
  piece.width = unit_clamp(width_);
  const bool baseline = level_ == core::SimdLevel::Baseline;
  const auto run_piece = baseline ? run_piece_baseline : run_piece_avx2;
  const auto diffuse = baseline ? diffuse_baseline : diffuse_avx2;
  const uint32_t mask = piece.mask;

  // The diffused input of a stretch of frames, then the network over it.
  float diffused_run[2][kStretch];
  for (size_t start = 0; start < frames; start += kStretch) {
    const size_t count = std::min(kStretch, frames - start);
    for (size_t c = 0; c < 2; ++c) {
      const InputStage stage{&predelay_[c], predelay_read, bypass_predelay, &diffusers_[c],
                             &diffuser_delays_[c], g_ap};
      diffuse(stage, (c == 0 ? left : right).data() + start, diffused_run[c], count);
    }
    // The modulated read delays of lines 0 and 1, which no signal affects:
    // the phases first (both lines' chains of additions side by side),
    // then the sines in a loop of calls alone (nothing else lives across
    // them), then each delay's whole samples and fraction for the reads,
    // and the nearest and farthest sample they reach.
    float mod_sine[2][kStretch];
    float phase[2] = {mod_phase_[0], mod_phase_[1]};
    for (size_t f = 0; f < count; ++f) {
      for (size_t k = 0; k < 2; ++k) {
        phase[k] += kModRates[k] / fs;
        if (phase[k] >= 1.0f) phase[k] -= 1.0f;
        mod_sine[k][f] = kTwoPi * phase[k];
      }
    }
    mod_phase_ = {phase[0], phase[1]};
    for (size_t k = 0; k < 2; ++k) {
      for (size_t f = 0; f < count; ++f) mod_sine[k][f] = std::sin(mod_sine[k][f]);
    }
    uint32_t mod_whole[2][kStretch];
    float mod_fraction[2][kStretch];
    float mod_nearest = FLT_MAX;
    float mod_farthest = 0.0f;
    for (size_t k = 0; k < 2; ++k) {
      split_mod_delays(mod_sine[k], lengths_[k], mod_depth, count, mod_whole[k], mod_fraction[k],
                       mod_nearest, mod_farthest);
    }
    // The network goes through the stretch in pieces whose frames read only
    // rows written before the piece and never one the piece overwrites: no
    // longer than the nearest read delay, and short enough that the farthest
    // read (one row behind its delay) does not wrap onto the piece.
    const uint32_t nearest = std::min(whole_nearest, saturating_cast<uint32_t>(mod_nearest));
    const uint32_t farthest = std::max(whole_farthest, saturating_cast<uint32_t>(mod_farthest));
    const size_t longest_piece =
        std::max<size_t>(1, std::min<size_t>(nearest, mask > farthest ? mask - farthest : 1));
    for (size_t first = 0; first < count;) {
      size_t length = std::min(count - first, longest_piece);
      // A piece also ends where the read position of an unmodulated line
      // wraps, so that each of their reads is one row after the last.
      for (size_t i = 2; i < kLines; ++i) {
        const uint32_t row = (piece.write - whole_lengths[i]) & mask;
        length = std::min<size_t>(length, mask + 1 - row);
        piece.rows[i] = piece.network + static_cast<size_t>(row) * kLines + i;
      }
      piece.frames = length;
      for (size_t k = 0; k < 2; ++k) {
        piece.mod_whole[k] = mod_whole[k] + first;
        piece.mod_fraction[k] = mod_fraction[k] + first;
        piece.diffused[k] = diffused_run[k] + first;
      }
      piece.left = left.data() + start + first;
      piece.right = right.data() + start + first;
      run_piece(piece);
      first += length;
    }
  }
  network_write_ = piece.write;
  std::memcpy(damping_state_.data(), piece.damping_state.data(), sizeof piece.damping_state);
  low_cut_ = piece.low_cut;
}

}  // namespace tonvel_dsp::effects::reverb
