/*
 * Exercises Overview, which folds a signal into base blocks of min, max and sum of squares, merges
 * each run of `factor` blocks into an entry of the next level up, and keeps the tail too short for
 * a block as pending frames. The build tests check level counts, the merge rule, degenerate
 * parameters, and that appending in pieces matches a single build. The summarize tests cut a frame
 * range into columns and compare each column with a frame-by-frame reference. A column is exact
 * where raw samples reach its frames, and otherwise rounds out to the complete base blocks it
 * touches. ramp_signal supplies a deterministic input and exact the reference for one range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "tonvel_dsp/analysis/overview/overview.hpp"

namespace {

using tonvel_dsp::analysis::overview::Column;
using tonvel_dsp::analysis::overview::Overview;

std::vector<float> ramp_signal(size_t n) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = std::sin(0.013f * i) * (0.2f + 0.8f * (i % 777) / 777.0f);
  return x;
}

// Reference column over frames [from, to): non-finite samples count as 0, and rms is the square
// root of the mean square summed in double. Callers pass only non-empty ranges.
Column exact(const std::vector<float>& x, size_t from, size_t to) {
  float lo = INFINITY, hi = -INFINITY;
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    const float v = std::isfinite(x[i]) ? x[i] : 0.0f;
    lo = std::min(lo, v), hi = std::max(hi, v), sum += double(v) * v;
  }
  return {lo, hi, static_cast<float>(std::sqrt(sum / double(to - from)))};
}

TEST(OverviewBuild, LevelsAndPending) {
  // 1000 frames at base 256 give 3 complete blocks (768 frames) and 232 pending; 3 entries are
  // fewer than the factor 4, so no second level forms.
  const Overview a = Overview::build(ramp_signal(1000), 256, 4);
  ASSERT_EQ(a.levels().size(), 1u);
  EXPECT_EQ(a.levels()[0].min.size(), 3u);
  EXPECT_EQ(a.pending_frames(), 232u);
  EXPECT_EQ(a.total_frames(), 1000u);

  const auto x = ramp_signal(1024);
  // 1024 frames give exactly 4 base blocks, which merge into one level-1 entry of 1024 frames,
  // leaving nothing pending.
  const Overview b = Overview::build(x, 256, 4);
  ASSERT_EQ(b.levels().size(), 2u);
  EXPECT_EQ(b.levels()[0].min.size(), 4u);
  ASSERT_EQ(b.levels()[1].min.size(), 1u);
  EXPECT_EQ(b.levels()[1].block, 1024u);
  const auto& l0 = b.levels()[0];
  EXPECT_EQ(b.levels()[1].min[0], *std::min_element(l0.min.begin(), l0.min.end()));
  EXPECT_EQ(b.levels()[1].max[0], *std::max_element(l0.max.begin(), l0.max.end()));
  // Float equality here demands that the merged sum of squares equals the left-to-right sum of the
  // four children.
  EXPECT_EQ(b.levels()[1].sum_squares[0],
            l0.sum_squares[0] + l0.sum_squares[1] + l0.sum_squares[2] + l0.sum_squares[3]);
  EXPECT_EQ(b.pending_frames(), 0u);
}

TEST(OverviewBuild, DegenerateBaseAndFactor) {
  // A base of 0 becomes 1 and a factor of 0 becomes 2, so the top level ends with a single entry
  // covering all 8 frames.
  const Overview o = Overview::build(ramp_signal(8), 0, 0);
  EXPECT_EQ(o.base_block(), 1u);
  EXPECT_EQ(o.factor(), 2u);
  ASSERT_EQ(o.levels().size(), 4u);  // 8, 4, 2 and 1 entries
  EXPECT_EQ(o.levels()[3].min.size(), 1u);
  EXPECT_EQ(o.levels()[3].block, 8u);
}

TEST(OverviewBuild, AppendInPiecesEqualsBuildAtOnce) {
  const auto x = ramp_signal(5000);
  // Starts empty; pieces of 333 frames (the last only 5) straddle the 64-frame block edges, so
  // append must carry partial blocks between calls and still match a whole build bit for bit.
  Overview pieces = Overview::build({}, 64, 4);
  for (size_t at = 0; at < x.size(); at += 333) {
    pieces.append(std::span<const float>(x).subspan(at, std::min<size_t>(333, x.size() - at)));
  }
  const Overview whole = Overview::build(x, 64, 4);
  ASSERT_EQ(pieces.levels().size(), whole.levels().size());
  for (size_t l = 0; l < whole.levels().size(); ++l) {
    EXPECT_EQ(pieces.levels()[l].min, whole.levels()[l].min);
    EXPECT_EQ(pieces.levels()[l].max, whole.levels()[l].max);
    EXPECT_EQ(pieces.levels()[l].sum_squares, whole.levels()[l].sum_squares);
  }
  EXPECT_EQ(pieces.total_frames(), 5000u);
}

TEST(OverviewSummarize, EmptyResults) {
  const auto x = ramp_signal(1000);
  const Overview o = Overview::build(x, 256, 4);
  // out starts non-empty to show that summarize clears it even when it produces no columns.
  std::vector<Column> out = {{1, 2, 3}};
  o.summarize(x, 0, 1000, 0, out);
  EXPECT_TRUE(out.empty());
  out = {{1, 2, 3}};
  // A start at the total frame count leaves nothing to summarize.
  o.summarize(x, 1000, 2000, 10, out);
  EXPECT_TRUE(out.empty());
  // A start after the end gives no columns rather than a reversed range.
  o.summarize(x, 500, 400, 10, out);
  EXPECT_TRUE(out.empty());
  const Overview empty = Overview::build({}, 256, 4);
  empty.summarize(std::nullopt, 0, 100, 4, out);
  EXPECT_TRUE(out.empty());
}

TEST(OverviewSummarize, WithRawSamplesColumnsAreExact) {
  const auto x = ramp_signal(70000);
  const Overview o = Overview::build(x, 256, 4);
  struct Case {
    uint64_t start, end;
    size_t columns;
  };
  // Covers one and several columns, an unaligned start, 10 frames over 3 columns, an end past the
  // signal (clipped to 70000) and columns narrower than a frame.
  const Case cases[] = {{0, 70000, 1}, {0, 70000, 7}, {123, 65000, 13}, {1000, 1010, 3},
                        {5, 100000, 9}, {69990, 70000, 20}};
  for (const Case& c : cases) {
    std::vector<Column> out;
    o.summarize(x, c.start, c.end, c.columns, out);
    ASSERT_EQ(out.size(), c.columns);
    const uint64_t stop = std::min<uint64_t>(c.end, 70000);
    // Column i spans [start + floor(g·i), start + ceil(g·(i+1))), at least one frame wide and
    // clipped to stop. For 1000..1010 over 3 columns, g = 10/3 gives 1000..1004, 1003..1007 and
    // 1006..1010, so neighbours share a frame a boundary falls inside. For 69990..70000 over 20
    // columns, g = 0.5 and columns 0 and 1 both cover frame 69990 alone.
    const double g = double(stop - c.start) / double(c.columns);
    for (size_t i = 0; i < c.columns; ++i) {
      const uint64_t lo = c.start + static_cast<uint64_t>(std::floor(g * i));
      const uint64_t hi = std::min<uint64_t>(
          std::max<uint64_t>(c.start + static_cast<uint64_t>(std::ceil(g * (i + 1))), lo + 1), stop);
      // A column left with no frames must come out as all zeros.
      if (lo >= hi) {
        EXPECT_EQ(out[i], (Column{0, 0, 0}));
        continue;
      }
      const Column want = exact(x, lo, hi);
      EXPECT_EQ(out[i].min, want.min) << c.start << " col " << i;
      EXPECT_EQ(out[i].max, want.max) << c.start << " col " << i;
      // min and max are sample values and must match exactly; only rms gets a tolerance.
      EXPECT_NEAR(out[i].rms, want.rms, 1e-6f) << c.start << " col " << i;
    }
  }
}

TEST(OverviewSummarize, WithoutRawSamplesColumnsRoundToBaseBlocks) {
  const auto x = ramp_signal(4096);
  // 4096 frames give 16 base blocks and 4 level-1 blocks of 1024, with nothing pending.
  const Overview o = Overview::build(x, 256, 4);
  std::vector<Column> out;
  // A column of frames 300 .. 700 stands for the blocks 256 .. 768.
  o.summarize(std::nullopt, 300, 700, 1, out);
  ASSERT_EQ(out.size(), 1u);
  const Column want = exact(x, 256, 768);
  EXPECT_EQ(out[0].min, want.min);
  EXPECT_EQ(out[0].max, want.max);
  EXPECT_NEAR(out[0].rms, want.rms, 1e-6f);
  // Too few raw samples behave as none.
  std::vector<Column> short_raw;
  // 500 raw frames reach neither 512 nor 700, the ends of the column's two parts, so both parts
  // fall back to their whole base blocks.
  o.summarize(std::span<const float>(x).subspan(0, 500), 300, 700, 1, short_raw);
  EXPECT_EQ(short_raw, out);
  // Aligned ranges are exact without raw samples.
  o.summarize(std::nullopt, 1024, 3072, 2, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].max, exact(x, 1024, 2048).max);
  EXPECT_EQ(out[1].min, exact(x, 2048, 3072).min);
}

TEST(OverviewSummarize, PendingFramesWithoutRawGiveEmptyColumns) {
  const auto x = ramp_signal(300);
  // 300 frames leave one complete base block and 44 pending frames that only raw samples can
  // describe.
  const Overview o = Overview::build(x, 256, 4);
  std::vector<Column> out;
  // Frames 256..300 lie past the last complete block, so without raw samples both columns read
  // nothing and come out as zeros.
  o.summarize(std::nullopt, 256, 300, 2, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (Column{0, 0, 0}));
  o.summarize(x, 256, 300, 1, out);
  EXPECT_EQ(out[0].max, exact(x, 256, 300).max);
}

// Columns of many sizes and offsets, on pyramids whose factor is a power of
// two and on one whose factor is not, with all, too few and no raw frames:
// every column covers exactly its frames (with raw frames) or the complete
// base blocks it touches (without).
TEST(OverviewSummarize, ColumnsMatchAReferenceEverywhere) {
  const auto x = ramp_signal(50000);
  // (256, 4) leaves 80 pending frames after 195 blocks; (100, 3) covers all 50000 frames with a
  // factor that is not a power of two; (1, 2) makes every frame its own block.
  for (const auto& [base, factor] : {std::pair<uint64_t, uint64_t>{256, 4}, {100, 3}, {1, 2}}) {
    const Overview o = Overview::build(x, base, factor);
    // End of the last complete base block, e.g. 195 * 256 = 49920 for base 256; frames past it
    // exist only in raw samples.
    const uint64_t complete = o.levels()[0].min.size() * base;
    uint32_t seed = 12345;
    // Linear congruential generator with a fixed seed, so each pyramid's 60 trials repeat on every
    // run; the top 24 bits of the state are reduced modulo below.
    auto next = [&](uint64_t below) {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<uint64_t>(seed >> 8) % below;
    };
    for (int trial = 0; trial < 60; ++trial) {
      const uint64_t start = next(50000);
      // end lies in start+1 .. 52000, so some ranges run past the 50000 frames and get clipped.
      const uint64_t end = start + 1 + next(52000 - start);
      // Every third trial uses 1 to 4 columns and the others 1 to 300, so column widths range from
      // thousands of frames to less than one.
      const size_t columns = 1 + static_cast<size_t>(next(trial % 3 == 0 ? 4 : 300));
      const uint64_t short_length = next(50000);
      // Mode 0 passes all raw frames, mode 1 a prefix of random length, mode 2 none.
      for (int mode = 0; mode < 3; ++mode) {
        std::optional<std::span<const float>> raw;
        if (mode == 0) raw = std::span<const float>(x);
        if (mode == 1) raw = std::span<const float>(x).subspan(0, short_length);
        std::vector<Column> out;
        o.summarize(raw, start, end, columns, out);
        ASSERT_EQ(out.size(), columns);
        const uint64_t stop = std::min<uint64_t>(end, 50000);
        const double g = double(stop - start) / double(columns);
        for (size_t i = 0; i < columns; ++i) {
          const uint64_t lo = start + static_cast<uint64_t>(std::floor(g * i));
          const uint64_t hi = std::min<uint64_t>(
              std::max<uint64_t>(start + static_cast<uint64_t>(std::ceil(g * (i + 1))), lo + 1), stop);
          // Frame by frame, as a part of a base block is read: raw when the
          // raw frames reach the part's end, else its whole complete block.
          float want_min = INFINITY, want_max = -INFINITY;
          double sum = 0;
          uint64_t count = 0;
          for (uint64_t p = lo; p < hi;) {
            // Splits the column at base-block edges, so each part p..q lies inside a single block.
            const uint64_t block_end = (p / base + 1) * base;
            const uint64_t q = std::min(hi, block_end);
            // A part is whole when it starts on a block edge, its block ends inside the column and
            // the block is complete; such a part is exact from the pyramid alone.
            const bool whole = p % base == 0 && block_end <= hi && block_end <= complete;
            const bool exact_part = whole || (raw && raw->size() >= q);
            // A part that is neither whole nor reached by raw frames widens to its whole block if
            // that block is complete, and otherwise contributes nothing. With base 256, column
            // 300..700 and no raw frames, 300..512 reads 256..512 and 512..700 reads 512..768.
            const uint64_t from = exact_part ? p : p / base * base;
            const uint64_t to = exact_part ? q : (block_end <= complete ? block_end : from);
            for (uint64_t f = from; f < to; ++f) {
              want_min = std::min(want_min, x[f]);
              want_max = std::max(want_max, x[f]);
              sum += double(x[f]) * x[f];
              ++count;
            }
            p = q;
          }
          // A column that read no frames is expected as all zeros.
          const Column want = count == 0 ? Column{0, 0, 0}
                                         : Column{want_min, want_max, static_cast<float>(std::sqrt(sum / double(count)))};
          ASSERT_EQ(out[i].min, want.min) << base << " " << start << " " << end << " col " << i << " mode " << mode;
          ASSERT_EQ(out[i].max, want.max) << base << " " << start << " " << end << " col " << i << " mode " << mode;
          ASSERT_NEAR(out[i].rms, want.rms, 1e-6f) << base << " " << start << " " << end << " col " << i;
        }
      }
    }
  }
}

TEST(OverviewBuild, NonFiniteSamplesCountAsZero) {
  std::vector<float> x(256, 0.5f);
  // NaN at frame 10 and infinity at frame 20 count as 0, so the block's min is 0 and its sum of
  // squares comes from the 254 frames of 0.5: 254 * 0.25 = 63.5.
  x[10] = NAN;
  x[20] = INFINITY;
  const Overview o = Overview::build(x, 256, 4);
  EXPECT_EQ(o.levels()[0].min[0], 0.0f);
  EXPECT_EQ(o.levels()[0].max[0], 0.5f);
  EXPECT_EQ(o.levels()[0].sum_squares[0], 254 * 0.25);
  std::vector<Column> out;
  // Frames 5..25 include both zeroed frames among 20, so rms is sqrt(18 * 0.25 / 20).
  o.summarize(x, 5, 25, 1, out);
  EXPECT_EQ(out[0].min, 0.0f);
  EXPECT_NEAR(out[0].rms, std::sqrt(18 * 0.25 / 20), 1e-6);
}

}  // namespace
