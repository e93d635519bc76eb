#pragma once
// A multi-resolution summary of one audio channel for drawing waveforms: a
// pyramid of per-block minimum, maximum and sum of squares. Level 0 has the
// base block, each further level blocks `factor` times longer. Any frame range
// is drawn as a fixed number of columns using the coarsest aligned blocks and
// raw frames only at the unaligned edges.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tonvel_dsp::analysis::overview {

struct Level {
  std::vector<float> min;
  std::vector<float> max;
  std::vector<double> sum_squares;
  uint64_t block = 0;  // frames per entry
};

struct Column {
  float min;
  float max;
  float rms;

  friend bool operator==(const Column&, const Column&) = default;
};

class Overview {
 public:
  // base_block of 0 counts as 1, a factor below 2 as 2.
  static Overview build(std::span<const float> samples, uint64_t base_block, uint64_t factor);

  // Adds frames at the end; non-finite samples count as 0.
  void append(std::span<const float> samples);

  // Clears out, then appends one column per `columns` over frames
  // [start, min(end, total)). With the raw samples the columns are exact to
  // the frame; without them partial base blocks stand for their whole block.
  void summarize(std::optional<std::span<const float>> raw, uint64_t start, uint64_t end,
                 size_t columns, std::vector<Column>& out) const;

  const std::vector<Level>& levels() const { return levels_; }
  uint64_t base_block() const { return base_; }
  uint64_t factor() const { return factor_; }
  uint64_t total_frames() const { return total_; }
  // Frames counted in the total that no level holds yet.
  uint64_t pending_frames() const { return pending_count_; }

 private:
  Overview(uint64_t base_block, uint64_t factor);
  void push_block(float min, float max, double sum_squares);

  std::vector<Level> levels_;
  uint64_t base_;
  uint64_t factor_;
  uint64_t total_ = 0;
  float pending_min_;
  float pending_max_;
  double pending_sum_ = 0.0;
  uint64_t pending_count_ = 0;
};

}  // namespace tonvel_dsp::analysis::overview
