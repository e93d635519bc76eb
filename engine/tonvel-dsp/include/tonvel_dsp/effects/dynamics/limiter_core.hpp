#pragma once
// Look-ahead brick-wall peak limiter: the core of the `limiter` effect and
// the master limiter of every prepared program.
//
// The signal is delayed by the look-ahead n frames. For every incoming frame
// the gain that would keep it under the ceiling is computed; the running gain
// drops at once to the smallest such gain anywhere in the last n + 1 frames
// and recovers exponentially. A moving average over n frames spreads each
// drop over the look-ahead, so the gain ramps in before the peak leaves the
// delay; a final hard clip guarantees the ceiling.

#include <cstdint>
#include <span>
#include <vector>

namespace tonvel_dsp::effects::limiter_core {

class LimiterCore {
 public:
  // Allocates every buffer; look-ahead in frames (0 limits without delay),
  // rate in Hz, release in seconds (at least 1 ms), ceiling in dB (clamped
  // to [-60, 0]).
  LimiterCore(uint32_t lookahead, float sample_rate, float release_seconds, float ceiling_db);

  // Empties the delays and the gain history; the settings are kept.
  void reset();
  // Limits the block in place. Processes min(left, right) frames.
  void process(std::span<float> left, std::span<float> right);

  void set_ceiling_db(float ceiling_db);
  void set_release(float release_seconds, float sample_rate);

  // Frames of delay (the look-ahead).
  uint32_t lookahead() const { return lookahead_; }
  // The linear ceiling every output sample stays within.
  float ceiling() const { return ceiling_; }
  // Largest gain reduction of the last block in dB (positive), 0 when the
  // block needed none.
  float last_reduction_db() const { return last_reduction_db_; }

 private:
  // Sliding-window minimum of the required gains: a monotonic deque stored
  // as a ring of n + 2 entries.
  std::vector<uint64_t> window_stamps_;
  std::vector<float> window_values_;
  std::size_t window_head_ = 0;
  std::size_t window_length_ = 0;

  std::vector<float> delay_left_;
  std::vector<float> delay_right_;
  std::vector<float> delay_gain_;  // required gain of each delayed frame

  std::vector<float> average_;  // the last n running gains
  std::size_t average_index_ = 0;
  double average_sum_ = 0.0;

  uint32_t lookahead_ = 0;
  std::size_t delay_index_ = 0;
  uint64_t counter_ = 0;

  // How many of the latest frames in a row needed no reduction and left
  // the gain at 1.
  uint64_t quiet_frames_ = 0;
  float gain_ = 1.0f;
  float release_coefficient_ = 0.0f;
  float ceiling_ = 1.0f;
  float last_reduction_db_ = 0.0f;
};

}  // namespace tonvel_dsp::effects::limiter_core
