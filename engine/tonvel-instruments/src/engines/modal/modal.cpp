/*
 * Turns a body's mode table, or custom partials, into a bank of decaying sines for each note. For
 * every mode, `start` computes a frequency, an amplitude weighted by a mallet contact low-pass,
 * and a decay time scaled by pitch, body, the decay parameter and the mode's own factor. The
 * amplitudes are normalised so their sum lands at a velocity-dependent level. `render` sums the
 * bank, adds a decaying band-passed noise burst, then applies the envelope and the pitch pan.
 * `post` runs afterwards on the mixed output, using a tremolo phase held by the instrument so that
 * all voices move together.
 */
#include "engines/modal.hpp"

#include <algorithm>
#include <cmath>

#include "engines/common/decay.hpp"
#include "engines/common/velocity.hpp"
#include "engines/common/voice_start.hpp"
#include "engines/common/sin_turns.hpp"
#include "engines/common/start_envelope.hpp"
#include "params/resolve.hpp"

namespace tonvel_instruments::engines::modal {

using P = Param;
using tonvel_dsp::params::index;

namespace {

// Highest body row: a `body` position beyond it plays the last body.
constexpr size_t kLastBody = 7;
// Below this the mallet noise is no longer computed.
constexpr float kNoiseFloor = 0.00001f;

// Ratios come from the physics of each body (bars tuned to 1 : 4 : 10, the
// free-bar series of the glockenspiel, the hum, tierce and nominal of a
// bell, the missing fundamental of a chime …); amplitudes and decays are
// plausible values, not measurements.
constexpr Mode kMarimba[] = {{1, 1, 1}, {4, 0.22f, 0.25f}, {9.9f, 0.07f, 0.1f}, {17.6f, 0.02f, 0.05f}};
constexpr Mode kVibraphone[] = {{1, 1, 1}, {4, 0.3f, 0.4f}, {10, 0.1f, 0.15f}, {18.6f, 0.03f, 0.06f}};
constexpr Mode kGlockenspiel[] = {{1, 1, 1},
                                  {2.756f, 0.4f, 0.5f},
                                  {5.404f, 0.2f, 0.3f},
                                  {8.933f, 0.1f, 0.15f},
                                  {13.34f, 0.04f, 0.08f}};
// The 0.5 mode is the hum below the fundamental. Its decay factor of 1.6 lets it outlast the mode
// at ratio 1.
constexpr Mode kBell[] = {{0.5f, 0.6f, 1.6f}, {1, 1, 1},         {1.2f, 0.8f, 0.8f},
                          {1.5f, 0.4f, 0.6f}, {2, 0.9f, 0.6f},   {2.6f, 0.35f, 0.4f},
                          {3, 0.3f, 0.3f},    {4, 0.25f, 0.25f}, {5.2f, 0.12f, 0.2f},
                          {6.6f, 0.08f, 0.15f}};
// The fundamental is weak (amplitude 0.12), so the 2 : 3 : 4 series carries most of the sound.
constexpr Mode kTubular[] = {{1, 0.12f, 1.2f},      {2, 1, 1},           {3.01f, 0.8f, 0.8f},
                             {4.03f, 0.6f, 0.6f},   {5.08f, 0.35f, 0.4f}, {6.15f, 0.2f, 0.3f}};
constexpr Mode kGlass[] = {{1, 1, 1},
                           {2.32f, 0.5f, 0.6f},
                           {4.25f, 0.3f, 0.4f},
                           {6.63f, 0.15f, 0.25f},
                           {9.38f, 0.08f, 0.15f}};
constexpr Mode kKalimba[] = {{1, 1, 1}, {6.27f, 0.18f, 0.15f}, {17.55f, 0.04f, 0.05f}};
constexpr Mode kWoodblock[] = {{1, 1, 1}, {2.57f, 0.5f, 0.6f}, {4.1f, 0.3f, 0.4f}};

// `t` is scaled by each mode's decay factor. Example: the second marimba mode at C4 with decay 1
// lasts 1.1·0.25 = 0.275 s.
constexpr ModalBody kBodies[] = {
    {"marimba", 1.1f, kMarimba},   {"vibraphone", 7.0f, kVibraphone},
    {"glockenspiel", 3.5f, kGlockenspiel}, {"bell", 10.0f, kBell},
    {"tubular", 8.0f, kTubular},   {"glass", 4.5f, kGlass},
    {"kalimba", 1.6f, kKalimba},   {"woodblock", 0.12f, kWoodblock},
};

}  // namespace

// The span covers the eight rows in `kBody` order.
std::span<const ModalBody> bodies() { return kBodies; }

// With no partials, the body's modes are copied as they stand, which relies on every body having
// at most 16 modes (the bell, with 10, is the largest). Otherwise the first 16 partials are used
// and the rest are dropped. Example: {1, 2.5, 4} gives amplitudes 1, 0.5 and 0.333, and decay
// factors 1, 0.632 and 0.5.
ModeSet mode_set(const ModalBody& body, std::span<const float> partials) {
  ModeSet set;
  if (partials.empty()) {
    for (const Mode& m : body.modes) set.modes[set.count++] = m;
    return set;
  }
  const size_t n = std::min(partials.size(), kMaxModes);
  for (size_t k = 0; k < n; ++k) {
    const float x = partials[k];
    // The 0.1 floor keeps the square root finite and non-zero for a ratio of zero or below.
    set.modes[k] = {x, 1.0f / static_cast<float>(k + 1), 1.0f / std::sqrt(std::max(x, 0.1f))};
  }
  set.count = n;
  return set;
}

BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  auto resolved = params::resolve(desc(), spec);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  // A choice beyond the last row plays the last body.
  const ModalBody& body = kBodies[std::min(resolved->choice(P::Body), kLastBody)];
  // Custom partials are read straight from the spec. The body's decay time `t` is kept even when
  // they replace its modes.
  const ModeSet modes = mode_set(body, params::list(spec, "partials"));
  // The envelope settings are read before `resolved` is moved into `Modal` on the next line.
  const auto env = common::EnvSettings::read<P>(*resolved, true);
  return boxed(Modal(std::move(*resolved), modes, body.t, env), seed);
}

Modal::Modal(params::Resolved resolved, ModeSet mode_list, float t, common::EnvSettings env_settings)
    : params(std::move(resolved)),
      modes(mode_list),
      body_t(t),
      env(env_settings) {}

Voice Modal::make_voice(float sample_rate) const {
  Voice v;
  v.bank = tonvel_dsp::osc::AdditiveBank(kMaxModes);
  v.env = tonvel_dsp::env::Adsr(sample_rate);
  v.mallet = tonvel_dsp::filter::Svf(sample_rate);
  return v;
}

void Modal::start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  const auto& val = params.values;
  const float f = note.freq;
  const float vel = common::unit_velocity(note.velocity);
  const float h = val[index(P::Hardness)];
  // Contact corner: a harder mallet, struck harder, excites higher modes.
  const float u = 1.5f * f + 300.0f + 14000.0f * h * h * (0.7f * vel + 0.3f);
  // Lower notes ring longer.
  const float s = std::pow(261.6f / std::max(f, 20.0f), 0.6f);
  v.bank.clear();
  float sum = 0.0f;
  for (const Mode& m : modes.view()) {
    const float fm = f * m.ratio;
    // Only modes below 0.45 of the rate count towards the normalising sum.
    if (fm < 0.45f * rate) {
      const float r = fm / u;
      sum += m.amplitude / (r * r + 1.0f);
    }
  }
  // The weighted amplitudes are made to sum to (vel^1.5·0.92 + 0.08)·0.42, which is 0.42 at full
  // velocity and 0.0336 at zero. The tiny floor avoids dividing by zero when no mode counts.
  const float g = (std::pow(vel, 1.5f) * 0.92f + 0.08f) * 0.42f / std::max(sum, 0.000001f);
  const float decay = val[index(P::Decay)];
  for (const Mode& m : modes.view()) {
    const float fm = f * m.ratio;
    const float r = fm / u;
    // The amplitude falls as 1/(r² + 1) with r = mode frequency / corner. A mode at the corner
    // frequency keeps half its amplitude.
    v.bank.push(fm, g * m.amplitude / (r * r + 1.0f),
                std::max(s * body_t * decay * m.decay, 0.02f), rate);
  }
  v.noise.seed(note_seed);
  // Contact noise with a time constant from 4 ms (hardest) to 16 ms (softest).
  v.noise_amp = vel * val[index(P::StrikeNoise)] * 0.6f * 0.42f;
  v.noise_mult = common::time_constant_factor((1.0f - h) * 0.012f + 0.004f, rate);
  v.mallet.ic1eq = 0.0f;
  v.mallet.ic2eq = 0.0f;
  // The noise band centre runs from 800 Hz (softest) to 5800 Hz (hardest), capped at 0.4 of the
  // rate. Under the damping convention noted in snare.cpp, 0.8333 corresponds to a Q of 1.2.
  v.mallet.set(std::min(5000.0f * h + 800.0f, 0.4f * rate), 0.8333333f);
  // The note is panned by its pitch, spread by the `width` parameter.
  const common::PanGains pan = common::pitch_pan(note.pitch, 66.0f, 36.0f, val[index(P::Width)]);
  v.gain_left = pan.left;
  v.gain_right = pan.right;
  common::start_envelope(v.env, env);
}

bool Modal::render(Voice& v, std::span<float> left, std::span<float> right) const {
  for (size_t i = 0; i < left.size(); ++i) {
    float x = v.bank.tick();
    // `noise_amp` only ever shrinks, so once it drops below the floor the noise stays off for the
    // rest of the note.
    if (v.noise_amp > kNoiseFloor) {
      const float w = v.noise.bipolar();
      x += v.noise_amp * v.mallet.tick(w).band;
      v.noise_amp = v.noise_amp * v.noise_mult;
    }
    // The envelope shapes the modes and the noise together, so releasing it damps both.
    x = x * v.env.next();
    left[i] = v.gain_left * x;
    right[i] = v.gain_right * x;
  }
  return !v.env.idle();
}

// Runs on the summed output of all voices, which is why the tremolo phase lives on `Modal` and not
// on each voice.
void Modal::post(std::span<float> left, std::span<float> right, bool /*pedal*/) {
  const float a = 0.5f * params.values[index(P::TremoloDepth)];
  // The `!(a > 0)` test also returns on NaN. The phase does not advance while the depth is 0.
  if (!(a > 0.0f)) return;
  const float increment = params.values[index(P::TremoloRate)] / rate;
  for (size_t i = 0; i < left.size(); ++i) {
    tremolo_phase += increment;
    if (tremolo_phase >= 1.0f) tremolo_phase -= 1.0f;
    // The gain never rises above 1. Example: at depth 1, a is 0.5, and the gain moves between 1
    // and 0.5.
    const float gain = 1.0f - a * (0.5f * common::sin_turns(tremolo_phase) + 0.5f);
    left[i] *= gain;
    right[i] *= gain;
  }
}

}  // namespace tonvel_instruments::engines::modal
