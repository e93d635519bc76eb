#pragma once
// Algorithmic reverberation: an eight-line feedback delay network.
//
// Each input channel passes a predelay and four all-pass diffusers and feeds
// half of the lines (left the even ones, right the odd ones). The lines feed
// back through a Householder reflection, a per-line loop gain set from the
// reverberation time and a per-line damping low-pass; lines 0 and 1 are read
// with slowly modulated delays to break up metallic resonances. The output
// taps are alternating-sign sums of the line reads, high-passed and then
// narrowed or widened by a mid/side width.
//
// The structure (line lengths, loop gains, filter coefficients) is
// recomputed lazily: a parameter change only marks it dirty and the next
// process call recomputes everything before it renders.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::reverb {

class Reverb final : public effect::Effect {
 public:
  enum class Param : uint32_t { Decay, Size, Damping, Predelay, Diffusion, LowCut, Width, Count };

  static constexpr std::size_t kLines = 8;
  static constexpr std::size_t kDiffusers = 4;

  Reverb();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;
  // decay + predelay.
  float tail_seconds() const override;

  // The current line lengths in samples (valid after a process call has
  // applied the parameters).
  const std::array<float, kLines>& line_lengths() const { return lengths_; }
  const std::array<float, kLines>& loop_gains() const { return gains_; }

  // The instruction set the reverb runs with: the widest supported one
  // unless a test or benchmark picks another. Every level gives the same
  // floats.
  void use_simd_level(core::SimdLevel level) { level_ = level; }

 private:
  void recompute();
  void set_filter_coefficients();

  // The eight network lines side by side: the sample at position j of line
  // i is network_[j · kLines + i]. Every line is written once per frame, so
  // they share one write index, and a frame's writes are vector stores.
  std::vector<float> network_;
  uint32_t network_mask_ = 0;
  uint32_t network_write_ = 0;
  std::array<core::DelayLine, 2> predelay_;
  std::array<std::array<core::DelayLine, kDiffusers>, 2> diffusers_;
  // Delay of each all-pass section in samples, at least 1.
  std::array<std::array<uint32_t, kDiffusers>, 2> diffuser_delays_{};
  std::array<float, kLines> lengths_;
  std::array<float, kLines> gains_;
  // The lines' damping low-passes, state += coefficient · (x − state): one
  // coefficient, and the states of lines 0–3 and 4–7 as lanes.
  float damping_coefficient_ = 1.0f;
  std::array<core::Lanes, 2> damping_state_{};
  std::array<filter::OnePole, 2> low_cut_;
  std::array<float, 2> mod_phase_{0.0f, 0.25f};
  float sample_rate_ = 48000.0f;
  float decay_ = 1.8f;
  float size_ = 0.6f;
  float damping_hz_ = 6000.0f;
  float predelay_s_ = 0.01f;
  float diffusion_ = 0.8f;
  float low_cut_hz_ = 100.0f;
  float width_ = 1.0f;
  bool dirty_ = true;
  core::SimdLevel level_ = core::best_simd_level();
};

}  // namespace tonvel_dsp::effects::reverb
