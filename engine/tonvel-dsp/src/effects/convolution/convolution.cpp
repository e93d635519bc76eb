// The convolution reverb effect: response building, convolution and output
// filters.

#include "tonvel_dsp/effects/convolution/convolution.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/convolution/convolver.hpp"
#include "tonvel_dsp/effects/convolution/impulse_response.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::convolution {

namespace {

// Partition size at up to 48000 Hz; it scales with the rate so the head
// stays about 5.3 ms long.
constexpr float kBasePartition = 256.0f;
constexpr float kBaseRate = 48000.0f;
// The FFT of size 2N is limited to 65536 points.
constexpr uint32_t kMaxPartition = 32768;
// Seeds of the left response; the right one uses the next value.
constexpr uint64_t kSeedBase = 0x5EED0000u;
constexpr uint64_t kSeedStridePerSpace = 16;
// Butterworth quality of both output filters (1/√2).
constexpr float kFilterQ = 0.70710677f;
constexpr uint32_t kLastSpace = kSpaceCount - 1;

uint32_t partition_size_for(float rate) {
  const float wanted = std::ceil(std::fmax(rate / kBaseRate, 1.0f) * kBasePartition);
  const uint32_t n = tonvel_base::saturating_cast<uint32_t>(wanted);
  return std::bit_ceil(std::min(n, kMaxPartition));
}

using namespace tonvel_dsp::params;
using P = Convolution::Param;

constexpr ParamRow kParams[] = {
    choice(P::Space, "space", kSpaceNames, "hall",
           "Kind of synthetic space. Structural: read when the program is compiled."),
    num(P::Decay, "decay", ParamUnit::Scalar, false,
        "Multiplier of the space's reverberation time. Structural.", 0.25, 2, 1),
    num(P::Brightness, "brightness", ParamUnit::Ratio, false,
        "How long high frequencies ring relative to mids. Structural.", 0, 1, 0.5),
    num(P::LowCut, "low_cut", ParamUnit::Hertz, true, "High-pass on the reverberated signal.", 20,
        1000, 80),
    num(P::HighCut, "high_cut", ParamUnit::Hertz, true, "Low-pass on the reverberated signal.", 1000,
        20000, 16000),
};
static_assert(follows<P>(kParams));

}  // namespace

// The space, decay and brightness shape the synthesised responses and are
// not automatable.
EffectDesc Convolution::desc() {
  return effects::desc(
      "convolution", "Convolution Reverb", "space",
      "Zero-latency partitioned convolution with synthetic impulse responses (decaying filtered "
      "noise with early reflections) generated deterministically at prepare time. No recorded "
      "space is bundled.",
      0.0, 0.25,
      param_descs(kParams),
      {
          preset("dark_hall", "Long and soft.",
                 {{"decay", 1.3}, {"brightness", 0.2}, {"high_cut", 8000}}),
          preset("bright_room", "Short and lively.", {{"decay", 0.8}, {"brightness", 0.9}}),
      },
      0);
}

Convolution::Convolution() = default;
Convolution::~Convolution() = default;

uint32_t Convolution::partition_size() const { return left_ ? left_->partition_size() : 0; }

void Convolution::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  const uint32_t n = partition_size_for(sample_rate);
  left_ = std::make_unique<Convolver>(n);
  right_ = std::make_unique<Convolver>(n);
  running_ = false;
  loaded_ = false;
  filters_changed_ = true;
  response_changed_ = true;
}

void Convolution::reset() {
  if (response_changed_ && !running_ && left_ && right_) {
    const uint32_t n = left_->partition_size();
    // Head plus the largest tail: 751 × N samples.
    const uint32_t max_length = (Convolver::kMaxPartitions + 1) * n;
    Convolver* convolvers[2] = {left_.get(), right_.get()};
    for (uint64_t c = 0; c < 2; ++c) {
      const std::vector<float> ir = synth_ir(space_, kSeedBase + kSeedStridePerSpace * space_ + c,
                                             max_length, decay_, brightness_, sample_rate_);
      convolvers[c]->load(ir);
      response_length_ = static_cast<uint32_t>(ir.size());
    }
    response_changed_ = false;
    loaded_ = true;
  }
  if (left_ && right_) {
    left_->clear();
    right_->clear();
  }
  for (filter::Biquad& f : filters_) f.z1 = f.z2 = 0.0f;
}

void Convolution::set_choice(uint32_t index, uint32_t choice) {
  if (param_at<P>(index) == P::Space && !running_) {
    space_ = std::min(choice, kLastSpace);
    response_changed_ = true;
  }
}

void Convolution::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  const P p = param_at<P>(index);
  switch (p) {
    case P::Decay:
    case P::Brightness:
      if (running_) break;
      (p == P::Decay ? decay_ : brightness_) = value;
      response_changed_ = true;
      break;
    case P::LowCut:
      low_cut_ = value;
      filters_changed_ = true;
      break;
    case P::HighCut:
      high_cut_ = value;
      filters_changed_ = true;
      break;
    default:
      break;
  }
}

void Convolution::design_filters() {
  const auto high_pass = filter::BiquadCoefs::design(filter::BiquadCoefs::kHighPass, low_cut_,
                                                     kFilterQ, 0.0, sample_rate_);
  const auto low_pass = filter::BiquadCoefs::design(filter::BiquadCoefs::kLowPass, high_cut_,
                                                    kFilterQ, 0.0, sample_rate_);
  filters_[0].set_target(high_pass);
  filters_[1].set_target(high_pass);
  filters_[2].set_target(low_pass);
  filters_[3].set_target(low_pass);
}

float Convolution::tail_seconds() const {
  return static_cast<float>(response_length_) / sample_rate_;
}

void Convolution::process(std::span<float> left, std::span<float> right) {
  // The structural parameters freeze only once responses are loaded.
  if (loaded_) running_ = true;
  if (filters_changed_) {
    design_filters();
    filters_changed_ = false;
  }
  if (!left_ || !right_) return;
  const size_t frames = block_frames(left, right);
  const std::span<float> l = left.first(frames);
  const std::span<float> r = right.first(frames);
  // The channels are independent; only the order of their cache use
  // changes (see right_first_).
  const bool block_ends = frames >= left_->frames_to_block();
  if (right_first_) {
    right_->process(r);
    left_->process(l);
  } else {
    left_->process(l);
    right_->process(r);
  }
  if (block_ends) right_first_ = !right_first_;
  // Both channels' high-pass then low-pass in one pass: four independent
  // recursions the processor overlaps, instead of four passes each waiting
  // on its own previous sample. Kept in locals so that the writes to the
  // samples cannot be taken for writes to the filters.
  auto [high_l, high_r, low_l, low_r] = filters_;
  for (size_t i = 0; i < frames; ++i) {
    l[i] = low_l.tick(high_l.tick(l[i]));
    r[i] = low_r.tick(high_r.tick(r[i]));
  }
  filters_ = {high_l, high_r, low_l, low_r};
}

}  // namespace tonvel_dsp::effects::convolution
