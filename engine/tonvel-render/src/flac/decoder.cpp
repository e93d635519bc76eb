/*
 * Decodes a FLAC stream into 32-bit samples per channel. Bytes come from a ByteSource through a
 * read-ahead Window, and each decoded frame goes to a BlockSink. decode_stream checks the stream
 * marker, reads metadata up to the last block, reports the format to the sink, then loops over
 * frames. For each frame, decode_frame parses the header, reads every channel's subframe with
 * BitReader (warm-up, residual, prediction), checks the CRC-16 and undoes stereo decorrelation.
 * The samples are then narrowed to int32, fed to an MD5 digest and passed to the sink before the
 * window advances past the frame.
 */
#include "flac/decoder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "flac/crc.hpp"
#include "flac/stream_info.hpp"
#include "large_buffer.hpp"
#include "tonvel_base/md5.hpp"

namespace tonvel_render::flac {
namespace {

using Error = std::unexpected<std::string>;

// Builds the error value of every failing check; ran_out compares some of these texts, so the
// truncation messages must keep their exact wording.
Error fail(const char* message) { return Error(std::string(message)); }

// Samples of a subframe are kept in 64 bits; predictions use wrapping
// arithmetic so that a corrupt stream gives wrong samples (caught by the MD5
// when the stream has one), never undefined behaviour.
int64_t wrap_add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t wrap_sub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t wrap_mul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// Used to restore wasted bits; the shift runs on the unsigned value so a negative or corrupt
// sample shifts without overflow.
int64_t wrap_shl(int64_t a, unsigned s) { return static_cast<int64_t>(static_cast<uint64_t>(a) << s); }

// Fixed predictors of order 1 to 4, with `s` pointing at the sample being predicted and reading
// those before it: order 2 extends the line through the last two samples, so s[-1] = 10 and s[-2]
// = 7 predict 13.
template <uint32_t Order>
int64_t fixed_prediction(const int64_t* s) {
  if constexpr (Order == 1) return s[-1];
  if constexpr (Order == 2) return wrap_sub(wrap_mul(2, s[-1]), s[-2]);
  if constexpr (Order == 3) return wrap_add(wrap_sub(wrap_mul(3, s[-1]), wrap_mul(3, s[-2])), s[-3]);
  if constexpr (Order == 4) {
    return wrap_sub(wrap_add(wrap_sub(wrap_mul(4, s[-1]), wrap_mul(6, s[-2])), wrap_mul(4, s[-3])), s[-4]);
  }
  // Order 0 predicts zero, so each sample equals its residual.
  return 0;
}

template <uint32_t Order>
void predict_fixed_order(std::vector<int64_t>& s, const std::vector<int64_t>& residual) {
  // The first Order samples are the warm-up already read, so residual[0] belongs to sample Order,
  // hence the offset.
  for (size_t i = Order; i < s.size(); ++i) {
    s[i] = wrap_add(residual[i - Order], fixed_prediction<Order>(s.data() + i));
  }
}

void predict_fixed(std::vector<int64_t>& s, uint32_t order, const std::vector<int64_t>& residual) {
  switch (order) {
    case 0: predict_fixed_order<0>(s, residual); break;
    case 1: predict_fixed_order<1>(s, residual); break;
    case 2: predict_fixed_order<2>(s, residual); break;
    case 3: predict_fixed_order<3>(s, residual); break;
    // read_subframe only passes orders 0 to 4, so default handles order 4 alone.
    default: predict_fixed_order<4>(s, residual); break;
  }
}

// Sample i is its residual plus the coefficient-weighted sum of the `order` samples before it
// (coefficient 0 weighs the nearest), shifted right by `shift`. Products and sum wrap in unsigned
// 64 bits; the cast back makes the shift arithmetic, so a sum of -7 with shift 1 gives -4.
void predict_lpc(std::vector<int64_t>& s, std::span<const int64_t> coefficients, unsigned shift,
                 const std::vector<int64_t>& residual) {
  const size_t order = coefficients.size();
  for (size_t i = order; i < s.size(); ++i) {
    uint64_t sum = 0;
    for (size_t j = 0; j < order; ++j) {
      sum += static_cast<uint64_t>(coefficients[j]) * static_cast<uint64_t>(s[i - 1 - j]);
    }
    s[i] = wrap_add(residual[i - order], static_cast<int64_t>(sum) >> shift);
  }
}

// What decode_frame needs from a frame header: samples per channel, the 4-bit channel assignment
// code, and where the subframes begin, measured from the start of `bytes`.
struct FrameHeader {
  uint32_t block_size = 0;
  uint32_t assignment = 0;
  size_t end = 0;  // offset of the first subframe byte
};

// Parses and checks the frame header at `pos`, in the order the checks are
// documented for callers.
[[nodiscard]] std::expected<FrameHeader, std::string> read_frame_header(std::span<const uint8_t> bytes, size_t pos,
                                                                        uint32_t stream_bits,
                                                                        uint32_t stream_channels) {
  const uint8_t* h = bytes.data() + pos;
  const size_t left = bytes.size() - pos;
  // The first four bytes hold the sync code, block size and rate codes, channel assignment and
  // sample size code.
  if (left < 4) return fail("truncated FLAC frame header");
  if (h[0] != 0xFF || (h[1] != 0xF8 && h[1] != 0xF9)) return fail("lost synchronisation in FLAC stream");
  const uint32_t size_code = h[2] >> 4;
  const uint32_t rate_code = h[2] & 0x0F;
  const uint32_t assignment = h[3] >> 4;
  const uint32_t sample_size_code = (h[3] >> 1) & 7;
  // Rejects the reserved bit after the sample size code, rate code 15 and sample size code 3.
  if ((h[3] & 1) != 0 || rate_code == 15 || sample_size_code == 3) {
    return fail("reserved bits set in FLAC frame header");
  }
  if (left < 5) return fail("truncated FLAC frame header");
  const uint8_t lead = h[4];
  // The frame number uses a UTF-8-like length prefix: a lead of 0xE2 has three leading ones, so
  // two bytes follow; a lead of 10xxxxxx cannot start a number, and 0xFF would need seven.
  if ((lead & 0xC0) == 0x80) return fail("invalid frame number in FLAC stream");
  const auto following = static_cast<size_t>(lead < 0x80 ? 0 : std::countl_one(lead) - 1);
  if (following > 6) return fail("invalid frame number in FLAC stream");
  // `at` counts header bytes consumed so far, measured from h.
  size_t at = 5 + following;

  uint32_t block_size = 0;
  if (size_code == 0) return fail("reserved block size");
  // Block size codes: 1 is 192; 2 to 5 give 576, 1152, 2304 and 4608; 6 and 7 store the size minus
  // one in 8 or 16 bits after the frame number; 8 to 15 give 256 up to 32768.
  if (size_code == 1) {
    block_size = 192;
  } else if (size_code <= 5) {
    block_size = 576u << (size_code - 2);
  } else if (size_code == 6) {
    if (at + 1 > left) return fail("truncated FLAC frame header");
    block_size = uint32_t{h[at]} + 1;
    at += 1;
  } else if (size_code == 7) {
    if (at + 2 > left) return fail("truncated FLAC frame header");
    block_size = ((uint32_t{h[at]} << 8) | h[at + 1]) + 1;
    at += 2;
  } else {
    block_size = 256u << (size_code - 8);
  }
  // The frame's own rate is skipped: the stream's rate is STREAMINFO's.
  if (rate_code == 12) at += 1;
  if (rate_code == 13 || rate_code == 14) at += 2;
  if (at + 1 > left) return fail("truncated FLAC frame header");
  // The CRC-8 covers every header byte before it, including the skipped frame number and rate
  // bytes.
  if (h[at] != crc8(h, at)) return fail("FLAC frame header CRC mismatch");
  at += 1;

  // Indexed by sample size code; code 0 defers to STREAMINFO, and the zero entries are codes
  // rejected before use.
  static constexpr std::array<uint32_t, 8> kSampleSizes{0, 8, 12, 0, 16, 20, 24, 0};
  if (sample_size_code == 7) return fail("unsupported sample size in FLAC frame");
  const uint32_t bits = sample_size_code == 0 ? stream_bits : kSampleSizes[sample_size_code];
  if (bits != stream_bits) return fail("FLAC stream changes sample size mid-stream");
  // Codes 0 to 7 mean that many channels plus one, stored independently; 8, 9 and 10 are the
  // stereo pairs handled by undo_decorrelation, and higher codes are rejected.
  const uint32_t channels = assignment <= 7 ? assignment + 1 : 2;
  if (assignment > 10 || channels != stream_channels) {
    return fail("FLAC frame channel layout does not match the stream");
  }
  return FrameHeader{block_size, assignment, pos + at};
}

// Scratch of one decode: the residual and the coefficients of the subframe
// being read.
struct SubframeScratch {
  // Reused across subframes so its capacity is kept; cleared before each read.
  std::vector<int64_t> residual;
  // Sized for the highest LPC order, 32 (subframe type 63).
  std::array<int64_t, 32> coefficients{};
};

// Reads `order` raw signed samples of `bits` each into the start of out, which the caller has
// already sized; a verbatim subframe calls it with order = block_size.
[[nodiscard]] std::expected<void, std::string> read_warm_up(BitReader& reader, uint32_t order, uint32_t bits,
                                                            std::vector<int64_t>& out) {
  for (uint32_t i = 0; i < order; ++i) {
    auto v = reader.signed_value(bits);
    if (!v) return Error(v.error());
    out[i] = *v;
  }
  return {};
}

// Reads one subframe into out as block_size samples. `bits` is the channel's width, one more than
// the stream's for a side channel. The header byte holds a zero padding bit, a 6-bit type and a
// flag for wasted bits: low zero bits shifted out of every sample, counted in unary plus one and
// shifted back in at the end.
[[nodiscard]] std::expected<void, std::string> read_subframe(BitReader& reader, uint32_t block_size, uint32_t bits,
                                                             std::vector<int64_t>& out, SubframeScratch& scratch) {
  auto header = reader.get(8);
  if (!header) return Error(header.error());
  if ((*header & 0x80) != 0) return fail("subframe padding bit is set");
  const uint32_t type = (*header >> 1) & 0x3F;
  uint32_t wasted = 0;
  if ((*header & 1) != 0) {
    auto zeros = reader.unary();
    if (!zeros) return Error(zeros.error());
    // At least one bit per sample must remain: with 16 bits, up to 15 wasted bits are accepted.
    if (*zeros + 1 >= bits) return fail("invalid wasted bits count");
    wasted = static_cast<uint32_t>(*zeros + 1);
  }
  const uint32_t sample_bits = bits - wasted;
  // Every kind below writes all block_size samples.
  out.resize(block_size);

  // Type 0: one value repeated across the whole block.
  if (type == 0) {
    auto v = reader.signed_value(sample_bits);
    if (!v) return Error(v.error());
    std::fill(out.begin(), out.end(), *v);
  } else if (type == 1) {
    if (auto ok = read_warm_up(reader, block_size, sample_bits, out); !ok) return ok;
  } else if (type >= 8 && type <= 12) {
    // Types 8 to 12 are fixed predictors of order 0 to 4.
    const uint32_t order = type - 8;
    if (order > block_size) return fail("fixed predictor order exceeds block size");
    if (auto ok = read_warm_up(reader, order, sample_bits, out); !ok) return ok;
    scratch.residual.clear();
    if (auto ok = read_residual(reader, order, block_size, scratch.residual); !ok) return ok;
    // The check guarantees the predictor's indexing into residual stays within the values read.
    if (scratch.residual.size() + order != block_size) return fail("subframe length mismatch");
    predict_fixed(out, order, scratch.residual);
  } else if (type >= 32) {
    // Types 32 to 63 are LPC of order 1 to 32.
    const uint32_t order = type - 31;
    if (order > block_size) return fail("LPC order exceeds block size");
    if (auto ok = read_warm_up(reader, order, sample_bits, out); !ok) return ok;
    auto precision = reader.get(4);
    if (!precision) return Error(precision.error());
    // The field stores coefficient width minus one; 15 is reserved, so coefficients are 1 to 15
    // bits wide.
    if (*precision == 15) return fail("invalid LPC precision");
    auto shift = reader.signed_value(5);
    if (!shift) return Error(shift.error());
    // Of the 5-bit signed range, only shifts 0 to 15 are accepted.
    if (*shift < 0) return fail("negative LPC shift");
    for (uint32_t j = 0; j < order; ++j) {
      auto c = reader.signed_value(*precision + 1);
      if (!c) return Error(c.error());
      scratch.coefficients[j] = *c;
    }
    scratch.residual.clear();
    if (auto ok = read_residual(reader, order, block_size, scratch.residual); !ok) return ok;
    if (scratch.residual.size() + order != block_size) return fail("subframe length mismatch");
    predict_lpc(out, std::span<const int64_t>(scratch.coefficients.data(), order),
                static_cast<unsigned>(*shift), scratch.residual);
  } else {
    // Types 2 to 7 and 13 to 31.
    return fail("reserved subframe type");
  }
  // With two wasted bits, a decoded 3 becomes 12.
  if (wasted > 0) {
    for (int64_t& s : out) s = wrap_shl(s, wasted);
  }
  return {};
}

// Turns the two coded channels of a stereo frame back into left and right in place, a being
// channel 0 and b channel 1; independent layouts fall to the default and stay as read.
void undo_decorrelation(uint32_t assignment, std::vector<int64_t>& a, std::vector<int64_t>& b) {
  const size_t n = a.size();
  switch (assignment) {
    case 8:  // left, side
      // right = left - side: left 5 and side 2 give right 3.
      for (size_t i = 0; i < n; ++i) b[i] = wrap_sub(a[i], b[i]);
      break;
    case 9:  // side, right
      // left = side + right.
      for (size_t i = 0; i < n; ++i) a[i] = wrap_add(a[i], b[i]);
      break;
    case 10:  // mid, side
      // Mid lost its low bit when halved; side's low bit restores it, since left + right and left
      // - right share parity. Mid 3 and side 1 give 7, so left is (7 + 1) >> 1 = 4 and right is (7
      // - 1) >> 1 = 3.
      for (size_t i = 0; i < n; ++i) {
        const int64_t side = b[i];
        const int64_t mid = static_cast<int64_t>((static_cast<uint64_t>(a[i]) << 1) |
                                                 static_cast<uint64_t>(side & 1));
        a[i] = wrap_add(mid, side) >> 1;
        b[i] = wrap_sub(mid, side) >> 1;
      }
      break;
    default:
      break;
  }
}

// Bytes read ahead while decoding frames: many frames of any ordinary
// stream, so the source is asked rarely.
constexpr size_t kReadAhead = size_t{1} << 20;

// The bytes of a stream, read ahead into a window that holds at least what
// the step being decoded needs. Every check of the decoder then sees the
// same bytes it would see in the whole stream: a step that ran out of bytes
// before the stream's end is simply retried with a larger window.
class Window {
 public:
  explicit Window(ByteSource& source) : source_(source) {}

  // Makes `count` bytes from the current position available, or all that
  // remain.
  [[nodiscard]] std::expected<void, std::string> ensure(size_t count) {
    // Once the source has reported its end nothing more can arrive, so a short view is then final.
    if (end_ - pos_ >= count || ended_) return {};
    if (buffer_.size() - pos_ < count) {
      // Too little room after the position: what is held moves to the
      // front (at most once per buffer's worth of bytes consumed).
      std::copy(buffer_.begin() + static_cast<ptrdiff_t>(pos_), buffer_.begin() + static_cast<ptrdiff_t>(end_),
                buffer_.begin());
      end_ -= pos_;
      pos_ = 0;
      // The buffer starts empty, so the first call allocates at least twice the read-ahead; a
      // larger request, as from the retry in decode_stream, grows it to fit.
      if (buffer_.size() < count) buffer_.resize(std::max(count, 2 * kReadAhead));
    }
    // Reads fill the whole buffer, so read-ahead comes at no extra call.
    while (end_ - pos_ < count && !ended_) {
      // The source may return fewer bytes than asked; a read of zero marks the end.
      auto got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
      if (!got) return Error(got.error());
      if (*got == 0) ended_ = true;
      end_ += *got;
    }
    return {};
  }

  // The view is valid only until the next ensure, which may move or reallocate the bytes.
  std::span<const uint8_t> view() const { return {buffer_.data() + pos_, end_ - pos_}; }
  // Callers move only past bytes already in view; offset_ keeps the absolute stream position
  // across compactions.
  void advance(size_t count) {
    pos_ += count;
    offset_ += count;
  }
  // True when the window holds everything that remains of the stream.
  bool whole() const { return ended_; }
  uint64_t offset() const { return offset_; }

 private:
  ByteSource& source_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t offset_ = 0;
  bool ended_ = false;
};

// The errors a step gives when its bytes stop short; while more of the stream is unread,
// decode_stream retries the frame on a larger window instead of failing.
bool ran_out(const std::string& message) {
  return message == kUnexpectedEnd || message == "truncated FLAC frame header" ||
         message == "truncated FLAC frame";
}

// Skips the four-byte stream marker, then walks metadata blocks until the one flagged last. Each
// block has a header byte with a last-block flag and 7-bit type, then a 24-bit length. Only
// STREAMINFO (type 0) is parsed, a later one replacing an earlier one. Leaves the window at the
// first frame.
[[nodiscard]] std::expected<StreamInfo, std::string> read_metadata(Window& window) {
  StreamInfo info;
  bool have_info = false;
  window.advance(4);
  while (true) {
    if (auto ok = window.ensure(4); !ok) return Error(ok.error());
    const uint8_t* h = window.view().data();
    const bool last = (h[0] & 0x80) != 0;
    const uint32_t type = h[0] & 0x7F;
    const size_t length = (size_t{h[1]} << 16) | (size_t{h[2]} << 8) | h[3];
    if (auto ok = window.ensure(4 + length); !ok) return Error(ok.error());
    // ensure stops short at the stream's end, so the length is checked against what actually
    // arrived.
    if (length > window.view().size() - 4) return fail("truncated FLAC metadata block");
    if (type == 0) {
      if (length != kStreamInfoBytes) return fail("invalid STREAMINFO block");
      info = read_stream_info(window.view().data() + 4);
      have_info = true;
    }
    window.advance(4 + length);
    if (last) {
      if (!have_info) return fail("FLAC stream has no STREAMINFO");
      return info;
    }
    if (auto ok = window.ensure(4); !ok) return Error(ok.error());
    // A stream ending after a block not flagged last.
    if (window.view().size() < 4) return fail("truncated FLAC metadata");
  }
}

// One decoded frame: its length in bytes and in samples.
struct FrameSize {
  size_t bytes = 0;
  uint32_t block_size = 0;
};

// Decodes the frame at the start of `bytes` into `subframes`.
[[nodiscard]] std::expected<FrameSize, std::string> decode_frame(std::span<const uint8_t> bytes, const StreamInfo& info,
                                                                 uint64_t decoded, uint64_t frame_limit,
                                                                 std::array<std::vector<int64_t>, 8>& subframes,
                                                                 SubframeScratch& scratch) {
  // The header is read at offset 0: the window's view always begins at a frame.
  auto header = read_frame_header(bytes, 0, info.bits_per_sample, info.channels);
  if (!header) return Error(header.error());
  const uint32_t n = header->block_size;
  // Checked before any subframe is read, so an over-long stream stops at the first frame that
  // would pass frame_limit.
  if (decoded + n > frame_limit) return fail("FLAC stream is longer than announced");

  BitReader reader(bytes.data(), bytes.size(), header->end);
  for (uint32_t c = 0; c < info.channels; ++c) {
    // The side channel carries one extra bit, since the difference of two n-bit samples needs n +
    // 1: channel 1 for codes 8 and 10, channel 0 for code 9.
    const bool side = (c == 1 && (header->assignment == 8 || header->assignment == 10)) ||
                      (c == 0 && header->assignment == 9);
    const uint32_t bits = info.bits_per_sample + (side ? 1 : 0);
    if (auto ok = read_subframe(reader, n, bits, subframes[c], scratch); !ok) return Error(ok.error());
    if (subframes[c].size() != n) return fail("subframe length mismatch");
  }
  // Subframes end on any bit; padding to a byte boundary precedes the big-endian CRC-16, which
  // covers every byte from the sync code.
  reader.align();
  const size_t crc_at = reader.byte_pos();
  if (bytes.size() - crc_at < 2) return fail("truncated FLAC frame");
  const auto stored = static_cast<uint16_t>((bytes[crc_at] << 8) | bytes[crc_at + 1]);
  if (stored != crc16(bytes.data(), crc_at)) return fail("FLAC frame CRC mismatch");
  // Decorrelation runs only after the CRC has passed.
  if (header->assignment >= 8) undo_decorrelation(header->assignment, subframes[0], subframes[1]);
  // The frame ends two bytes past the CRC position.
  return FrameSize{crc_at + 2, n};
}

// Each sample is stored as a whole little-endian word, its bytes beyond
// the sample's own overwritten by the next one: the buffer keeps three
// bytes of room past the samples for the last.
template <uint32_t BytesPerSample>
void pack_samples(std::span<const int32_t* const> channels, uint32_t frames, uint8_t* p) {
  // With 16-bit samples, -2 is written as FE FF FF FF and the pointer moves two bytes, so the next
  // sample overwrites the FF FF.
  for (uint32_t i = 0; i < frames; ++i) {
    for (const int32_t* channel : channels) {
      const auto v = static_cast<uint32_t>(channel[i]);
      std::memcpy(p, &v, sizeof v);
      p += BytesPerSample;
    }
  }
}

// The MD5 input of one block: every sample, frame by frame, as its low
// bytes in little-endian order.
void feed_samples(tonvel_base::md5::Md5& digest, std::span<const int32_t* const> channels, uint32_t frames,
                  uint32_t bits, std::vector<uint8_t>& buffer) {
  static_assert(std::endian::native == std::endian::little, "samples are packed as little-endian words");
  // 8 bits give 1 byte, 12 or 16 give 2, 20 or 24 give 3; decode_stream admits only 8 to 24 bits,
  // so default covers 3.
  const uint32_t bytes_per_sample = (bits + 7) / 8;
  const size_t size = size_t{frames} * channels.size() * bytes_per_sample;
  // Three spare bytes absorb the last word's extra bytes in the worst case, one-byte samples.
  buffer.resize(size + 3);
  switch (bytes_per_sample) {
    case 1: pack_samples<1>(channels, frames, buffer.data()); break;
    case 2: pack_samples<2>(channels, frames, buffer.data()); break;
    default: pack_samples<3>(channels, frames, buffer.data()); break;
  }
  digest.update(buffer.data(), size);
}

// Serves a span in order, copying up to `size` bytes per call and returning 0 once every byte has
// been served, which Window takes as the end.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] std::expected<size_t, std::string> read(uint8_t* into, size_t size) override {
    const size_t n = std::min(size, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, n, into);
    at_ += n;
    return n;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// Collects the decoded samples into whole channels (decode).
class Collector : public BlockSink {
 public:
  Collector(Decoded& out, size_t stream_bytes) : out_(out), stream_bytes_(stream_bytes) {}

  // Called once before any block: sizes the channel list and reserves an estimate so appends
  // rarely reallocate.
  [[nodiscard]] std::expected<void, std::string> format(const StreamFormat& format) override {
    out_.sample_rate = format.sample_rate;
    out_.bits_per_sample = format.bits_per_sample;
    out_.channels.resize(format.channels);
    const uint64_t reserve = frames_to_reserve(format, stream_bytes_);
    for (auto& channel : out_.channels) reserve_large(channel, reserve);
    return {};
  }

  [[nodiscard]] std::expected<void, std::string> block(std::span<const int32_t* const> channels,
                                                       uint32_t frames) override {
    // Relies on each block carrying the channel count announced to format.
    for (size_t c = 0; c < channels.size(); ++c) {
      out_.channels[c].insert(out_.channels[c].end(), channels[c], channels[c] + frames);
    }
    return {};
  }

 private:
  Decoded& out_;
  size_t stream_bytes_;
};

}  // namespace

// Estimates samples per channel to reserve from the bytes after the metadata. Without an announced
// total, it is twice the frames those bytes would hold uncompressed: 1,000,000 bytes of 16-bit
// stereo give 2 × 8,000,000 / 32 = 500,000. With a total, it is capped by the frames the bytes
// could possibly encode.
uint64_t frames_to_reserve(const StreamFormat& format, uint64_t stream_bytes) {
  const uint64_t bytes = stream_bytes > format.frames_offset ? stream_bytes - format.frames_offset : 0;
  if (format.total_frames == 0) {
    return 2 * (bytes * 8 / (uint64_t{format.channels} * format.bits_per_sample));
  }
  // The smallest frame: a 6-byte header (sync, codes, a one-byte frame
  // number, CRC-8), one byte per subframe and the CRC-16.
  const uint64_t smallest_frame = 8 + uint64_t{format.channels};
  // A frame holds at most 65536 samples, the 16-bit size code plus one; 1000 bytes of stereo allow
  // (1000 / 10 + 1) × 65536 = 6,619,136.
  const uint64_t most_frames = (bytes / smallest_frame + 1) * 65536;
  return std::min(format.total_frames, most_frames);
}

// Appends block_size - order residual values to out, in 2^q partitions of block_size >> q values
// each, the first shortened by the warm-up samples. Each partition has its own Rice parameter, or
// an escape code followed by a 5-bit width for raw signed values.
std::expected<void, std::string> read_residual(BitReader& reader, uint32_t order,
                                               uint32_t block_size, std::vector<int64_t>& out) {
  auto method = reader.get(2);
  if (!method) return Error(method.error());
  if (*method > 1) return fail("reserved residual coding method");
  // Method 0 has 4-bit parameters with escape 15; method 1 has 5-bit parameters with escape 31.
  const unsigned parameter_bits = *method == 0 ? 4 : 5;
  const uint32_t escape = *method == 0 ? 15 : 31;
  auto partition_order = reader.get(4);
  if (!partition_order) return Error(partition_order.error());
  const uint32_t q = *partition_order;
  // Block 4096 with q = 4 gives 16 partitions of 256, the first holding 254 with order 2; q must
  // divide the block evenly and leave room for the warm-up.
  if (block_size % (1u << q) != 0 || (block_size >> q) < order) {
    return fail("invalid Rice partition order");
  }
  const uint32_t size = block_size >> q;
  out.reserve(out.size() + block_size - order);
  for (uint32_t j = 0; j < (1u << q); ++j) {
    const uint32_t count = j == 0 ? size - order : size;
    auto k = reader.get(parameter_bits);
    if (!k) return Error(k.error());
    if (*k == escape) {
      auto width = reader.get(5);
      if (!width) return Error(width.error());
      for (uint32_t i = 0; i < count; ++i) {
        // A width of 0 yields zeros without reading any bits.
        auto v = reader.signed_value(*width);
        if (!v) return Error(v.error());
        out.push_back(*v);
      }
      continue;
    }
    const size_t at = out.size();
    // Resized first so read_rice_run writes straight into the vector.
    out.resize(at + count);
    int64_t* residual = out.data() + at;
    switch (reader.read_rice_run(*k, count, residual)) {
      case BitReader::UnaryResult::Ok: break;
      case BitReader::UnaryResult::End: return fail(kUnexpectedEnd);
      case BitReader::UnaryResult::TooLong: return fail("corrupt Rice code in FLAC data");
    }
  }
  return {};
}

// Returns whether the stream's MD5 was compared; a failed check, or an error from the source or
// sink, ends decoding with a message.
std::expected<bool, std::string> decode_stream(ByteSource& source, uint64_t max_frames, BlockSink& sink) {
  Window window(source);
  if (auto ok = window.ensure(kStreamHeaderBytes); !ok) return Error(ok.error());
  const std::span<const uint8_t> head = window.view();
  if (head.size() < kStreamHeaderBytes || head[0] != 'f' || head[1] != 'L' || head[2] != 'a' ||
      head[3] != 'C') {
    return fail("not a FLAC stream");
  }
  auto meta = read_metadata(window);
  if (!meta) return Error(meta.error());
  const StreamInfo& info = *meta;
  // Only 8- to 24-bit samples are accepted; feed_samples and the int32 narrowing depend on this
  // range.
  if (info.sample_rate == 0 || info.bits_per_sample < 8 || info.bits_per_sample > 24) {
    return Error(fmt::format("unsupported FLAC format: {} Hz, {} bits", info.sample_rate,
                             info.bits_per_sample));
  }
  // A total of 0 means unknown and passes here; frame_limit is then max_frames and bounds the
  // decode.
  if (info.total_frames > max_frames) {
    return Error(fmt::format("FLAC stream holds {} frames, more than the limit of {}",
                             info.total_frames, max_frames));
  }
  const StreamFormat format{info.channels, info.sample_rate, info.bits_per_sample, info.total_frames,
                            window.offset()};
  if (auto ok = sink.format(format); !ok) return Error(ok.error());

  const uint64_t frame_limit = std::max(info.total_frames, max_frames);
  std::array<std::vector<int64_t>, 8> subframes;
  // subframes hold the 64-bit decoder values; narrow holds the int32 copies that the sink and
  // digest see.
  std::array<std::vector<int32_t>, 8> narrow;
  std::array<const int32_t*, 8> starts{};
  SubframeScratch scratch;
  tonvel_base::md5::Md5 digest;
  std::vector<uint8_t> md5_buffer;
  uint64_t frames = 0;
  for (;;) {
    // Keeps at least a read-ahead's worth in view, which holds most frames whole.
    if (auto ok = window.ensure(kReadAhead); !ok) return Error(ok.error());
    // An empty view after ensure means the stream ended between frames.
    if (window.view().empty()) break;
    auto frame = decode_frame(window.view(), info, frames, frame_limit, subframes, scratch);
    // A frame longer than the window: read on until it fits or the stream ends.
    while (!frame && !window.whole() && ran_out(frame.error())) {
      // Doubling the request keeps the number of retries logarithmic in the frame's length.
      if (auto ok = window.ensure(2 * window.view().size()); !ok) return Error(ok.error());
      frame = decode_frame(window.view(), info, frames, frame_limit, subframes, scratch);
    }
    if (!frame) return Error(frame.error());
    const uint32_t n = frame->block_size;
    for (uint32_t c = 0; c < info.channels; ++c) {
      narrow[c].resize(n);
      // Narrowing keeps the low 32 bits.
      for (uint32_t i = 0; i < n; ++i) narrow[c][i] = static_cast<int32_t>(subframes[c][i]);
      starts[c] = narrow[c].data();
    }
    const std::span<const int32_t* const> block(starts.data(), info.channels);
    feed_samples(digest, block, n, info.bits_per_sample, md5_buffer);
    if (auto ok = sink.block(block, n); !ok) return Error(ok.error());
    frames += n;
    // Advancing only after the sink has accepted the block keeps view() at the start of the next
    // frame.
    window.advance(frame->bytes);
  }

  // A stream that announces a total must decode to exactly that many frames.
  if (info.total_frames != 0 && info.total_frames != frames) {
    return Error(fmt::format("FLAC stream announced {} frames but holds {}", info.total_frames, frames));
  }
  // An all-zero signature counts as absent: no comparison is made and the result is false.
  const bool signed_stream = std::any_of(info.md5.begin(), info.md5.end(), [](uint8_t b) { return b != 0; });
  if (signed_stream && digest.finish() != info.md5) {
    return fail("FLAC MD5 signature does not match the decoded audio");
  }
  return signed_stream;
}

// Decodes a whole in-memory stream; the collector reserves its estimate from bytes.size().
std::expected<Decoded, std::string> decode(std::span<const uint8_t> bytes, uint64_t max_frames) {
  MemorySource source(bytes);
  Decoded decoded;
  Collector collector(decoded, bytes.size());
  auto checked = decode_stream(source, max_frames, collector);
  if (!checked) return Error(checked.error());
  decoded.md5_checked = *checked;
  return decoded;
}

}  // namespace tonvel_render::flac
