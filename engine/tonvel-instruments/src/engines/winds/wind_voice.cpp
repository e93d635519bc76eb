// The parts the three wind engines share: the end reflection, the DC
// blocker and the note start up to the model's own fields.

#include "tonvel_instruments/engines/winds.hpp"

#include <algorithm>
#include <cmath>

#include "engines/common/voice_start.hpp"
#include "tonvel_dsp/core/flush.hpp"

namespace tonvel_instruments::engines::winds {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kDcCornerHz = 20.0f;

// Articulations that shorten or lengthen the attack.
constexpr uint8_t kLegato = 1;
constexpr uint8_t kStaccato = 2;
constexpr uint8_t kStaccatissimo = 3;
constexpr uint8_t kMarcato = 5;
constexpr uint8_t kAccent = 6;

float attack_scale(uint8_t articulation) {
  switch (articulation) {
    case kStaccato:
    case kStaccatissimo:
    case kMarcato:
    case kAccent:
      return 0.4f;
    case kLegato:
      return 1.4f;
    default:
      return 1.0f;
  }
}

}  // namespace

Reflection Reflection::design(float fc, float w, float rate) {
  const float a = std::exp(-kTwoPi * fc / rate);
  const float c = w > 0.0f ? std::atan2(a * std::sin(w), 1.0f - a * std::cos(w)) / w : a / (1.0f - a);
  return {a, 1.0f - a, c};
}

DcBlocker::DcBlocker(float rate) : r(1.0f - kTwoPi * kDcCornerHz / rate) {}

float DcBlocker::tick(float x) {
  const float y = tonvel_dsp::core::flush(x - x_prev + r * y_prev);
  x_prev = x;
  y_prev = y;
  return y;
}

WindSettings::WindSettings(params::Resolved resolved, common::EnvSettings env_settings)
    : params(std::move(resolved)),
      env(env_settings),
      vibrato_rate(params.index("vibrato.rate")),
      vibrato_depth(params.index("vibrato.depth")),
      vibrato_delay(params.index("vibrato.delay")) {}

void WindSettings::start_common(WindVoice& v, const instrument::NoteOn& note,
                                uint64_t note_seed) const {
  v.tube.clear();
  v.reflection = 0.0f;
  v.dc.x_prev = 0.0f;
  v.dc.y_prev = 0.0f;
  v.noise.seed(note_seed);
  v.velocity = common::unit_velocity(note.velocity);
  v.bend = 1.0f;
  v.vibrato.start(params.values[vibrato_rate], params.values[vibrato_delay], rate);
  v.env.reset();
  v.env.set(env.attack * attack_scale(note.articulation), env.decay, env.sustain, env.release);
  v.env.trigger();
}

}  // namespace tonvel_instruments::engines::winds
