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
  void reverse_bits(float* x) const;

  // The bit-reversal permutation. Small sizes keep the pairs (i, rev(i))
  // with i < rev(i), so swapping them needs no test per index. Large ones
  // split an index into its top kTileBits bits, middle and low kTileBits
  // bits: the indices that share a middle form a tile of whole cache lines,
  // and reversal maps it onto the tile of the reversed middle, transposed,
  // so the swaps run tile against tile instead of across the whole array.
  static constexpr int kTileBits = 4;
  static constexpr size_t kTiledFrom = 4096;
  static_assert(kTiledFrom >> (2 * kTileBits) >= 1, "a tiled size has room for two tile sides");
  std::vector<uint32_t> swaps_;
  // Large sizes: pairs (middle, reversed middle) with middle ≤ reversed.
  std::vector<uint32_t> tiles_;
  int bits_ = 0;
  // Twiddles cos(-2πk/n) and sin(-2πk/n) laid out by stage: the stage whose
  // butterflies span `half` elements reads entries half … 2·half − 1, the
  // values at k·n/(2·half), so every stage walks its twiddles contiguously.
  // The last stage's run is the full table of k < n/2.
  std::vector<float> cos_;
  std::vector<float> sin_;
};

}  // namespace tonvel_dsp::analysis::fft
