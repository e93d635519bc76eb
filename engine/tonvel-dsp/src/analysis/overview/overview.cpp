#include "tonvel_dsp/analysis/overview/overview.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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

void Overview::summarize(std::optional<std::span<const float>> raw, uint64_t start, uint64_t end,
                         size_t columns, std::vector<Column>& out) const {
  out.clear();
  const uint64_t stop = std::min(end, total_);
  if (columns == 0 || start >= stop) return;
  const double g = static_cast<double>(stop - start) / static_cast<double>(columns);
  for (size_t i = 0; i < columns; ++i) {
    const uint64_t lo = start + static_cast<uint64_t>(std::floor(g * static_cast<double>(i)));
    const uint64_t hi = std::min(
        std::max(start + static_cast<uint64_t>(std::ceil(g * static_cast<double>(i + 1))), lo + 1),
        stop);
    Accumulator acc;
    uint64_t p = lo;
    while (p < hi) {
      // The coarsest complete block that starts here and fits in the column.
      bool used_level = false;
      for (size_t l = levels_.size(); l-- > 0;) {
        const Level& level = levels_[l];
        const uint64_t B = level.block;
        if (p % B == 0 && p + B <= hi && p / B < level.min.size()) {
          const size_t e = static_cast<size_t>(p / B);
          acc.add(level.min[e], level.max[e], level.sum_squares[e], B);
          p += B;
          used_level = true;
          break;
        }
      }
      if (used_level) continue;
      const uint64_t q = std::min(hi, (p / base_ + 1) * base_);
      if (raw && raw->size() >= q) {
        for (uint64_t f = p; f < q; ++f) {
          const float x = finite_or_zero((*raw)[f]);
          acc.add(x, x, static_cast<double>(x) * x, 1);
        }
      } else {
        const Level& base = levels_[0];
        const uint64_t e = p / base_;
        if (e < base.min.size()) acc.add(base.min[e], base.max[e], base.sum_squares[e], base_);
      }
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
