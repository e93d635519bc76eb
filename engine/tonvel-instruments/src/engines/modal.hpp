#pragma once
// The modal percussion engine: each note is a sum of up to 16 exponentially
// decaying sinusoids at the note frequency times the mode ratios of a body
// (bar, bell, tube, glass …). A mallet shapes the mode amplitudes through a
// contact low-pass whose corner rises with hardness and velocity and adds a
// short band-passed noise burst; an instrument-wide tremolo (the vibraphone
// motor) moves the level of the summed voices.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_dsp/osc/additive_bank.hpp"
#include "engines/build.hpp"
#include "engines/common/env_settings.hpp"
#include "engines/common/noise.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::modal {

inline constexpr size_t kMaxModes = 16;

tonvel_ir::registry::EngineDesc desc();
[[nodiscard]] BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters, in descriptor order.
enum class Param : uint32_t {
  Body,
  Partials,
  Decay,
  Hardness,
  StrikeNoise,
  TremoloRate,
  TremoloDepth,
  Width,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

struct Mode {
  float ratio;      // frequency as a multiple of the note frequency
  float amplitude;  // before the mallet's contact filter
  float decay;      // factor of the body's decay time T

  friend bool operator==(const Mode&, const Mode&) = default;
};

struct ModalBody {
  const char* name;
  float t;  // decay time in seconds of a factor-1 mode at C4
  std::span<const Mode> modes;
};

// The eight built-in bodies, in the order of the `body` choice.
std::span<const ModalBody> bodies();

// The modes an instrument plays: up to 16 custom `partials` ratios when
// given (amplitude 1/k, decay factor 1/sqrt(ratio)), otherwise the body's.
struct ModeSet {
  std::array<Mode, kMaxModes> modes{};
  size_t count = 0;

  std::span<const Mode> view() const { return {modes.data(), count}; }
};
ModeSet mode_set(const ModalBody& body, std::span<const float> partials);

struct Voice {
  tonvel_dsp::osc::AdditiveBank bank;
  tonvel_dsp::env::Adsr env;
  tonvel_dsp::filter::Svf mallet;  // band-pass of the contact noise
  common::Noise noise;
  float noise_amp = 0.0f;
  float noise_mult = 0.0f;  // per-sample factor of noise_amp
  float gain_left = 0.0f;
  float gain_right = 0.0f;
};

class Modal {
 public:
  using Voice = modal::Voice;

  Modal(params::Resolved resolved, ModeSet modes, float body_t, common::EnvSettings env);

  params::Resolved params;
  ModeSet modes;
  float body_t;  // the chosen body's decay time, also with custom partials
  common::EnvSettings env;
  float rate = 48000.0f;
  float tremolo_phase = 0.0f;  // turns; shared by all voices

  void prepare(float sample_rate) { rate = sample_rate; }
  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  void release(Voice& v) const { v.env.release(); }
  void bend(Voice&, float) const {}
  void post(std::span<float> left, std::span<float> right, bool pedal);
  void reset() { tremolo_phase = 0.0f; }
  float tail_seconds() const { return 0.0f; }
  bool frees_silent_voices() const { return true; }

};

}  // namespace tonvel_instruments::engines::modal
