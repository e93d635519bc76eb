#include "tonvel_dsp/effects/time/delay.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::time {

namespace {

using namespace tonvel_dsp::params;
using P = Delay::Param;

constexpr float kMinTime = 0.001f;  // s
constexpr float kMaxTime = 4.0f;    // s; the lines are sized for it
constexpr float kMaxFeedback = 0.95f;
// The delay time glides with this time constant, so a change does not jump.
constexpr float kGlideSeconds = 0.05f;
// The longest tail reported, in seconds.
constexpr float kMaxTail = 60.0f;

// Clamp whose NaN gives the lower bound (std::fmax ignores the NaN).
float clamp_value(float v, float lo, float hi) { return std::fmin(std::fmax(v, lo), hi); }

size_t line_length(float seconds, float rate) {
  return tonvel_base::saturating_cast<size_t>(seconds * rate) + 8;
}

// Independent channels (choice 0), or repeats alternating left and right.
constexpr std::string_view kModes[] = {"stereo", "ping_pong"};

constexpr ParamRow kParams[] = {
    num(P::Time, "time", ParamUnit::Seconds, true, "Delay time of each repeat.", 0.001, 4, 0.25),
    num(P::Feedback, "feedback", ParamUnit::Ratio, true, "Fraction of the delayed signal fed back.",
        0, 0.95, 0.35),
    choice(P::Mode, "mode", kModes, "stereo",
           "Independent channels, or repeats alternating left and right."),
    num(P::LowCut, "low_cut", ParamUnit::Hertz, true, "High-pass in the feedback path.", 20, 2000,
        20),
    num(P::HighCut, "high_cut", ParamUnit::Hertz, true, "Low-pass in the feedback path.", 500,
        20000, 12000),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Delay::desc() {
  return effects::desc(
      "delay", "Delay", "time",
      "Stereo or ping-pong delay with filtered feedback. A musical duration given as `time` is "
      "converted at the tempo in effect at position 0.",
      0.0, 0.3,
      param_descs(kParams),
      {
          preset("slap", "Single short echo.", {{"time", 0.09}, {"feedback", 0}}),
          preset("echo", "Classic repeats.", {{"time", 0.33}, {"feedback", 0.45}, {"high_cut", 6000}}),
          preset("dub", "Long dark feedback.",
                 {{"time", 0.5}, {"feedback", 0.7}, {"high_cut", 2500}, {"low_cut", 200}}),
      },
      0);
}

Delay::Delay() : left_(16), right_(16) {
  delay_samples_.coefficient = time_coefficient(kGlideSeconds, sample_rate_);
  delay_samples_.current = delay_samples_.target = time_ * sample_rate_;
  update_low_cut();
  update_high_cut();
}

void Delay::update_low_cut() {
  low_cut_left_.coefficient = filter::OnePole(low_cut_, sample_rate_).coefficient;
  low_cut_right_.coefficient = low_cut_left_.coefficient;
}

void Delay::update_high_cut() {
  high_cut_left_.coefficient = filter::OnePole(high_cut_, sample_rate_).coefficient;
  high_cut_right_.coefficient = high_cut_left_.coefficient;
}

void Delay::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  left_ = core::DelayLine(line_length(kMaxTime, sample_rate));
  right_ = core::DelayLine(line_length(kMaxTime, sample_rate));
  delay_samples_.coefficient = time_coefficient(kGlideSeconds, sample_rate);
  delay_samples_.current = delay_samples_.target = time_ * sample_rate;
  update_low_cut();
  update_high_cut();
  low_cut_left_.state = low_cut_right_.state = 0.0f;
  high_cut_left_.state = high_cut_right_.state = 0.0f;
}

void Delay::reset() {
  left_.clear();
  right_.clear();
  delay_samples_.current = delay_samples_.target = time_ * sample_rate_;
  low_cut_left_.state = low_cut_right_.state = 0.0f;
  high_cut_left_.state = high_cut_right_.state = 0.0f;
}

float Delay::tail_seconds() const {
  if (feedback_ < 0.001f) return time_;
  return std::fmin(time_ * (-3.0f / std::log10(feedback_)), kMaxTail);
}

void Delay::process(std::span<float> left, std::span<float> right) {
  const size_t frames = block_frames(left, right);
  // Leaves room for the interpolation tap behind the longest delay.
  const float max_delay = static_cast<float>(left_.size()) - 6.0f;
  // The feedback filters of both channels tick together, left in lane 0 and
  // right in lane 1 (lanes 2 and 3 idle), each as OnePole::tick does.
  const core::Lanes low_a = {low_cut_left_.coefficient, low_cut_right_.coefficient, 0.0f, 0.0f};
  const core::Lanes high_a = {high_cut_left_.coefficient, high_cut_right_.coefficient, 0.0f, 0.0f};
  core::Lanes low = {low_cut_left_.state, low_cut_right_.state, 0.0f, 0.0f};
  core::Lanes high = {high_cut_left_.state, high_cut_right_.state, 0.0f, 0.0f};
  // Locals for the loop: the lines' stores could alias the members.
  Smoother glide = delay_samples_;
  const float feedback = feedback_;
  const bool ping_pong = ping_pong_;
  // The feedback filters and the writes of one frame, given its reads.
  const auto feed_back = [&](float xl, float xr, float yl, float yr, float* line_l, float* line_r) {
    // Feedback path: 6 dB/octave high-pass (the read minus its low-pass),
    // then a 6 dB/octave low-pass.
    const core::Lanes y = {yl, yr, 0.0f, 0.0f};
    low = core::flush_lanes(low + low_a * (y - low));
    high = core::flush_lanes(high + high_a * ((y - low) - high));
    const float l2 = high[0];
    const float r2 = high[1];
    if (ping_pong) {
      *line_l = core::flush((xl + xr) * 0.5f + feedback * r2);
      *line_r = core::flush(yl);
    } else {
      *line_l = core::flush(xl + feedback * l2);
      *line_r = core::flush(xr + feedback * r2);
    }
  };
  // A glide at rest (current on target) maps its value onto the same bits
  // at every step, so the delay, its whole samples and its fraction hold for
  // the block and are worked out once.
  Smoother probe = glide;
  if (std::bit_cast<uint32_t>(probe.next()) == std::bit_cast<uint32_t>(glide.current)) {
    const float d = core::at_most(core::at_least(glide.current, 1.0f), max_delay);
    const float fi = std::floor(d);
    const uint32_t whole = tonvel_base::saturating_cast<uint32_t>(fi);
    const float f = d - fi;
    float* const line_l = left_.buffer.data();
    float* const line_r = right_.buffer.data();
    const uint32_t mask_l = left_.mask;
    const uint32_t mask_r = right_.mask;
    uint32_t write_l = left_.write_index;
    uint32_t write_r = right_.write_index;
    const core::Lanes feedback_lanes = core::all_lanes(feedback);
    // Stretches of frames whose reads all lie before the stretch's first
    // write (the delay is at least the stretch long) read first, each
    // channel's read beside the other's; then the filters and writes go
    // frame by frame with a read pair as one load. The stereo writes
    // x + feedback · (filtered read) of both channels are lanes too, each
    // lane the scalar write's operations.
    constexpr size_t kStretch = 64;
    const size_t stretch = std::min<size_t>(kStretch, std::max<uint32_t>(whole, 1));
    alignas(16) float reads[2 * kStretch + 2];
    for (size_t start = 0; start < frames; start += stretch) {
      const size_t n = std::min(stretch, frames - start);
      // Where no tap of either channel wraps within the stretch, each tap's
      // samples lie side by side: four frames' reads to a vector.
      const uint32_t first_al = (write_l - whole) & mask_l;
      const uint32_t first_bl = (write_l - whole - 1) & mask_l;
      const uint32_t first_ar = (write_r - whole) & mask_r;
      const uint32_t first_br = (write_r - whole - 1) & mask_r;
      size_t i = 0;
      if (std::max(first_al, first_bl) + n <= mask_l + size_t{1} &&
          std::max(first_ar, first_br) + n <= mask_r + size_t{1}) {
        const core::Lanes fl = core::all_lanes(f);
        for (; i + core::kLaneCount <= n; i += core::kLaneCount) {
          const core::Lanes al = core::load_lanes(line_l + first_al + i);
          const core::Lanes bl = core::load_lanes(line_l + first_bl + i);
          const core::Lanes ar = core::load_lanes(line_r + first_ar + i);
          const core::Lanes br = core::load_lanes(line_r + first_br + i);
          const core::Lanes yl = al + fl * (bl - al);
          const core::Lanes yr = ar + fl * (br - ar);
          core::store_lanes(reads + 2 * i, __builtin_shufflevector(yl, yr, 0, 4, 1, 5));
          core::store_lanes(reads + 2 * i + 4, __builtin_shufflevector(yl, yr, 2, 6, 3, 7));
        }
      }
      for (; i < n; ++i) {
        const uint32_t wl = write_l + static_cast<uint32_t>(i);
        const uint32_t wr = write_r + static_cast<uint32_t>(i);
        const float al = line_l[(wl - whole) & mask_l];
        const float bl = line_l[(wl - whole - 1) & mask_l];
        const float ar = line_r[(wr - whole) & mask_r];
        const float br = line_r[(wr - whole - 1) & mask_r];
        reads[2 * i] = al + f * (bl - al);
        reads[2 * i + 1] = ar + f * (br - ar);
      }
      reads[2 * n] = reads[2 * n + 1] = 0.0f;
      float* const out_l = left.data() + start;
      float* const out_r = right.data() + start;
      if (ping_pong) {
        for (size_t i = 0; i < n; ++i) {
          const float yl = reads[2 * i];
          const float yr = reads[2 * i + 1];
          feed_back(out_l[i], out_r[i], yl, yr, line_l + write_l, line_r + write_r);
          write_l = (write_l + 1) & mask_l;
          write_r = (write_r + 1) & mask_r;
          out_l[i] = yl;
          out_r[i] = yr;
        }
        continue;
      }
      for (size_t i = 0; i < n; ++i) {
        // Lanes 2 and 3 hold the next frame's reads, which only run
        // through idle lanes.
        const core::Lanes y = core::load_lanes(reads + 2 * i);
        low = core::flush_lanes(low + low_a * (y - low));
        high = core::flush_lanes(high + high_a * ((y - low) - high));
        const core::Lanes x = {out_l[i], out_r[i], 0.0f, 0.0f};
        const core::Lanes written = core::flush_lanes(x + feedback_lanes * high);
        line_l[write_l] = written[0];
        line_r[write_r] = written[1];
        write_l = (write_l + 1) & mask_l;
        write_r = (write_r + 1) & mask_r;
        out_l[i] = y[0];
        out_r[i] = y[1];
      }
    }
    left_.write_index = write_l;
    right_.write_index = write_r;
  } else {
    for (size_t i = 0; i < frames; ++i) {
      const float d = core::at_most(core::at_least(glide.next(), 1.0f), max_delay);
      const float yl = left_.read_linear(d);
      const float yr = right_.read_linear(d);
      feed_back(left[i], right[i], yl, yr, &left_.buffer[left_.write_index],
                &right_.buffer[right_.write_index]);
      left_.write_index = (left_.write_index + 1) & left_.mask;
      right_.write_index = (right_.write_index + 1) & right_.mask;
      left[i] = yl;
      right[i] = yr;
    }
  }
  delay_samples_ = glide;
  low_cut_left_.state = low[0];
  low_cut_right_.state = low[1];
  high_cut_left_.state = high[0];
  high_cut_right_.state = high[1];
}

void Delay::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Time:
      time_ = clamp_value(value, kMinTime, kMaxTime);
      delay_samples_.target = time_ * sample_rate_;
      break;
    case P::Feedback:
      feedback_ = clamp_value(value, 0.0f, kMaxFeedback);
      break;
    case P::LowCut:
      low_cut_ = value;
      update_low_cut();
      break;
    case P::HighCut:
      high_cut_ = value;
      update_high_cut();
      break;
    default:
      break;
  }
}

void Delay::set_choice(uint32_t index, uint32_t choice) {
  if (param_at<P>(index) == P::Mode) ping_pong_ = choice == 1;
}

}  // namespace tonvel_dsp::effects::time
