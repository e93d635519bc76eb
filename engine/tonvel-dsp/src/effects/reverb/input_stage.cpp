// The reverb's input stage, built for each instruction set.

#include "effects/reverb/input_stage.hpp"

#include <algorithm>
#include <cstring>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_dsp::effects::reverb {

namespace {

using tonvel_base::saturating_cast;

// The input stage runs a stretch of frames through one delay line at a
// time. A run no longer than the line's shortest read delay only reads
// samples from before it, so its reads and writes can go several frames at
// a time and still give each frame exactly the sample the frame-by-frame
// order gives. The frames of a run go in pieces that neither the write
// index w nor the read index r wraps within: this many, at most count.
size_t contiguous(uint32_t size, uint32_t w, uint32_t r, size_t count) {
  return std::min<size_t>({count, size - w, size - r});
}

// Loads and stores of the lane type V, and V's width, for the input stage.
template <class V>
[[gnu::always_inline]] inline void load_of(V& v, const float* p) {
  std::memcpy(&v, p, sizeof v);
}
template <class V>
[[gnu::always_inline]] inline void store_of(float* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// Reads the predelay at `read` (linear, read >= 1, as read_linear) into
// out and writes in; out is in itself where the predelay is bypassed.
template <class V>
[[gnu::always_inline]] inline void predelay_run(core::DelayLine& line, float read, bool bypass,
                                                const float* in, float* out, size_t count) {
  constexpr size_t kWidth = core::kLanesOf<V>;
  const float fi = std::floor(read);
  const uint32_t whole = saturating_cast<uint32_t>(fi);
  const float f = read - fi;
  V fl;
  core::splat(fl, f);
  const uint32_t mask = line.mask;
  float* const samples = line.buffer.data();
  for (size_t n = 0; n < count;) {
    const size_t run = std::min<size_t>(count - n, std::max<uint32_t>(whole, 1));
    for (size_t done = 0; done < run;) {
      const uint32_t w = line.write_index;
      const uint32_t ra = (w - whole) & mask;
      const uint32_t rb = (w - whole - 1) & mask;
      const size_t len = std::min(contiguous(mask + 1, w, ra, run - done), size_t{mask + 1 - rb});
      const float* const x = in + n + done;
      float* const y = out + n + done;
      size_t j = 0;
      for (; j + kWidth <= len; j += kWidth) {
        V a, b, xv;
        load_of(a, samples + ra + j);
        load_of(b, samples + rb + j);
        load_of(xv, x + j);
        store_of(samples + w + j, xv);
        store_of(y + j, bypass ? xv : a + fl * (b - a));
      }
      for (; j < len; ++j) {
        const float a = samples[ra + j];
        const float b = samples[rb + j];
        const float xv = x[j];
        samples[w + j] = xv;
        y[j] = bypass ? xv : a + f * (b - a);
      }
      line.write_index = (w + static_cast<uint32_t>(len)) & mask;
      done += len;
    }
    n += run;
  }
}

// One all-pass section of the diffuser over u in place: per frame
// v = line(delay), s = u + g·v, write flush(s), u = v − g·s.
template <class V>
[[gnu::always_inline]] inline void allpass_run(core::DelayLine& line, uint32_t delay, float g,
                                               float* u, size_t count) {
  constexpr size_t kWidth = core::kLanesOf<V>;
  V gl;
  core::splat(gl, g);
  const uint32_t mask = line.mask;
  float* const samples = line.buffer.data();
  for (size_t n = 0; n < count;) {
    const size_t run = std::min<size_t>(count - n, delay);
    for (size_t done = 0; done < run;) {
      const uint32_t w = line.write_index;
      const uint32_t r = (w - delay) & mask;
      const size_t len = contiguous(mask + 1, w, r, run - done);
      float* const x = u + n + done;
      size_t j = 0;
      for (; j + kWidth <= len; j += kWidth) {
        V v, xv, flushed;
        load_of(v, samples + r + j);
        load_of(xv, x + j);
        const V sv = xv + gl * v;
        core::flush_of(flushed, sv);
        store_of(samples + w + j, flushed);
        store_of(x + j, v - gl * sv);
      }
      for (; j < len; ++j) {
        const float v = samples[r + j];
        const float sv = x[j] + g * v;
        samples[w + j] = core::flush(sv);
        x[j] = v - g * sv;
      }
      line.write_index = (w + static_cast<uint32_t>(len)) & mask;
      done += len;
    }
    n += run;
  }
}

template <class V>
[[gnu::always_inline]] inline void diffuse_of(const InputStage& st, const float* in, float* out,
                                              size_t count) {
  predelay_run<V>(*st.predelay, st.predelay_read, st.bypass_predelay, in, out, count);
  for (size_t k = 0; k < Reverb::kDiffusers; ++k) {
    allpass_run<V>((*st.diffusers)[k], (*st.delays)[k], st.gain, out, count);
  }
}

void diffuse_baseline(const InputStage& st, const float* in, float* out, size_t count) {
  diffuse_of<core::Lanes>(st, in, out, count);
}

[[gnu::target("avx2")]] void diffuse_avx2(const InputStage& st, const float* in, float* out,
                                          size_t count) {
  diffuse_of<core::Lanes8>(st, in, out, count);
}

}  // namespace

void diffuse(const InputStage& stage, const float* in, float* out, std::size_t count,
             core::SimdLevel level) {
  if (level == core::SimdLevel::Baseline) {
    diffuse_baseline(stage, in, out, count);
  } else {
    diffuse_avx2(stage, in, out, count);
  }
}

}  // namespace tonvel_dsp::effects::reverb
