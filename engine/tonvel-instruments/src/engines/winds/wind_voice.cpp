// The parts the three wind engines share: the end reflection, and the voice
// making and the note start up to the model's own fields.

#include "engines/common/velocity.hpp"
#include "engines/winds.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "engines/common/articulation.hpp"
#include "engines/common/start_envelope.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_base/saturate.hpp"
#include "engines/common/voice_start.hpp"

namespace tonvel_instruments::engines::winds {

namespace {

using tonvel_base::f32::kTwoPi;
// Corner frequency of the DC blocker that make_common gives every wind voice.
constexpr float kDcCornerHz = 20.0f;

}  // namespace

Reflection Reflection::design(float fc, float w, float rate) {
  // Pole of a one-pole low-pass at corner fc. For example, fc = rate / (2π) gives a = e^-1 ≈
  // 0.368. The second coefficient, 1 - a, makes the gain at DC exactly 1.
  const float a = std::exp(-kTwoPi * fc / rate);
  // Delay in samples at angular frequency w of y = (1 - a) x + a y[n-1]. The filter's phase lag is
  // atan2(a sin w, 1 - a cos w), and dividing by w turns it into samples. At w = 0 the limit a /
  // (1 - a) is used instead, so a = 0.5 gives 1 sample.
  const float c = w > 0.0f ? std::atan2(a * std::sin(w), 1.0f - a * std::cos(w)) / w : a / (1.0f - a);
  return {a, 1.0f - a, c};
}

const Reflection& ReflectionCache::design(float fc, float w, float rate) {
  // The cache key is the bit patterns of the inputs. So 0.0 and -0.0 count as different inputs,
  // and a repeated NaN matches itself.
  const auto fc_bits = std::bit_cast<uint32_t>(fc);
  const auto w_bits = std::bit_cast<uint32_t>(w);
  const auto rate_bits = std::bit_cast<uint32_t>(rate);
  // valid_ starts false, which forces a design on the first call.
  if (!valid_ || fc_bits != fc_bits_ || w_bits != w_bits_ || rate_bits != rate_bits_) {
    design_ = Reflection::design(fc, w, rate);
    fc_bits_ = fc_bits;
    w_bits_ = w_bits;
    rate_bits_ = rate_bits;
    valid_ = true;
  }
  // This is a reference to the cached member, so the next call with different inputs overwrites
  // what it refers to.
  return design_;
}

void WindSettings::make_common(WindVoice& v, float sample_rate, float lowest_hz) {
  // The tube holds one period of the lowest note. For example, 48000 / 100 Hz gives 480 samples.
  v.tube = tonvel_dsp::core::DelayLine(tonvel_base::saturating_cast<size_t>(sample_rate / lowest_hz));
  v.env = tonvel_dsp::env::Adsr(sample_rate);
  v.dc = common::DcBlocker(kDcCornerHz, sample_rate);
}

void WindSettings::start_common(WindVoice& v, const instrument::NoteOn& note,
                                uint64_t note_seed) const {
  // Clears the tube, reflection and DC state before the note, so nothing from the previous note
  // carries over.
  v.tube.clear();
  v.reflection = 0.0f;
  v.dc.clear();
  v.noise.seed(note_seed);
  v.velocity = common::unit_velocity(note.velocity);
  v.bend = 1.0f;
  // Vibrato restarts at each note, using the instrument's vibrato_rate and vibrato_delay values.
  v.vibrato.start(params.values[vibrato_rate], params.values[vibrato_delay], rate);
  // The wind engines offer no natural envelope.
  common::EnvSettings shaped = env;
  // Only this copy's attack is scaled by the articulation, so the shared env settings stay the
  // same for later notes.
  shaped.attack = env.attack * common::attack_scale(note.articulation, 1.4f, 0.4f);
  common::start_envelope(v.env, shaped);
}

}  // namespace tonvel_instruments::engines::winds
