#pragma once
// An iterative radix-2 complex FFT with precomputed tables. The transform is
// unnormalised: X[k] = Σ x[t]·e^(-j2πkt/n). Tables are computed in double and
// stored as float; the transform itself allocates nothing.
//
// A plan is immutable once built: one plan serves any number of transforms
// of its size, and its owner builds it outside the audio thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tonvel_dsp::core {
enum class SimdLevel : uint8_t;
}  // namespace tonvel_dsp::core

namespace tonvel_dsp::analysis::fft {

class Fft {
 public:
  static constexpr size_t kMinSize = 2;
  static constexpr size_t kMaxSize = 65536;

  // n must be a power of two in [2, 65536]; any other size is an internal
  // fault (callers check sizes first). The plan runs on the widest
  // instruction set the processor has.
  explicit Fft(size_t n);
  // The same for a given instruction set (one the processor lacks gives the
  // baseline). Every instruction set gives the same floats.
  Fft(size_t n, core::SimdLevel level);

  size_t size() const { return n_; }

  // Transforms re + j·im in place. Both spans must hold exactly size()
  // values, otherwise an internal fault.
  void forward(std::span<float> re, std::span<float> im) const;

 private:
  // How the bit reversal and the first stages run: small sizes swap the
  // pairs (i, rev(i)) with i < rev(i) and then run the first stages; the
  // others do both in one pass over tiles of vectors of 4, 8 or 16 floats
  // (passes.hpp).
  enum class Path : uint8_t { Swaps, Tiles4, Tiles8, Tiles16 };

  size_t n_;
  int bits_ = 0;
  Path path_ = Path::Swaps;
  // Path::Swaps: the pairs to swap.
  std::vector<uint32_t> swaps_;
  // The tile paths: pairs (middle, reversed middle) with middle ≤ reversed.
  std::vector<uint32_t> tiles_;
  // Twiddles cos(-2πk/n) and sin(-2πk/n) laid out by stage: the stage whose
  // butterflies span `half` elements reads entries half … 2·half − 1, the
  // values at k·n/(2·half), so every stage walks its twiddles contiguously.
  // The last stage's run is the full table of k < n/2.
  std::vector<float> cos_;
  std::vector<float> sin_;
};

}  // namespace tonvel_dsp::analysis::fft
