// Stored samples to floats, for each instruction set.

#include "file/unpack.hpp"

#include <immintrin.h>

#include <bit>
#include <cmath>

namespace tonvel_render::file {
namespace {

using tonvel_dsp::core::SimdLevel;

// The size in bytes of one stored sample. It steps the scalar pointer and converts the vector
// loop's sample count into the byte offset where the scalar tail starts. The final return is
// reached only for a value outside the listed enumerators.
constexpr uint32_t coded_bytes(SampleCoding coding) {
  switch (coding) {
    case SampleCoding::U8:
    case SampleCoding::S8: return 1;
    case SampleCoding::S16Le:
    case SampleCoding::S16Be: return 2;
    case SampleCoding::S24Le:
    case SampleCoding::S24Be: return 3;
    case SampleCoding::S32Le:
    case SampleCoding::S32Be:
    case SampleCoding::F32Le:
    case SampleCoding::F32Be: return 4;
    case SampleCoding::F64Le:
    case SampleCoding::F64Be: return 8;
  }
  return 1;
}

// S8 is grouped with the big-endian forms, but with one byte load_stored reads p[0] either way, so
// the order makes no difference.
constexpr bool is_big_endian(SampleCoding coding) {
  return coding == SampleCoding::S8 || coding == SampleCoding::S16Be || coding == SampleCoding::S24Be ||
         coding == SampleCoding::S32Be || coding == SampleCoding::F32Be || coding == SampleCoding::F64Be;
}

// The stored bytes of one sample as an unsigned number.
template <uint32_t Bytes, bool BigEndian>
uint64_t load_stored(const uint8_t* p) {
  uint64_t v = 0;
  // The value is built most significant byte first, so little-endian input is read from its last
  // byte back. For example, the 16-bit little-endian bytes {0x34, 0x12} give 0x12, then 0x1234.
  for (uint32_t i = 0; i < Bytes; ++i) v = (v << 8) | p[BigEndian ? i : Bytes - 1 - i];
  return v;
}

// Both signs of infinity and every NaN become +0.0f. This matches store_finite, which clears all
// bits of such a lane.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

// One sample, the reference every vector version matches.
template <SampleCoding C>
float unpack_one(const uint8_t* p) {
  constexpr uint32_t bytes = coded_bytes(C);
  constexpr bool big = is_big_endian(C);
  if constexpr (C == SampleCoding::U8) {
    // Silence is stored as 128. So 0 gives -1.0, 128 gives 0 and 255 gives 127/128.
    return static_cast<float>((int{p[0]} - 128) * 0x1.0p-7);
  } else if constexpr (C == SampleCoding::F32Le || C == SampleCoding::F32Be) {
    return finite_or_zero(std::bit_cast<float>(static_cast<uint32_t>(load_stored<4, big>(p))));
  } else if constexpr (C == SampleCoding::F64Le || C == SampleCoding::F64Be) {
    // Finiteness is tested after narrowing to float, so it is the single-precision result that
    // must be finite.
    return finite_or_zero(static_cast<float>(std::bit_cast<double>(load_stored<8, big>(p))));
  } else {
    // The shift puts the sample's top bit in bit 31, so the cast to int32_t carries the sign. For
    // example, a 24-bit 0xFFFFFF becomes 0xFFFFFF00, which is -256, then -256 × 2^-31 = -2^-23. An
    // 8-bit 0x80 becomes 0x80000000, which is -1.0.
    const auto word = static_cast<uint32_t>(load_stored<bytes, big>(p) << (32 - 8 * bytes));
    return static_cast<float>(static_cast<double>(static_cast<int32_t>(word)) * 0x1.0p-31);
  }
}

template <SampleCoding C>
void unpack_scalar_as(const uint8_t* in, size_t count, float* out) {
  // in advances by one stored sample per output float.
  for (size_t i = 0; i < count; ++i, in += coded_bytes(C)) out[i] = unpack_one<C>(in);
}

// Turns the run-time coding into a compile-time one, so each form's loop has its sizes and order
// fixed. A value outside the enumerators writes nothing.
void unpack_scalar(const uint8_t* in, size_t count, SampleCoding coding, float* out) {
  switch (coding) {
    case SampleCoding::U8: return unpack_scalar_as<SampleCoding::U8>(in, count, out);
    case SampleCoding::S8: return unpack_scalar_as<SampleCoding::S8>(in, count, out);
    case SampleCoding::S16Le: return unpack_scalar_as<SampleCoding::S16Le>(in, count, out);
    case SampleCoding::S16Be: return unpack_scalar_as<SampleCoding::S16Be>(in, count, out);
    case SampleCoding::S24Le: return unpack_scalar_as<SampleCoding::S24Le>(in, count, out);
    case SampleCoding::S24Be: return unpack_scalar_as<SampleCoding::S24Be>(in, count, out);
    case SampleCoding::S32Le: return unpack_scalar_as<SampleCoding::S32Le>(in, count, out);
    case SampleCoding::S32Be: return unpack_scalar_as<SampleCoding::S32Be>(in, count, out);
    case SampleCoding::F32Le: return unpack_scalar_as<SampleCoding::F32Le>(in, count, out);
    case SampleCoding::F32Be: return unpack_scalar_as<SampleCoding::F32Be>(in, count, out);
    case SampleCoding::F64Le: return unpack_scalar_as<SampleCoding::F64Le>(in, count, out);
    case SampleCoding::F64Be: return unpack_scalar_as<SampleCoding::F64Be>(in, count, out);
  }
}

// Eight samples per step, one in each 32-bit lane. Byte shuffles stay
// within each 128-bit half, as the instruction does: three-byte samples are
// loaded as two halves of four samples each.

[[gnu::target("avx2")]] __m256i shuffle_halves(__m256i v, const int8_t (&pattern)[16]) {
  // The 16-byte pattern is copied into both halves, because _mm256_shuffle_epi8 indexes only
  // within its own 128-bit half. A pattern byte of -1 has its top bit set, so it yields a zero
  // byte.
  const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  return _mm256_shuffle_epi8(v, _mm256_broadcastsi128_si256(half));
}

[[gnu::target("avx2")]] void store_scaled(float* out, __m256i words, float scale) {
  // The scale is a power of two, so only the int-to-float conversion rounds. A 16-bit v is
  // sign-extended here and scaled by 2^-15. The scalar path shifts v up 16 bits and scales by
  // 2^-31, which gives the same float.
  _mm256_storeu_ps(out, _mm256_mul_ps(_mm256_cvtepi32_ps(words), _mm256_set1_ps(scale)));
}

// Float bits with every NaN and infinity (all exponent bits set) made +0.
[[gnu::target("avx2")]] void store_finite(float* out, __m256i bits) {
  const __m256i exponent = _mm256_set1_epi32(0x7F800000);
  // A lane becomes all ones when its exponent bits are all set. The and-not then zeroes the whole
  // lane, giving +0.0f, and leaves every other lane's bits, sign and subnormals included, as they
  // are.
  const __m256i special = _mm256_cmpeq_epi32(_mm256_and_si256(bits, exponent), exponent);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_andnot_si256(special, bits));
}

// Byte orders reversed within 2-, 4- and 8-byte words, and three-byte
// samples placed in the top of 32-bit words (-1: a zero byte).
constexpr int8_t kSwap16[16] = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
constexpr int8_t kSwap32[16] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12};
constexpr int8_t kSwap64[16] = {7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8};
// Each 16-byte half holds four 3-byte samples in its first 12 bytes. The zero byte goes lowest, so
// a little-endian sample {0x56, 0x34, 0x12} becomes the word 0x12345600.
constexpr int8_t kTop24Le[16] = {-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11};
// The same placement as kTop24Le, with each sample's three bytes reversed for big-endian storage.
constexpr int8_t kTop24Be[16] = {-1, 2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9};

// An unaligned 32-byte load; load4 below is an unaligned 16-byte load.
[[gnu::target("avx2")]] __m256i load8(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::target("avx2")]] __m128i load4(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The samples the vector loop leaves are done one by one. Returns where it
// stopped.
[[gnu::target("avx2")]] size_t unpack_avx2_steps(const uint8_t* in, size_t count, SampleCoding coding,
                                                 float* out) {
  // i counts samples, not bytes. Its final value tells unpack_samples where the scalar tail
  // starts.
  size_t i = 0;
  switch (coding) {
    case SampleCoding::U8:
      for (; i + 8 <= count; i += 8) {
        // Exactly 8 bytes are read, one per sample, so this needs only i + 8 <= count.
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
        store_scaled(out + i, _mm256_sub_epi32(_mm256_cvtepu8_epi32(x), _mm256_set1_epi32(128)), 0x1.0p-7f);
      }
      break;
    case SampleCoding::S8:
      for (; i + 8 <= count; i += 8) {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
        store_scaled(out + i, _mm256_cvtepi8_epi32(x), 0x1.0p-7f);
      }
      break;
    case SampleCoding::S16Le:
    case SampleCoding::S16Be:
      for (; i + 8 <= count; i += 8) {
        // Sixteen bytes hold eight 16-bit samples. Big-endian pairs are swapped before sign
        // extension.
        __m128i x = load4(in + 2 * i);
        if (coding == SampleCoding::S16Be) {
          x = _mm_shuffle_epi8(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSwap16)));
        }
        store_scaled(out + i, _mm256_cvtepi16_epi32(x), 0x1.0p-15f);
      }
      break;
    case SampleCoding::S24Le:
    case SampleCoding::S24Be:
      // The second half's 16-byte load reaches 4 bytes past the eighth
      // sample: two more samples must follow.
      for (; i + 10 <= count; i += 8) {
        const uint8_t* p = in + 3 * i;
        // The second half starts 12 bytes in, at the fifth sample. Each half's pattern uses only
        // its first 12 bytes.
        const __m256i x = _mm256_set_m128i(load4(p + 12), load4(p));
        // The scale is 2^-31 because the shuffle has already put each sample in the top 24 bits of
        // its word.
        store_scaled(out + i, shuffle_halves(x, coding == SampleCoding::S24Le ? kTop24Le : kTop24Be), 0x1.0p-31f);
      }
      break;
    case SampleCoding::S32Le:
    case SampleCoding::S32Be:
      for (; i + 8 <= count; i += 8) {
        __m256i x = load8(in + 4 * i);
        // For 32-bit integers the conversion to float can round. It rounds the same exact value
        // that the scalar path rounds from its double.
        if (coding == SampleCoding::S32Be) x = shuffle_halves(x, kSwap32);
        store_scaled(out + i, x, 0x1.0p-31f);
      }
      break;
    case SampleCoding::F32Le:
    case SampleCoding::F32Be:
      for (; i + 8 <= count; i += 8) {
        __m256i x = load8(in + 4 * i);
        if (coding == SampleCoding::F32Be) x = shuffle_halves(x, kSwap32);
        // Float samples are copied as bits and only non-finite lanes are cleared, so no arithmetic
        // touches them.
        store_finite(out + i, x);
      }
      break;
    case SampleCoding::F64Le:
    case SampleCoding::F64Be:
      for (; i + 8 <= count; i += 8) {
        __m256i a = load8(in + 8 * i);
        // Eight doubles span 64 bytes. a holds samples 0 to 3 and b holds samples 4 to 7, and
        // set_m128 puts a's results in the low half to keep that order.
        __m256i b = load8(in + 8 * i + 32);
        if (coding == SampleCoding::F64Be) {
          a = shuffle_halves(a, kSwap64);
          b = shuffle_halves(b, kSwap64);
        }
        // Rounded to single precision as a scalar conversion rounds.
        const __m256 singles =
            _mm256_set_m128(_mm256_cvtpd_ps(_mm256_castsi256_pd(b)), _mm256_cvtpd_ps(_mm256_castsi256_pd(a)));
        // Applied after narrowing, so a double that does not become a finite float becomes 0, as
        // in unpack_one.
        store_finite(out + i, _mm256_castps_si256(singles));
      }
      break;
  }
  return i;
}

// The integers are already sign-extended sample values. Only the int-to-float conversion and the
// power-of-two scale apply.
[[gnu::target("avx2")]] size_t unpack_integers_avx2(const int32_t* in, size_t count, float scale, float* out) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    store_scaled(out + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), scale);
  }
  return i;
}

}  // namespace

// A float of any size other than 64 bits is coded as 32-bit, and an integer size other than 8, 16
// or 24 as 32-bit. The flag for 8-bit unsigned is read only at 8 bits, where byte order is not
// consulted.
SampleCoding sample_coding(uint32_t bits, bool is_float, bool big_endian, bool unsigned_8bit) {
  if (is_float) {
    if (bits == 64) return big_endian ? SampleCoding::F64Be : SampleCoding::F64Le;
    return big_endian ? SampleCoding::F32Be : SampleCoding::F32Le;
  }
  switch (bits) {
    case 8: return unsigned_8bit ? SampleCoding::U8 : SampleCoding::S8;
    case 16: return big_endian ? SampleCoding::S16Be : SampleCoding::S16Le;
    case 24: return big_endian ? SampleCoding::S24Be : SampleCoding::S24Le;
    default: return big_endian ? SampleCoding::S32Be : SampleCoding::S32Le;
  }
}

void unpack_samples(const uint8_t* in, size_t count, SampleCoding coding, float* out, SimdLevel level) {
  size_t done = 0;
  // Every level other than Baseline takes the AVX2 loop. Vector and scalar give the same bits, so
  // where the split falls does not change the output.
  if (level != SimdLevel::Baseline) done = unpack_avx2_steps(in, count, coding, out);
  // done samples are converted to bytes: for S24, 8 samples finished means the tail starts 24
  // bytes in.
  unpack_scalar(in + done * coded_bytes(coding), count - done, coding, out + done);
}

void unpack_integers(const int32_t* in, size_t count, uint32_t bits, float* out, SimdLevel level) {
  // Exact for every sample size up to 24 bits.
  const double scale = std::ldexp(1.0, -static_cast<int>(bits - 1));
  size_t i = 0;
  // The float scale is exact, since 2^-(bits - 1) for these sizes is well inside float's range.
  if (level != SimdLevel::Baseline) i = unpack_integers_avx2(in, count, static_cast<float>(scale), out);
  for (; i < count; ++i) out[i] = static_cast<float>(in[i] * scale);
}

}  // namespace tonvel_render::file
