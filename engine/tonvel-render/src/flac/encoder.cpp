#include "flac/encoder.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include <fmt/format.h>

#include "flac/bit_writer.hpp"
#include "flac/crc.hpp"
#include "flac/stream_info.hpp"
#include "large_buffer.hpp"
#include "tonvel_base/md5.hpp"

namespace tonvel_render::flac {
namespace {

// A residual of this magnitude or more does not fit the 32-bit Rice
// alphabet, so its predictor order is not a candidate.
constexpr uint64_t kMaxResidualMagnitude = uint64_t{1} << 31;
// Subframe header (8 bits), coding method (2) and partition order (4).
constexpr uint64_t kFixedHeaderBits = 14;

uint32_t largest_rice_parameter(uint32_t bits) { return bits <= 16 ? 14 : 30; }
uint32_t rice_parameter_bits(uint32_t bits) { return bits <= 16 ? 4 : 5; }

// Candidate Rice parameters of one partition and their exact costs, filled
// for every parameter any partition of any order needs. Left uninitialised
// on purpose: planning fills every field it reads, and clearing the table
// for each of the twenty plans of a stereo block cost more than the rest.
struct Partition {
  uint64_t count;
  uint64_t sum;  // sum of the folded residuals
  uint32_t k0;
  std::array<uint32_t, 3> k;     // k0, k0 - 1, min(k0 + 1, largest)
  std::array<uint64_t, 3> cost;  // bits of the partition's residuals
  uint32_t candidates;
};

uint32_t floor_log2(uint64_t v) { return v <= 1 ? 0 : static_cast<uint32_t>(std::bit_width(v) - 1); }

// Sets the candidate parameters of a partition from its mean, in the order
// in which ties are broken: k0, then k0 - 1, then k0 + 1.
void choose_candidates(Partition& part, uint32_t largest) {
  part.k0 = std::min(floor_log2(part.sum / part.count), largest);
  part.candidates = 0;
  part.k[part.candidates++] = part.k0;
  if (part.k0 > 0) part.k[part.candidates++] = part.k0 - 1;
  const uint32_t up = std::min(part.k0 + 1, largest);
  if (up != part.k0) part.k[part.candidates++] = up;
}

// The residual range [begin, end) of partition `index` of a level whose
// partitions span `size` samples, as indices into the residual array (which
// starts at sample `order`).
std::pair<uint32_t, uint32_t> partition_range(uint32_t index, uint32_t size, uint32_t order) {
  const uint32_t begin = index == 0 ? 0 : index * size - order;
  return {begin, (index + 1) * size - order};
}

// Sum of u >> k over [begin, end). The fixed-length inner loop lets the
// compiler keep several vector accumulators busy at once.
template <class Acc>
uint64_t sum_shifted(const uint32_t* folded, uint32_t begin, uint32_t end, uint32_t k) {
  constexpr uint32_t kChunk = 16;
  std::array<Acc, kChunk> lanes{};
  uint32_t i = begin;
  for (; i + kChunk <= end; i += kChunk) {
    for (uint32_t l = 0; l < kChunk; ++l) lanes[l] += folded[i + l] >> k;
  }
  Acc sum = 0;
  for (; i < end; ++i) sum += folded[i] >> k;
  for (Acc lane : lanes) sum += lane;
  return sum;
}

struct FixedCandidate {
  uint64_t cost = 0;
  uint32_t partition_order = 0;
  std::vector<uint32_t> parameters;
};

// The cheapest partitioning of the folded residuals of one predictor order.
// Sums of u >> k are additive over partitions, so they are computed once on
// the finest level for each parameter that is a candidate anywhere, and the
// coarser levels add them up.
// A partition's cost with any of its candidate parameters is at least
// min over them of (sum + count) >> k plus count * k, since u >> k >=
// (u + 1) / 2^k - 1. Cheap, and enough to skip partition orders that
// cannot beat the best plan so far.
uint64_t cost_lower_bound(const Partition& part) {
  uint64_t bound = ~uint64_t{0};
  for (uint32_t c = 0; c < part.candidates; ++c) {
    const uint32_t k = part.k[c];
    bound = std::min(bound, ((part.sum + part.count) >> k) + part.count * (uint64_t{k} + 1) - part.count);
  }
  return bound;
}

// The cheapest partitioning of the folded residuals of one predictor order;
// partition orders whose lower bound exceeds `beat` are never costed
// exactly (they cannot be chosen), and a cost of ~0 means none could.
FixedCandidate best_partitioning(const uint32_t* folded, uint32_t n, uint32_t order, uint32_t bits,
                                 uint64_t largest_folded, uint64_t beat) {
  uint32_t max_q = 0;
  while (max_q + 1 <= kMaxPartitionOrder && n % (1u << (max_q + 1)) == 0 &&
         (n >> (max_q + 1)) > order) {
    ++max_q;
  }
  const uint32_t largest = largest_rice_parameter(bits);
  const uint32_t fine_count = 1u << max_q;
  const uint32_t fine_size = n >> max_q;

  // Levels stored one after the other: level q starts at 2^q - 1.
  std::array<Partition, (2u << kMaxPartitionOrder) - 1> parts;
  auto level = [&](uint32_t q) { return parts.data() + ((1u << q) - 1); };

  // Sums over one fine partition fit 32 bits when its values are small
  // enough, which lets the loops run four lanes wide.
  const bool narrow = uint64_t{fine_size} * largest_folded <= 0xFFFFFFFFull;
  auto fine_sum = [&](uint32_t j, uint32_t k) {
    const auto [begin, end] = partition_range(j, fine_size, order);
    return narrow ? sum_shifted<uint32_t>(folded, begin, end, k)
                  : sum_shifted<uint64_t>(folded, begin, end, k);
  };
  Partition* fine = level(max_q);
  for (uint32_t j = 0; j < fine_count; ++j) {
    const auto [begin, end] = partition_range(j, fine_size, order);
    fine[j].count = end - begin;
    fine[j].sum = fine_sum(j, 0);
  }
  for (uint32_t q = max_q; q-- > 0;) {
    Partition* coarse = level(q);
    const Partition* finer = level(q + 1);
    for (uint32_t j = 0; j < (1u << q); ++j) {
      coarse[j].count = finer[2 * j].count + finer[2 * j + 1].count;
      coarse[j].sum = finer[2 * j].sum + finer[2 * j + 1].sum;
    }
  }
  const uint64_t header_bits = kFixedHeaderBits + uint64_t{order} * bits;
  std::array<bool, kMaxPartitionOrder + 1> live{};
  for (uint32_t q = 0; q <= max_q; ++q) {
    uint64_t lower = header_bits;
    for (uint32_t j = 0; j < (1u << q); ++j) {
      choose_candidates(level(q)[j], largest);
      lower += rice_parameter_bits(bits) + cost_lower_bound(level(q)[j]);
    }
    live[q] = lower <= beat;
  }
  // Each fine partition sums u >> k only for the parameters that it or a
  // partition containing it has as a candidate; a coarse partition's cost
  // adds up its fine partitions' sums.
  std::array<std::array<uint64_t, 1u << kMaxPartitionOrder>, 32> shifted;  // [k][fine partition]
  for (uint32_t j = 0; j < fine_count; ++j) {
    uint32_t needed = 0;
    for (uint32_t q = 0; q <= max_q; ++q) {
      if (!live[q]) continue;
      const Partition& part = level(q)[j >> (max_q - q)];
      for (uint32_t c = 0; c < part.candidates; ++c) needed |= 1u << part.k[c];
    }
    for (; needed != 0; needed &= needed - 1) {
      const auto k = static_cast<uint32_t>(std::countr_zero(needed));
      shifted[k][j] = fine_sum(j, k);
    }
  }
  for (uint32_t q = 0; q <= max_q; ++q) {
    if (!live[q]) continue;
    const uint32_t span = 1u << (max_q - q);  // fine partitions per partition
    for (uint32_t p = 0; p < (1u << q); ++p) {
      Partition& part = level(q)[p];
      for (uint32_t c = 0; c < part.candidates; ++c) {
        const uint32_t k = part.k[c];
        uint64_t sum = 0;
        for (uint32_t j = p * span; j < (p + 1) * span; ++j) sum += shifted[k][j];
        part.cost[c] = sum + part.count * (uint64_t{k} + 1);
      }
    }
  }

  FixedCandidate best;
  best.cost = ~uint64_t{0};
  bool have = false;
  for (uint32_t q = 0; q <= max_q; ++q) {
    if (!live[q]) continue;
    uint64_t cost = header_bits;
    for (uint32_t j = 0; j < (1u << q); ++j) {
      const Partition& part = level(q)[j];
      uint32_t pick = 0;
      for (uint32_t c = 1; c < part.candidates; ++c) {
        if (part.cost[c] < part.cost[pick]) pick = c;
      }
      cost += rice_parameter_bits(bits) + part.cost[pick];
    }
    if (!have || cost < best.cost) {
      have = true;
      best.cost = cost;
      best.partition_order = q;
      best.parameters.clear();
      for (uint32_t j = 0; j < (1u << q); ++j) {
        const Partition& part = level(q)[j];
        uint32_t pick = 0;
        for (uint32_t c = 1; c < part.candidates; ++c) {
          if (part.cost[c] < part.cost[pick]) pick = c;
        }
        best.parameters.push_back(part.k[pick]);
      }
    }
  }
  return best;
}

// The fixed predictor of the format for one order: the residual of sample i.
template <uint32_t Order, class S>
S residual_at(const S* s, uint32_t i) {
  if constexpr (Order == 0) return s[i];
  if constexpr (Order == 1) return s[i] - s[i - 1];
  if constexpr (Order == 2) return s[i] - 2 * s[i - 1] + s[i - 2];
  if constexpr (Order == 3) return s[i] - 3 * s[i - 1] + 3 * s[i - 2] - s[i - 3];
  if constexpr (Order == 4) return s[i] - 4 * s[i - 1] + 6 * s[i - 2] - 4 * s[i - 3] + s[i - 4];
}

// The residuals of one order folded to unsigned (2r for r >= 0, -2r - 1
// below), computed in one pass, with samples held as S. Returns the bitwise
// OR of the residuals' magnitudes (at least the largest magnitude), which
// bounds the folded values.
template <uint32_t Order, class S>
uint64_t fold_order(const S* s, uint32_t n, uint32_t* folded) {
  using U = std::make_unsigned_t<S>;
  constexpr int kSignShift = sizeof(S) * 8 - 1;
  U magnitude = 0;
  for (uint32_t i = Order; i < n; ++i) {
    const S r = residual_at<Order>(s, i);
    const S sign = r >> kSignShift;
    magnitude |= static_cast<U>((r ^ sign) - sign);
    folded[i - Order] = static_cast<uint32_t>((static_cast<U>(r) << 1) ^ static_cast<U>(sign));
  }
  return magnitude;
}

template <class S>
uint64_t fold_residuals(const S* s, uint32_t n, uint32_t order, uint32_t* folded) {
  switch (order) {
    case 0: return fold_order<0>(s, n, folded);
    case 1: return fold_order<1>(s, n, folded);
    case 2: return fold_order<2>(s, n, folded);
    case 3: return fold_order<3>(s, n, folded);
    default: return fold_order<4>(s, n, folded);
  }
}

// Samples below 2^26 in magnitude give fixed residuals below 16 * 2^26 =
// 2^30 at every order, and every partial sum of the predictors stays in
// that bound, so 32-bit arithmetic is exact and runs twice as wide. The
// writer's samples are at most 25 bits (a 24-bit side channel).
constexpr int64_t kNarrowSampleLimit = int64_t{1} << 26;

// Copies the block to 32 bits; false when a sample is outside the narrow
// range (the copy is then unused).
bool narrow_copy(std::span<const int64_t> block, PlanScratch& scratch) {
  scratch.narrow.resize(block.size());
  uint64_t outside = 0;
  for (size_t i = 0; i < block.size(); ++i) {
    // Zero exactly when -2^26 <= v < 2^26.
    outside |= static_cast<uint64_t>(block[i] + kNarrowSampleLimit) >> 27;
    scratch.narrow[i] = static_cast<int32_t>(block[i]);
  }
  return outside == 0;
}

// Folds the residuals of `order`, narrowing the samples when that is exact.
uint64_t fold_block(std::span<const int64_t> block, bool narrow, uint32_t order, PlanScratch& scratch) {
  const auto n = static_cast<uint32_t>(block.size());
  scratch.folded.resize(n);
  if (narrow) return fold_residuals(scratch.narrow.data(), n, order, scratch.folded.data());
  return fold_residuals(block.data(), n, order, scratch.folded.data());
}

template <uint32_t Order>
void residuals_of_order(const int64_t* s, uint32_t count, int64_t* out) {
  for (uint32_t i = Order; i < count; ++i) out[i - Order] = residual_at<Order>(s, i);
}

}  // namespace

void fixed_residual(const int64_t* s, uint32_t count, uint32_t order, int64_t* out) {
  switch (order) {
    case 0: residuals_of_order<0>(s, count, out); break;
    case 1: residuals_of_order<1>(s, count, out); break;
    case 2: residuals_of_order<2>(s, count, out); break;
    case 3: residuals_of_order<3>(s, count, out); break;
    case 4: residuals_of_order<4>(s, count, out); break;
    default: break;
  }
}

Subframe plan_subframe(std::span<const int64_t> block, uint32_t bits, PlanScratch& scratch) {
  const auto n = static_cast<uint32_t>(block.size());
  Subframe best;
  if (std::all_of(block.begin(), block.end(), [&](int64_t v) { return v == block.front(); })) {
    best.kind = SubframeKind::Constant;
    best.cost_bits = uint64_t{bits} + 8;
    return best;
  }
  best.kind = SubframeKind::Verbatim;
  best.cost_bits = uint64_t{n} * bits + 8;

  // Every order is considered, but order 2 (usually the best for music)
  // first, so that its cost lets the others skip hopeless partitionings.
  // The choice below still runs in order, lowest order winning ties.
  const bool narrow = narrow_copy(block, scratch);
  const uint32_t last_order = std::min(n - 1, kMaxPredictorOrder);
  std::array<FixedCandidate, kMaxPredictorOrder + 1> candidates;
  std::array<bool, kMaxPredictorOrder + 1> usable{};
  uint64_t beat = best.cost_bits;
  const uint32_t first = std::min<uint32_t>(2, last_order);
  for (uint32_t step = 0; step <= last_order; ++step) {
    const uint32_t order = step == 0 ? first : (step <= first ? step - 1 : step);
    const uint64_t magnitude = fold_block(block, narrow, order, scratch);
    if (magnitude >= kMaxResidualMagnitude) continue;
    candidates[order] = best_partitioning(scratch.folded.data(), n, order, bits, 2 * magnitude + 1, beat);
    usable[order] = true;
    beat = std::min(beat, candidates[order].cost);
  }
  for (uint32_t order = 0; order <= last_order; ++order) {
    if (usable[order] && candidates[order].cost < best.cost_bits) {
      best.kind = SubframeKind::Fixed;
      best.order = order;
      best.partition_order = candidates[order].partition_order;
      best.rice_parameters = std::move(candidates[order].parameters);
      best.cost_bits = candidates[order].cost;
    }
  }
  return best;
}

namespace {

struct RateCode {
  uint32_t rate;
  uint8_t code;
};
// Sample rates the frame header can name; any other rate is code 0 (read
// from STREAMINFO).
constexpr std::array<RateCode, 11> kRateCodes{{{88200, 1}, {176400, 2}, {192000, 3}, {8000, 4},
                                                {16000, 5}, {22050, 6}, {24000, 7}, {32000, 8},
                                                {44100, 9}, {48000, 10}, {96000, 11}}};

uint8_t rate_code(uint32_t rate) {
  for (const RateCode& r : kRateCodes) {
    if (r.rate == rate) return r.code;
  }
  return 0;
}

uint8_t sample_size_code(uint32_t bits) { return bits == 16 ? 4 : 6; }

// The frame index in the UTF-8-like code extended to 36 bits.
void append_frame_number(std::vector<uint8_t>& out, uint64_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<uint8_t>(value));
    return;
  }
  // Continuation bytes carry 6 bits each; the lead byte of a sequence of
  // n + 1 bytes has n + 1 high one bits and room for 6 - n value bits.
  unsigned continuation = 1;
  while (continuation < 6 && value >= (uint64_t{1} << (6 - continuation + 6 * continuation))) {
    ++continuation;
  }
  const auto lead_mark = static_cast<uint8_t>(0xFF00 >> (continuation + 1));
  out.push_back(static_cast<uint8_t>(lead_mark | (value >> (6 * continuation))));
  for (unsigned i = continuation; i-- > 0;) {
    out.push_back(static_cast<uint8_t>(0x80 | ((value >> (6 * i)) & 0x3F)));
  }
}

void append_frame_header(std::vector<uint8_t>& out, uint32_t block_size, uint32_t rate,
                         uint8_t assignment, uint32_t bits, uint64_t frame_index) {
  const size_t start = out.size();
  out.push_back(0xFF);
  out.push_back(0xF8);
  const uint8_t size_code = block_size == kBlockSize ? 12 : (block_size <= 256 ? 6 : 7);
  out.push_back(static_cast<uint8_t>((size_code << 4) | rate_code(rate)));
  out.push_back(static_cast<uint8_t>((assignment << 4) | (sample_size_code(bits) << 1)));
  append_frame_number(out, frame_index);
  if (size_code == 6) {
    out.push_back(static_cast<uint8_t>(block_size - 1));
  } else if (size_code == 7) {
    out.push_back(static_cast<uint8_t>((block_size - 1) >> 8));
    out.push_back(static_cast<uint8_t>(block_size - 1));
  }
  out.push_back(crc8(out.data() + start, out.size() - start));
}

void write_subframe(BitWriter& writer, std::span<const int64_t> block, uint32_t bits,
                    const Subframe& plan, PlanScratch& scratch) {
  switch (plan.kind) {
    case SubframeKind::Constant:
      writer.put(0x00, 8);
      writer.put(static_cast<uint64_t>(block.front()), bits);
      return;
    case SubframeKind::Verbatim:
      writer.put(0x02, 8);
      for (int64_t s : block) writer.put(static_cast<uint64_t>(s), bits);
      return;
    case SubframeKind::Fixed:
      break;
  }
  const auto n = static_cast<uint32_t>(block.size());
  writer.put(0x10 | (plan.order << 1), 8);
  for (uint32_t i = 0; i < plan.order; ++i) writer.put(static_cast<uint64_t>(block[i]), bits);
  writer.put(bits <= 16 ? 0 : 1, 2);
  writer.put(plan.partition_order, 4);
  const bool narrow = narrow_copy(block, scratch);
  fold_block(block, narrow, plan.order, scratch);
  const uint32_t size = n >> plan.partition_order;
  const unsigned parameter_bits = rice_parameter_bits(bits);
  for (uint32_t j = 0; j < (1u << plan.partition_order); ++j) {
    const uint32_t k = plan.rice_parameters[j];
    writer.put(k, parameter_bits);
    const auto [begin, end] = partition_range(j, size, plan.order);
    for (uint32_t i = begin; i < end; ++i) writer.put_rice(scratch.folded[i], k);
  }
}

// The MD5 input of one block: every sample, frame by frame, as its low
// bytes in little-endian order.
template <uint32_t Bytes>
void interleave_le(const std::array<std::vector<int64_t>, 4>& blocks, uint32_t channels,
                   uint32_t count, uint8_t* p) {
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t c = 0; c < channels; ++c) {
      const auto v = static_cast<uint64_t>(blocks[c][i]);
      for (uint32_t b = 0; b < Bytes; ++b) *p++ = static_cast<uint8_t>(v >> (8 * b));
    }
  }
}

void feed_md5(tonvel_base::md5::Md5& digest, const std::array<std::vector<int64_t>, 4>& blocks, uint32_t channels,
              uint32_t count, uint32_t bytes_per_sample, std::vector<uint8_t>& buffer) {
  buffer.resize(size_t{count} * channels * bytes_per_sample);
  if (bytes_per_sample == 2) {
    interleave_le<2>(blocks, channels, count, buffer.data());
  } else {
    interleave_le<3>(blocks, channels, count, buffer.data());
  }
  digest.update(buffer.data(), buffer.size());
}

[[nodiscard]] std::expected<void, std::string> check_stream(uint32_t channels, uint32_t sample_rate, uint32_t bits) {
  if (channels != 1 && channels != 2) {
    return std::unexpected(std::string("the FLAC writer supports one or two channels"));
  }
  if (bits != 16 && bits != 24) {
    return std::unexpected(std::string("the FLAC writer supports 16 or 24 bits per sample"));
  }
  if (sample_rate == 0 || sample_rate > kMaxStreamRate) {
    return std::unexpected(fmt::format("sample rate {} Hz cannot be stored in FLAC", sample_rate));
  }
  return {};
}

// True when every sample lies in [-2^(bits-1), 2^(bits-1) - 1].
bool samples_fit(const int32_t* samples, uint64_t count, uint32_t bits) {
  const uint32_t offset = uint32_t{1} << (bits - 1);
  uint32_t outside = 0;
  for (uint64_t i = 0; i < count; ++i) outside |= (static_cast<uint32_t>(samples[i]) + offset) >> bits;
  return outside == 0;
}

[[nodiscard]] std::expected<void, std::string> check_input(std::span<const std::vector<int32_t>> channels,
                                                           uint32_t sample_rate, uint32_t bits) {
  if (auto ok = check_stream(static_cast<uint32_t>(channels.size()), sample_rate, bits); !ok) return ok;
  for (const std::vector<int32_t>& channel : channels) {
    if (channel.size() != channels.front().size()) {
      return std::unexpected(std::string("channels have different lengths"));
    }
  }
  if (channels.front().size() >= kMaxTotalFrames) {
    return std::unexpected(std::string("too many samples for a FLAC stream"));
  }
  for (const std::vector<int32_t>& channel : channels) {
    if (!samples_fit(channel.data(), channel.size(), bits)) {
      return std::unexpected(fmt::format("a sample does not fit {} bits", bits));
    }
  }
  return {};
}

}  // namespace

std::expected<StreamEncoder, std::string> StreamEncoder::open(uint32_t channels,
                                                             uint32_t sample_rate, uint32_t bits) {
  if (auto ok = check_stream(channels, sample_rate, bits); !ok) return std::unexpected(ok.error());
  StreamEncoder encoder;
  encoder.channels_ = channels;
  encoder.sample_rate_ = sample_rate;
  encoder.bits_ = bits;
  for (uint32_t c = 0; c < channels; ++c) encoder.blocks_[c].resize(kBlockSize);
  return encoder;
}

std::expected<void, std::string> StreamEncoder::push(std::span<const int32_t* const> channels,
                                                     uint64_t frames, std::vector<uint8_t>& out) {
  if (total_ + frames >= kMaxTotalFrames) {
    return std::unexpected(std::string("too many samples for a FLAC stream"));
  }
  for (uint32_t c = 0; c < channels_; ++c) {
    if (!samples_fit(channels[c], frames, bits_)) {
      return std::unexpected(fmt::format("a sample does not fit {} bits", bits_));
    }
  }
  uint64_t done = 0;
  while (done < frames) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(kBlockSize - filled_, frames - done));
    for (uint32_t c = 0; c < channels_; ++c) {
      std::copy_n(channels[c] + done, n, blocks_[c].begin() + filled_);
    }
    filled_ += n;
    done += n;
    total_ += n;
    if (filled_ == kBlockSize) code_block(out);
  }
  return {};
}

void StreamEncoder::code_block(std::vector<uint8_t>& out) {
  const uint32_t n = filled_;
  feed_md5(digest_, blocks_, channels_, n, (bits_ + 7) / 8, md5_buffer_);

  std::array<std::span<const int64_t>, 2> coded;
  std::array<uint32_t, 2> coded_bits{bits_, bits_};
  std::array<Subframe, 2> plans;
  uint8_t assignment = 0;
  const std::span<const int64_t> left(blocks_[0].data(), n);
  if (channels_ == 1) {
    coded[0] = left;
    plans[0] = plan_subframe(coded[0], bits_, scratch_);
  } else {
    const std::span<const int64_t> right(blocks_[1].data(), n);
    blocks_[2].resize(n);
    blocks_[3].resize(n);
    for (uint32_t i = 0; i < n; ++i) {
      blocks_[2][i] = (left[i] + right[i]) >> 1;
      blocks_[3][i] = left[i] - right[i];
    }
    Subframe l = plan_subframe(left, bits_, scratch_);
    Subframe r = plan_subframe(right, bits_, scratch_);
    Subframe mid = plan_subframe(blocks_[2], bits_, scratch_);
    Subframe side = plan_subframe(blocks_[3], bits_ + 1, scratch_);
    if (mid.cost_bits + side.cost_bits < l.cost_bits + r.cost_bits) {
      assignment = 10;
      coded = {blocks_[2], blocks_[3]};
      coded_bits[1] = bits_ + 1;
      plans = {std::move(mid), std::move(side)};
    } else {
      assignment = 1;
      coded = {left, right};
      plans = {std::move(l), std::move(r)};
    }
  }

  const size_t frame_start = out.size();
  append_frame_header(out, n, sample_rate_, assignment, bits_, index_);
  BitWriter writer(out);
  for (uint32_t c = 0; c < channels_; ++c) {
    write_subframe(writer, coded[c], coded_bits[c], plans[c], scratch_);
  }
  writer.align();
  const uint16_t crc = crc16(out.data() + frame_start, out.size() - frame_start);
  out.push_back(static_cast<uint8_t>(crc >> 8));
  out.push_back(static_cast<uint8_t>(crc));

  const auto frame_bytes =
      static_cast<uint32_t>(std::min<size_t>(out.size() - frame_start, kMaxFrameSizeField));
  min_frame_ = index_ == 0 ? frame_bytes : std::min(min_frame_, frame_bytes);
  max_frame_ = std::max(max_frame_, frame_bytes);
  ++index_;
  filled_ = 0;
}

std::array<uint8_t, kStreamHeaderBytes> StreamEncoder::finish(std::vector<uint8_t>& out) {
  if (filled_ > 0) code_block(out);
  StreamInfo info;
  info.min_frame_bytes = min_frame_;
  info.max_frame_bytes = max_frame_;
  info.sample_rate = sample_rate_;
  info.channels = channels_;
  info.bits_per_sample = bits_;
  info.total_frames = total_;
  info.md5 = digest_.finish();
  std::array<uint8_t, kStreamHeaderBytes> header{};
  write_stream_header(info, header.data());
  return header;
}

std::expected<std::vector<uint8_t>, std::string> encode(
    std::span<const std::vector<int32_t>> channels, uint32_t sample_rate, uint32_t bits) {
  if (auto ok = check_input(channels, sample_rate, bits); !ok) return std::unexpected(ok.error());
  auto encoder = StreamEncoder::open(static_cast<uint32_t>(channels.size()), sample_rate, bits);
  if (!encoder) return std::unexpected(encoder.error());

  const uint64_t total = channels.front().size();
  std::vector<uint8_t> out;
  // Room for every frame coded verbatim (the most a plan can cost) plus its
  // header and CRC, so the stream is written without moving it.
  const uint64_t blocks = (total + kBlockSize - 1) / kBlockSize;
  reserve_large(out, kStreamHeaderBytes + total * channels.size() * (bits + 1) / 8 +
              blocks * (kMaxFrameHeaderBytes + 2 + channels.size() * 2));
  out.resize(kStreamHeaderBytes);
  std::array<const int32_t*, 2> starts{};
  for (size_t c = 0; c < channels.size(); ++c) starts[c] = channels[c].data();
  if (auto pushed = encoder->push(std::span(starts.data(), channels.size()), total, out); !pushed) {
    return std::unexpected(pushed.error());
  }
  const auto header = encoder->finish(out);
  std::copy(header.begin(), header.end(), out.begin());
  return out;
}

}  // namespace tonvel_render::flac
