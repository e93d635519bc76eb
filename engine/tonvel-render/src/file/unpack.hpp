#pragma once
// Stored samples to floats, the readers' counterpart of quantising, for
// each instruction set. An integer sample of b bits is placed in the top of
// a 32-bit word and scaled by 2^−31 (so a 16-bit v becomes v / 32768), an
// unsigned 8-bit one is (byte − 128) × 2^−7, a 32-bit float is taken as it
// is and a 64-bit one rounded to single precision; a NaN or infinite
// result becomes 0. Scaling by a power of two is exact, so rounding the
// integer to a float first (as the vector versions do) gives the float the
// scalar version rounds from its exact double: every level gives the same
// bits. Floats are passed through as bits, never through arithmetic, so a
// subnormal sample survives whatever the thread's denormal mode.

#include <cstddef>
#include <cstdint>

#include "tonvel_dsp/core/simd_level.hpp"

namespace tonvel_render::file {

// One stored form: its size and byte order, and what its bits mean.
enum class SampleCoding : uint8_t {
  U8,  // WAV's 8-bit samples: unsigned, 128 is silence
  S8,  // AIFF's 8-bit samples: signed
  S16Le,
  S16Be,
  S24Le,
  S24Be,
  S32Le,
  S32Be,
  F32Le,
  F32Be,
  F64Le,
  F64Be,
};

// The stored form of samples of `bits` bits (8, 16, 24, 32 or 64 when
// float), in the given order.
SampleCoding sample_coding(uint32_t bits, bool is_float, bool big_endian, bool unsigned_8bit);

// `count` consecutive stored samples at `in` (count × their size in bytes)
// to `count` floats at `out`, in the same order.
void unpack_samples(const uint8_t* in, size_t count, SampleCoding coding, float* out,
                    tonvel_dsp::core::SimdLevel level);

// Integers of a `bits`-bit stream (8 to 24, as FLAC stores them) to floats:
// each s becomes s × 2^−(bits − 1), rounded to single precision.
void unpack_integers(const int32_t* in, size_t count, uint32_t bits, float* out,
                     tonvel_dsp::core::SimdLevel level);

}  // namespace tonvel_render::file
