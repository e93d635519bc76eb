// Our FFT plan against FFTW's on the two-tone signal at every power of two
// from 256 to 65536, single precision. FFTW's plans:
//   estimate           fftwf_plan_dft_1d, interleaved complex numbers, out of
//                      place: the plan most programs make, and the one to
//                      beat.
//   estimate_in_place  the same plan transforming its array in place, as
//                      ours does.
//   measure            the interleaved out-of-place plan, measured.
//   split_estimate     fftwf_plan_guru_split_dft in place: real and
//                      imaginary parts in separate arrays, as our plan takes
//                      them, operation for operation the same transform.
//   r2c_estimate       fftwf_plan_dft_r2c_1d: the spectrum of a real signal,
//                      bins 0 … n/2, interleaved, the way FFTW is asked for
//                      what our callers want from a real signal (our plan
//                      gets it by transforming it with a zero imaginary
//                      part). It does about half the arithmetic of ours.
// FFTW_ESTIMATE picks its algorithm from heuristics without running
// anything; FFTW_MEASURE times candidates while planning and keeps the
// fastest. The input is copied in before each transform and only the
// transform is timed, on arrays from fftwf_malloc (aligned as FFTW prefers)
// for every side. Counters: the median microseconds per transform of each
// side and ours/theirs.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "common/two_tones.hpp"
#include "peers/side_by_side.hpp"
#include "tonvel_dsp/analysis/fft/fft.hpp"

namespace {

// An array of T from fftwf_malloc.
template <class T>
class FftwArray {
 public:
  explicit FftwArray(size_t n) : data_(static_cast<T*>(fftwf_malloc(n * sizeof(T)))), n_(n) {}
  ~FftwArray() { fftwf_free(data_); }
  FftwArray(const FftwArray&) = delete;
  FftwArray& operator=(const FftwArray&) = delete;
  T* data() const { return data_; }
  std::span<T> span() const { return {data_, n_}; }

 private:
  T* data_;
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

struct Arrays {
  explicit Arrays(size_t n)
      : re(n), im(n), in(n), out(n), real(n), bins(n / 2 + 1) {}
  // Ours and FFTW's split plan, in place.
  FftwArray<float> re, im;
  // FFTW's interleaved plans: out of place from `in` to `out`, in place on `in`.
  FftwArray<fftwf_complex> in, out;
  // FFTW's r2c: the real input and its n/2 + 1 interleaved bins.
  FftwArray<float> real;
  FftwArray<fftwf_complex> bins;
};

// The input of each layout, copied in before each transform: the real
// signal with a zero imaginary part (split, interleaved) or alone (r2c).
using Load = void (*)(const Arrays&, const std::vector<float>&);

void load_split_input(const Arrays& a, const std::vector<float>& input) {
  std::copy(input.begin(), input.end(), a.re.data());
  std::fill_n(a.im.data(), input.size(), 0.0f);
}

void load_interleaved_input(const Arrays& a, const std::vector<float>& input) {
  for (size_t i = 0; i < input.size(); ++i) {
    a.in.data()[i][0] = input[i];
    a.in.data()[i][1] = 0.0f;
  }
}

void load_real_input(const Arrays& a, const std::vector<float>& input) {
  std::copy(input.begin(), input.end(), a.real.data());
}

// The spectrum of an interleaved array as separate parts.
struct Parts {
  std::vector<float> re, im;
};

Parts parts_of(std::span<const fftwf_complex> x) {
  Parts p;
  for (const fftwf_complex& c : x) {
    p.re.push_back(c[0]);
    p.im.push_back(c[1]);
  }
  return p;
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
  const int size = static_cast<int>(n);
  const std::vector<float> input = tonvel_bench::two_tones(n, 48000.0);
  const Arrays a(n);
  // FFTW answers an estimate request from the wisdom of an earlier
  // measured plan of the same problem: forget it first, or the estimate
  // plans would be the measured ones. Measuring overwrites the arrays, so
  // everything is planned before the input is loaded.
  fftwf_forget_wisdom();
  const fftwf_iodim dim{size, 1, 1};
  const FftwPlan estimate(fftwf_plan_dft_1d(size, a.in.data(), a.out.data(), FFTW_FORWARD, FFTW_ESTIMATE));
  const FftwPlan in_place(fftwf_plan_dft_1d(size, a.in.data(), a.in.data(), FFTW_FORWARD, FFTW_ESTIMATE));
  const FftwPlan split(fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, a.re.data(), a.im.data(), a.re.data(),
                                                 a.im.data(), FFTW_ESTIMATE));
  const FftwPlan r2c(fftwf_plan_dft_r2c_1d(size, a.real.data(), a.bins.data(), FFTW_ESTIMATE));
  const FftwPlan measure(fftwf_plan_dft_1d(size, a.in.data(), a.out.data(), FFTW_FORWARD, FFTW_MEASURE));
  const tonvel_dsp::analysis::fft::Fft ours(n);
  if (!estimate.valid() || !in_place.valid() || !split.valid() || !r2c.valid() || !measure.valid()) {
    state.SkipWithError("FFTW made no plan for this size");
    return;
  }
  const auto load_split = [&] { load_split_input(a, input); };
  const auto load_interleaved = [&] { load_interleaved_input(a, input); };
  const auto load_real = [&] { load_real_input(a, input); };

  // The same spectrum on every side, or the ratios mean nothing.
  load_split();
  ours.forward(a.re.span(), a.im.span());
  const std::vector<float> ours_re(a.re.data(), a.re.data() + n), ours_im(a.im.data(), a.im.data() + n);
  std::vector<Parts> theirs;
  for (const FftwPlan* plan : {&estimate, &measure}) {
    load_interleaved();
    plan->execute();
    theirs.push_back(parts_of(a.out.span()));
  }
  load_interleaved();
  in_place.execute();
  theirs.push_back(parts_of(a.in.span()));
  load_split();
  split.execute();
  theirs.push_back({{a.re.data(), a.re.data() + n}, {a.im.data(), a.im.data() + n}});
  load_real();
  r2c.execute();
  theirs.push_back(parts_of(a.bins.span()));
  for (const Parts& p : theirs) {
    if (relative_difference(ours_re, ours_im, p.re, p.im) > 1e-4) {
      state.SkipWithError("FFTW's spectrum differs from ours: not the same transform");
      return;
    }
  }

  // FFTW's sides in counter order: the plan, how its input is loaded and
  // where its output goes.
  struct Peer {
    const char* name;
    const FftwPlan* plan;
    Load load;
    const void* out;
  };
  const Peer peers[] = {
      {"fftw_estimate", &estimate, load_interleaved_input, a.out.data()},
      {"fftw_estimate_in_place", &in_place, load_interleaved_input, a.in.data()},
      {"fftw_measure", &measure, load_interleaved_input, a.out.data()},
      {"fftw_split_estimate", &split, load_split_input, a.re.data()},
      {"fftw_r2c_estimate", &r2c, load_real_input, a.bins.data()},
  };
  std::vector<std::string> names{"tonvel"};
  for (const Peer& p : peers) names.emplace_back(p.name);
  tonvel_bench::SideBySide sides(names);
  for (auto _ : state) {
    load_split();
    const double seconds = sides.time(0, [&] { ours.forward(a.re.span(), a.im.span()); });
    benchmark::DoNotOptimize(a.re.data());
    for (size_t side = 1; side <= std::size(peers); ++side) {
      const Peer& p = peers[side - 1];
      p.load(a, input);
      sides.time(side, [&] { p.plan->execute(); });
      benchmark::DoNotOptimize(p.out);
    }
    state.SetIterationTime(seconds);
  }
  sides.add_counters(state, 1e6, "us");
}
BENCHMARK(BM_FftAgainstFftw)->RangeMultiplier(2)->Range(256, 65536)->ArgName("n")->UseManualTime();

}  // namespace
