#pragma once
// An iterative radix-2 complex FFT with precomputed tables. The transform is
// unnormalised: X[k] = Σ x[t]·e^(-j2πkt/n). Tables are computed in double and
// stored as float; the transform itself allocates nothing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tonvel_dsp::analysis::fft {

class Fft {
 public:
  static constexpr size_t kMinSize = 2;
  static constexpr size_t kMaxSize = 65536;

  // n must be a power of two in [2, 65536]; any other size is an internal
  // fault (callers check sizes first).
  explicit Fft(size_t n);

  size_t size() const { return n_; }

  // Transforms re + j·im in place. Both spans must hold exactly size()
  // values, otherwise an internal fault.
  void forward(std::span<float> re, std::span<float> im) const;

 private:
  size_t n_;
  std::vector<uint32_t> rev_;   // bit-reversed index of each position
  std::vector<float> cos_;      // cos(-2πk/n), k < n/2
  std::vector<float> sin_;      // sin(-2πk/n), k < n/2
};

}  // namespace tonvel_dsp::analysis::fft
