#pragma once
// The four-operator FM (phase-modulation) synthesizer: six fixed routings,
// self-feedback on operator 4, one envelope per operator, velocity-dependent
// modulation depth and a master amplitude envelope after the operators.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tonvel_dsp/env/adsr.hpp"
#include "engines/build.hpp"
#include "engines/common/env_settings.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::fm {

inline constexpr size_t kOperators = 4;
// Parameters per operator: ratio, level, attack, decay, sustain.
inline constexpr size_t kOperatorParams = 5;

tonvel_ir::registry::EngineDesc desc();
[[nodiscard]] BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters, in descriptor order; operator N's five follow from
// Op1Ratio + kOperatorParams·(N − 1).
enum class Param : uint32_t {
  Algorithm,
  Feedback,
  VelocityToIndex,
  Op1Ratio,
  Op1Level,
  Op1Attack,
  Op1Decay,
  Op1Sustain,
  Op2Ratio,
  Op2Level,
  Op2Attack,
  Op2Decay,
  Op2Sustain,
  Op3Ratio,
  Op3Level,
  Op3Attack,
  Op3Decay,
  Op3Sustain,
  Op4Ratio,
  Op4Level,
  Op4Attack,
  Op4Decay,
  Op4Sustain,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

// Operator N (0-based here) is stored at index N of each array.
struct Voice {
  std::array<float, kOperators> phase{};
  std::array<float, kOperators> last{};     // last output
  std::array<float, kOperators> before{};   // the output before it
  std::array<float, kOperators> increment{};
  float freq = 220.0f;
  float bend = 1.0f;
  float velocity = 0.0f;
  std::array<tonvel_dsp::env::Adsr, kOperators> op_env;
  tonvel_dsp::env::Adsr master;
};

class Fm {
 public:
  using Param = fm::Param;
  using Voice = fm::Voice;

  Fm(params::Resolved resolved, common::EnvSettings env);

  params::Resolved params;
  common::EnvSettings env;
  float rate = 48000.0f;

  void prepare(float sample_rate) { rate = sample_rate; }
  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  void release(Voice& v) const;
  void bend(Voice& v, float ratio) const { v.bend = ratio; }
  void reset() {}
  float tail_seconds() const { return 0.0f; }
  bool frees_silent_voices() const { return true; }

};

}  // namespace tonvel_instruments::engines::fm
