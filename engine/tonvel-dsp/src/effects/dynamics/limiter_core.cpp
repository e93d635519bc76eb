#include "tonvel_dsp/effects/dynamics/limiter_core.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/effects/level.hpp"

namespace tonvel_dsp::effects::limiter_core {

namespace {

float ceiling_gain(float ceiling_db) {
  return db_to_gain(std::min(std::max(ceiling_db, -60.0f), 0.0f));
}

// i mod n for an i below 2n: the ring positions here are an index below n
// plus at most n, and a subtraction costs less than a division.
std::size_t wrap(std::size_t i, std::size_t n) { return i >= n ? i - n : i; }

float release_coefficient(float release_seconds, float sample_rate) {
  return std::exp(-1.0f / (std::max(sample_rate, 1.0f) * std::max(release_seconds, 0.001f)));
}

}  // namespace

LimiterCore::LimiterCore(uint32_t lookahead, float sample_rate, float release_seconds,
                         float ceiling_db)
    : window_stamps_(std::size_t{lookahead} + 2),
      window_values_(std::size_t{lookahead} + 2),
      delay_left_(std::max<std::size_t>(lookahead, 1)),
      delay_right_(std::max<std::size_t>(lookahead, 1)),
      delay_gain_(std::max<std::size_t>(lookahead, 1)),
      average_(std::max<std::size_t>(lookahead, 1)),
      lookahead_(lookahead),
      release_coefficient_(release_coefficient(release_seconds, sample_rate)),
      ceiling_(ceiling_gain(ceiling_db)) {
  reset();
}

void LimiterCore::reset() {
  std::fill(delay_left_.begin(), delay_left_.end(), 0.0f);
  std::fill(delay_right_.begin(), delay_right_.end(), 0.0f);
  std::fill(delay_gain_.begin(), delay_gain_.end(), 1.0f);
  std::fill(average_.begin(), average_.end(), 1.0f);
  std::fill(window_stamps_.begin(), window_stamps_.end(), 0);
  std::fill(window_values_.begin(), window_values_.end(), 1.0f);
  average_sum_ = static_cast<double>(average_.size());
  window_head_ = 0;
  window_length_ = 0;
  average_index_ = 0;
  delay_index_ = 0;
  counter_ = 0;
  gain_ = 1.0f;
  last_reduction_db_ = 0.0f;
  quiet_frames_ = 0;
}

void LimiterCore::set_ceiling_db(float ceiling_db) { ceiling_ = ceiling_gain(ceiling_db); }

void LimiterCore::set_release(float release_seconds, float sample_rate) {
  release_coefficient_ = release_coefficient(release_seconds, sample_rate);
}

void LimiterCore::process(std::span<float> left, std::span<float> right) {
  const std::size_t frames = std::min(left.size(), right.size());
  const uint64_t t = lookahead_;
  const std::size_t ring = window_values_.size();
  const float ceiling = ceiling_;
  const float e = release_coefficient_;
  float smallest = 1.0f;

  // Locals for the loop: the stores to the blocks and delays could alias
  // the members.
  std::size_t window_head = window_head_;
  std::size_t window_length = window_length_;
  uint64_t counter = counter_;
  float gain = gain_;
  std::size_t average_index = average_index_;
  double average_sum = average_sum_;
  std::size_t delay_index = delay_index_;
  uint64_t* const window_stamps = window_stamps_.data();
  float* const window_values = window_values_.data();
  float* const average = average_.data();
  float* const delay_left = delay_left_.data();
  float* const delay_right = delay_right_.data();
  float* const delay_gain = delay_gain_.data();

  uint64_t quiet = quiet_frames_;
  for (std::size_t i = 0; i < frames;) {
    // Once the last t + 1 frames needed no reduction and the gain is back
    // at 1, the window holds one entry of 1 (at its head), the averaged
    // gains and the delayed required gains are all 1 and the sum stays
    // as it is: every frame under the ceiling that follows only delays
    // the signal and scales it by the same factor, and leaves all that
    // as it was but for the indices and the entry's stamp.
    if (t > 0 && quiet > t) {
      const float c = std::min(static_cast<float>(average_sum / static_cast<double>(t)), 1.0f);
      std::size_t j = i;
      for (; j < frames; ++j) {
        const float l = left[j];
        const float r = right[j];
        if (std::max(std::fabs(l), std::fabs(r)) > ceiling) break;
        const float out_l = delay_left[delay_index];
        const float out_r = delay_right[delay_index];
        delay_left[delay_index] = l;
        delay_right[delay_index] = r;
        delay_gain[delay_index] = 1.0f;
        delay_index = wrap(delay_index + 1, t);
        left[j] = core::clamp(out_l * c, -ceiling, ceiling);
        right[j] = core::clamp(out_r * c, -ceiling, ceiling);
      }
      const std::size_t run = j - i;
      if (run > 0) {
        average_index = (average_index + run) % t;
        counter += run;
        window_stamps[window_head] = counter - 1;
        quiet += run;
        smallest = std::min(smallest, c);
        i = j;
        if (i == frames) break;
      }
    }
    const float l = left[i];
    const float r = right[i];
    const float peak = std::max(std::fabs(l), std::fabs(r));
    const float required = peak > ceiling ? ceiling / peak : 1.0f;

    // Window minimum over the last t + 1 required gains.
    while (window_length > 0) {
      const std::size_t back = wrap(window_head + window_length - 1, ring);
      if (window_values[back] < required) break;
      --window_length;
    }
    const std::size_t slot = wrap(window_head + window_length, ring);
    window_stamps[slot] = counter;
    window_values[slot] = required;
    ++window_length;
    while (window_stamps[window_head] + t < counter) {
      window_head = wrap(window_head + 1, ring);
      --window_length;
    }
    const float window_min = window_values[window_head];

    // Instant attack to the window minimum, exponential release towards 1.
    gain = std::min(window_min, 1.0f - e * (1.0f - gain));

    float out_l = l;
    float out_r = r;
    float c = gain;
    if (t > 0) {
      const float old = average[average_index];
      average[average_index] = gain;
      average_sum += static_cast<double>(gain) - static_cast<double>(old);
      average_index = wrap(average_index + 1, t);

      out_l = delay_left[delay_index];
      out_r = delay_right[delay_index];
      const float delayed_required = delay_gain[delay_index];
      delay_left[delay_index] = l;
      delay_right[delay_index] = r;
      delay_gain[delay_index] = required;
      delay_index = wrap(delay_index + 1, t);

      c = std::min(static_cast<float>(average_sum / static_cast<double>(t)), delayed_required);
    }
    left[i] = core::clamp(out_l * c, -ceiling, ceiling);
    right[i] = core::clamp(out_r * c, -ceiling, ceiling);
    ++counter;
    smallest = std::min(smallest, c);
    quiet = required == 1.0f && gain == 1.0f ? quiet + 1 : 0;
    ++i;
  }
  window_head_ = window_head;
  window_length_ = window_length;
  counter_ = counter;
  gain_ = gain;
  average_index_ = average_index;
  average_sum_ = average_sum;
  delay_index_ = delay_index;
  quiet_frames_ = quiet;
  last_reduction_db_ =
      smallest < 1.0f ? -20.0f * std::log10(std::max(smallest, 0.000000001f)) : 0.0f;
}

}  // namespace tonvel_dsp::effects::limiter_core
