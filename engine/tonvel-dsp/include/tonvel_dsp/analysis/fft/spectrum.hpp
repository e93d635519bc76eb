#pragma once
// A windowed magnitude spectrum calibrated in amplitude: a full-scale sine
// centred on a bin reads 1.0 at that bin whatever the window, and a constant 1
// reads 1.0 at bin 0. One analyser serves any number of analyses of its size;
// analysing allocates nothing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tonvel_dsp/analysis/fft/fft.hpp"
#include "tonvel_dsp/analysis/fft/window.hpp"

namespace tonvel_dsp::analysis::fft {

class Spectrum {
 public:
  // n as for Fft; kind as for Window.
  Spectrum(size_t n, uint8_t kind);

  size_t size() const { return fft_.size(); }
  uint8_t kind() const { return kind_; }
  float scale() const { return scale_; }
  std::span<const float> window() const { return window_; }

  // Magnitudes of bins 0 .. min(out.size() - 1, n/2) into out; samples beyond
  // n are ignored and shorter inputs zero-padded. Entries of out beyond n/2
  // are left unchanged.
  void analyze(std::span<const float> samples, std::span<float> out);
  // As analyze, in dB: 20·log10(v), or -200 where v <= 1e-10.
  void analyze_db(std::span<const float> samples, std::span<float> out);

 private:
  Fft fft_;
  std::vector<float> window_;
  float scale_;
  uint8_t kind_;
  std::vector<float> re_;
  std::vector<float> im_;
};

}  // namespace tonvel_dsp::analysis::fft
