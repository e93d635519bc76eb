// Our FFT plan against FFTW's on the two-tone signal at n = 1024, 4096 and
// 32768, single precision. Ours takes real and imaginary parts in separate
// arrays; FFTW is planned as its users plan it, on interleaved complex
// numbers (its split-array plans are slower, and no user picks them). Two
// FFTW transforms:
//   r2c  fftwf_plan_dft_r2c_1d: the spectrum of a real signal, bins 0 … n/2,
//        the way FFTW is asked for what our callers want from a real signal
//        (our plan gets it by transforming it with a zero imaginary part).
//        It does about half the arithmetic of ours.
//   c2c  fftwf_plan_dft_1d in place: the same complex transform as ours.
// Each planned twice: FFTW_ESTIMATE picks its algorithm from heuristics
// without running anything, FFTW_MEASURE times candidates while planning
// and keeps the fastest. The input is copied in before each transform and
// only the transform is timed, on arrays from fftwf_malloc (aligned as FFTW
// prefers) for every side. Counters: the median microseconds per transform
// of each side and ours/theirs.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "common/two_tones.hpp"
#include "peers/side_by_side.hpp"
#include "tonvel_dsp/analysis/fft/fft.hpp"

namespace {

// A float array from fftwf_malloc.
class FftwArray {
 public:
  explicit FftwArray(size_t n) : data_(static_cast<float*>(fftwf_malloc(n * sizeof(float)))), n_(n) {}
  ~FftwArray() { fftwf_free(data_); }
  FftwArray(const FftwArray&) = delete;
  FftwArray& operator=(const FftwArray&) = delete;
  float* data() const { return data_; }
  std::span<float> span() const { return {data_, n_}; }

 private:
  float* data_;
  size_t n_;
};

// An FFTW plan owned; null when FFTW could not make it.
class FftwPlan {
 public:
  explicit FftwPlan(fftwf_plan plan) : plan_(plan) {}
  ~FftwPlan() {
    if (plan_ != nullptr) fftwf_destroy_plan(plan_);
  }
  FftwPlan(const FftwPlan&) = delete;
  FftwPlan& operator=(const FftwPlan&) = delete;
  bool valid() const { return plan_ != nullptr; }
  void execute() const { fftwf_execute(plan_); }

 private:
  fftwf_plan plan_;
};

// The two FFTW transforms, each with its own arrays, planned with `flags`.
struct FftwTransforms {
  FftwPlan r2c;
  FftwPlan c2c;
  bool valid() const { return r2c.valid() && c2c.valid(); }
};

struct Arrays {
  explicit Arrays(size_t n) : re(n), im(n), complex(2 * n), real(n), bins(2 * (n / 2 + 1)) {}
  // Ours, in place.
  FftwArray re, im;
  // FFTW's c2c, in place: interleaved real and imaginary parts.
  FftwArray complex;
  // FFTW's r2c: the real input and its n/2 + 1 interleaved bins.
  FftwArray real, bins;
};

fftwf_complex* as_complex(const FftwArray& a) { return reinterpret_cast<fftwf_complex*>(a.data()); }

FftwTransforms plan_fftw(size_t n, const Arrays& a, unsigned flags) {
  const int size = static_cast<int>(n);
  return {FftwPlan(fftwf_plan_dft_r2c_1d(size, a.real.data(), as_complex(a.bins), flags)),
          FftwPlan(fftwf_plan_dft_1d(size, as_complex(a.complex), as_complex(a.complex), FFTW_FORWARD, flags))};
}

// The real and imaginary parts of interleaved complex numbers.
std::pair<std::vector<float>, std::vector<float>> split(const FftwArray& a, size_t count) {
  std::vector<float> re(count), im(count);
  for (size_t k = 0; k < count; ++k) {
    re[k] = a.data()[2 * k];
    im[k] = a.data()[2 * k + 1];
  }
  return {re, im};
}

// Largest difference between the first bins of two spectra relative to the
// larger's peak: single-precision round-off, far below 1e-4, when both
// compute the same transform.
double relative_difference(std::span<const float> a_re, std::span<const float> a_im,
                           std::span<const float> b_re, std::span<const float> b_im) {
  double peak = 0;
  double diff = 0;
  for (size_t k = 0; k < std::min(a_re.size(), b_re.size()); ++k) {
    peak = std::max(
        {peak, std::hypot(double{a_re[k]}, double{a_im[k]}), std::hypot(double{b_re[k]}, double{b_im[k]})});
    diff = std::max(diff, std::hypot(double{a_re[k]} - b_re[k], double{a_im[k]} - b_im[k]));
  }
  return diff / peak;
}

void BM_FftAgainstFftw(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const std::vector<float> input = tonvel_bench::two_tones(n, 48000.0);
  const Arrays a(n);
  // FFTW answers an estimate request from the wisdom of an earlier
  // measured plan of the same problem: forget it first, or the estimate
  // plans would be the measured ones. Measuring overwrites the arrays, so
  // everything is planned before the input is loaded.
  fftwf_forget_wisdom();
  const FftwTransforms estimated = plan_fftw(n, a, FFTW_ESTIMATE);
  const FftwTransforms measured = plan_fftw(n, a, FFTW_MEASURE);
  const tonvel_dsp::analysis::fft::Fft ours(n);
  if (!estimated.valid() || !measured.valid()) {
    state.SkipWithError("FFTW made no plan for this size");
    return;
  }
  auto load_complex = [&] {
    std::copy(input.begin(), input.end(), a.re.data());
    std::fill_n(a.im.data(), n, 0.0f);
  };
  auto load_interleaved = [&] {
    for (size_t k = 0; k < n; ++k) {
      a.complex.data()[2 * k] = input[k];
      a.complex.data()[2 * k + 1] = 0.0f;
    }
  };
  auto load_real = [&] { std::copy(input.begin(), input.end(), a.real.data()); };

  // The same spectrum on every side, or the ratios mean nothing.
  load_complex();
  ours.forward(a.re.span(), a.im.span());
  const std::vector<float> ours_re(a.re.data(), a.re.data() + n), ours_im(a.im.data(), a.im.data() + n);
  load_interleaved();
  estimated.c2c.execute();
  load_real();
  estimated.r2c.execute();
  const auto [c2c_re, c2c_im] = split(a.complex, n);
  const auto [r2c_re, r2c_im] = split(a.bins, n / 2 + 1);
  if (relative_difference(ours_re, ours_im, c2c_re, c2c_im) > 1e-4 ||
      relative_difference(ours_re, ours_im, r2c_re, r2c_im) > 1e-4) {
    state.SkipWithError("FFTW's spectrum differs from ours: not the same transform");
    return;
  }

  tonvel_bench::SideBySide sides(
      {"tonvel", "fftw_r2c_estimate", "fftw_r2c_measure", "fftw_c2c_estimate", "fftw_c2c_measure"});
  for (auto _ : state) {
    load_complex();
    const double seconds = sides.time(0, [&] { ours.forward(a.re.span(), a.im.span()); });
    benchmark::DoNotOptimize(a.re.data());
    size_t side = 1;
    for (const FftwTransforms* fftw : {&estimated, &measured}) {
      load_real();
      sides.time(side++, [&] { fftw->r2c.execute(); });
      benchmark::DoNotOptimize(a.bins.data());
    }
    for (const FftwTransforms* fftw : {&estimated, &measured}) {
      load_interleaved();
      sides.time(side++, [&] { fftw->c2c.execute(); });
      benchmark::DoNotOptimize(a.complex.data());
    }
    state.SetIterationTime(seconds);
  }
  sides.add_counters(state, 1e6, "us");
}
BENCHMARK(BM_FftAgainstFftw)->Arg(1024)->Arg(4096)->Arg(32768)->ArgName("n")->UseManualTime();

}  // namespace
