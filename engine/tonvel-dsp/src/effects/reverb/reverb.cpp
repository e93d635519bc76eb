// Algorithmic reverb: an eight-line feedback delay network.

#include "tonvel_dsp/effects/reverb/reverb.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "effects/reverb/input_stage.hpp"
#include "effects/reverb/network_piece.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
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
  value = params::level_in_range(kParams, index, value);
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
  const uint32_t mask = piece.mask;

  // The diffused input of a stretch of frames, then the network over it.
  float diffused_run[2][kStretch];
  for (size_t start = 0; start < frames; start += kStretch) {
    const size_t count = std::min(kStretch, frames - start);
    for (size_t c = 0; c < 2; ++c) {
      const InputStage stage{&predelay_[c], predelay_read, bypass_predelay, &diffusers_[c],
                             &diffuser_delays_[c], g_ap};
      diffuse(stage, (c == 0 ? left : right).data() + start, diffused_run[c], count, level_);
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
      run_piece(piece, level_);
      first += length;
    }
  }
  network_write_ = piece.write;
  std::memcpy(damping_state_.data(), piece.damping_state.data(), sizeof piece.damping_state);
  low_cut_ = piece.low_cut;
}

}  // namespace tonvel_dsp::effects::reverb
