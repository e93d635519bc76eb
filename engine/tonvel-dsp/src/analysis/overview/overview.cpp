#include "tonvel_dsp/analysis/overview/overview.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_dsp::analysis::overview {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float finite_or_zero(float x) { return std::isfinite(x) ? x : 0.0f; }

// Running minimum, maximum and sum of squares of one column.
struct Accumulator {
  float min = kInf;
  float max = -kInf;
  double sum = 0.0;
  uint64_t count = 0;

  void add(float lo, float hi, double sum_squares, uint64_t frames) {
    min = std::min(min, lo);
    max = std::max(max, hi);
    sum += sum_squares;
    count += frames;
  }
};

}  // namespace

Overview::Overview(uint64_t base_block, uint64_t factor)
    : base_(std::max<uint64_t>(base_block, 1)),
      factor_(std::max<uint64_t>(factor, 2)),
      pending_min_(kInf),
      pending_max_(-kInf) {
  levels_.push_back(Level{{}, {}, {}, base_});
}

Overview Overview::build(std::span<const float> samples, uint64_t base_block, uint64_t factor) {
  Overview o(base_block, factor);
  o.append(samples);
  return o;
}

void Overview::append(std::span<const float> samples) {
  for (float raw : samples) {
    const float x = finite_or_zero(raw);
    pending_min_ = std::min(pending_min_, x);
    pending_max_ = std::max(pending_max_, x);
    pending_sum_ += static_cast<double>(x) * x;
    if (++pending_count_ == base_) {
      push_block(pending_min_, pending_max_, pending_sum_);
      pending_min_ = kInf;
      pending_max_ = -kInf;
      pending_sum_ = 0.0;
      pending_count_ = 0;
    }
  }
  total_ += samples.size();
}

void Overview::push_block(float min, float max, double sum_squares) {
  size_t i = 0;
  for (;;) {
    Level& level = levels_[i];
    level.min.push_back(min);
    level.max.push_back(max);
    level.sum_squares.push_back(sum_squares);
    const size_t n = level.min.size();
    if (n % factor_ != 0) return;
    // Every `factor` entries make one entry of the next level.
    min = kInf;
    max = -kInf;
    sum_squares = 0.0;
    for (size_t e = n - factor_; e < n; ++e) {
      min = std::min(min, level.min[e]);
      max = std::max(max, level.max[e]);
      sum_squares += level.sum_squares[e];
    }
    if (i + 1 == levels_.size()) levels_.push_back(Level{{}, {}, {}, level.block * factor_});
    ++i;
  }
}

namespace {

// Two doubles in one SSE register: the squares of a Lanes' halves.
using Doubles = double __attribute__((vector_size(16)));

// Adds raw frames: minimum, maximum and sum of squares, four frames at a time
// in vector registers (a waveform column reads up to a base block of raw
// frames at each edge, so this loop is most of the cost of drawing a long
// file). Non-finite frames count as 0.
void add_raw(Accumulator& acc, const float* x, size_t n) {
  const core::Lanes big = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
  const core::Lanes zero = {};
  core::Lanes lo = {kInf, kInf, kInf, kInf};
  core::Lanes hi = -lo;
  Doubles front = {};
  Doubles back = {};
  size_t i = 0;
  for (; i + core::kLaneCount <= n; i += core::kLaneCount) {
    core::Lanes v = core::load_lanes(x + i);
    // NaN fails both comparisons, infinities one of them.
    v = (v <= big && v >= -big) ? v : zero;
    // As std::min and std::max do it, lane by lane.
    lo = v < lo ? v : lo;
    hi = hi < v ? v : hi;
    const Doubles a = __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1), Doubles);
    const Doubles b = __builtin_convertvector(__builtin_shufflevector(v, v, 2, 3), Doubles);
    front += a * a;
    back += b * b;
  }
  float min = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
  float max = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
  double sum = (front[0] + front[1]) + (back[0] + back[1]);
  for (; i < n; ++i) {
    const float v = finite_or_zero(x[i]);
    min = std::min(min, v);
    max = std::max(max, v);
    sum += static_cast<double>(v) * v;
  }
  acc.add(min, max, sum, n);
}

void add_entry(Accumulator& acc, const Level& level, uint64_t e) {
  acc.add(level.min[e], level.max[e], level.sum_squares[e], level.block);
}

// Adds the complete base blocks [first, last), level by level: the entries
// left of the first whole group of `factor` and right of the last are taken
// at this level, the groups between them one level up; at most
// 2 × (factor − 1) entries per level.
void add_blocks(Accumulator& acc, const std::vector<Level>& levels, uint64_t factor, uint64_t first, uint64_t last) {
  const bool shifts = (factor & (factor - 1)) == 0;
  const auto shift = static_cast<unsigned>(std::countr_zero(factor));
  for (size_t l = 0; first < last; ++l) {
    const Level& level = levels[l];
    if (l + 1 == levels.size()) {
      for (uint64_t e = first; e < last; ++e) add_entry(acc, level, e);
      return;
    }
    const uint64_t up_first = shifts ? (first + factor - 1) >> shift : (first + factor - 1) / factor;
    const uint64_t up_last = shifts ? last >> shift : last / factor;
    if (up_first >= up_last) {
      for (uint64_t e = first; e < last; ++e) add_entry(acc, level, e);
      return;
    }
    for (uint64_t e = first; e < up_first * factor; ++e) add_entry(acc, level, e);
    for (uint64_t e = up_last * factor; e < last; ++e) add_entry(acc, level, e);
    first = up_first;
    last = up_last;
  }
}

// Adds the frames [p, q) of one base block: exactly from the raw frames when
// there are enough of them, otherwise as the whole block, if it is complete.
void add_part(Accumulator& acc, std::optional<std::span<const float>> raw, const Level& base, uint64_t p,
              uint64_t q) {
  if (raw && raw->size() >= q) {
    add_raw(acc, raw->data() + p, static_cast<size_t>(q - p));
    return;
  }
  const uint64_t e = p / base.block;
  if (e < base.min.size()) add_entry(acc, base, e);
}

}  // namespace

void Overview::summarize(std::optional<std::span<const float>> raw, uint64_t start, uint64_t end,
                         size_t columns, std::vector<Column>& out) const {
  out.clear();
  const uint64_t stop = std::min(end, total_);
  if (columns == 0 || start >= stop) return;
  out.reserve(columns);
  const double g = static_cast<double>(stop - start) / static_cast<double>(columns);
  const uint64_t complete = levels_[0].min.size();
  for (size_t i = 0; i < columns; ++i) {
    const uint64_t lo = start + static_cast<uint64_t>(std::floor(g * static_cast<double>(i)));
    const uint64_t hi = std::min(
        std::max(start + static_cast<uint64_t>(std::ceil(g * static_cast<double>(i + 1))), lo + 1),
        stop);
    Accumulator acc;
    // The frames up to the first base boundary, the complete base blocks
    // after it from the coarsest levels that tile them, then what is left,
    // base block by base block.
    const uint64_t head_end = std::min(hi, (lo + base_ - 1) / base_ * base_);
    if (lo < head_end) add_part(acc, raw, levels_[0], lo, head_end);
    const uint64_t first_block = head_end / base_;
    const uint64_t last_block = std::max(first_block, std::min(hi / base_, complete));
    if (head_end < hi) add_blocks(acc, levels_, factor_, first_block, last_block);
    for (uint64_t p = std::max(head_end, last_block * base_); p < hi;) {
      const uint64_t q = std::min(hi, (p / base_ + 1) * base_);
      add_part(acc, raw, levels_[0], p, q);
      p = q;
    }
    if (acc.count > 0) {
      out.push_back({acc.min, acc.max,
                     static_cast<float>(std::sqrt(acc.sum / static_cast<double>(acc.count)))});
    } else {
      out.push_back({0.0f, 0.0f, 0.0f});
    }
  }
}

}  // namespace tonvel_dsp::analysis::overview
