/*
 * Checks the formant voice engine through whole instruments built with make and make_spec,
 * reaching into the first slot's FormantVoice to read the band-pass sections (current and target
 * coefficients, glide count), the formant gains, the vibrato and the tilt filter. Most tests start
 * a note, render or change parameter 0 (the vowel), and then compare those fields with expected
 * values. The Formant engine's set_formants and render are also driven directly, to step through a
 * glide sample by sample. Golden hashes pin whole renders of three presets.
 */
#include "engines/voice.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine_checks.hpp"
#include "render_util.hpp"

namespace tonvel_instruments::engines::voice {
namespace {

using testing::make;
using testing::make_spec;
using testing::checks::note_at;
using testing::checks::note_hz;
using testing::poly_of;
using testing::render;
using tonvel_dsp::filter::BiquadCoefs;
using tonvel_ir::music::ParamMap;

// The centre frequency of a constant-peak band-pass from its poles:
// cos w0 = −a1 / (1 + a2).
double centre_hz(const BiquadCoefs& c, double rate = 48000.0) {
  // acos gives the pole angle w0 in radians per sample, and rate / 2π turns it into Hz. For
  // example, −a1 / (1 + a2) = 0 gives w0 = π/2, which is 12000 Hz at 48000.
  return std::acos(-static_cast<double>(c.a1) / (1.0 + c.a2)) * rate / (2.0 * std::numbers::pi);
}

// The first note goes to slot 0, so the returned reference is that note's voice for as long as the
// instrument lives.
const FormantVoice& started(instrument::Instrument& inst) {
  inst.note_on(note_hz(1, 220.0f, 0.8f, 57.0f));
  return poly_of<Formant>(inst).slots[0].voice;
}

TEST(Voice, FormantsOfTheTableVowels) {
  struct Case {
    double vowel;
    const char* voice;
    float f[5];
    float db[5];
  };
  for (const Case& c : {
           Case{0.0, "tenor", {650, 1080, 2650, 2900, 3250}, {0, -6, -7, -8, -22}},
           Case{4.0, "tenor", {350, 600, 2700, 2900, 3300}, {0, -20, -32, -28, -36}},
           Case{3.5, "tenor", {375, 700, 2650, 2850, 3150}, {0, -15, -22, -20, -31}},
           Case{0.0, "bass", {585, 972, 2385, 2610, 2925}, {0, -6, -7, -8, -22}},
           Case{0.0, "soprano", {793, 1317.6f, 3233, 3538, 3965}, {0, -6, -7, -8, -22}},
           Case{9.0, "tenor", {350, 600, 2700, 2900, 3300}, {0, -20, -32, -28, -36}},
       }) {
    auto inst = make(make_spec("voice", {{"vowel", c.vowel}, {"voice", c.voice}}));
    const auto& v = started(*inst);
    for (size_t k = 0; k < kFormants; ++k) {
      EXPECT_NEAR(centre_hz(v.sections[k].current), c.f[k], 0.5) << c.vowel << c.voice << k;
      // Gains are compared in dB, so the first formant's gain is exactly 1.
      EXPECT_NEAR(20.0 * std::log10(v.gains[k]), c.db[k], 1e-4) << c.vowel << c.voice << k;
      // Current equals target from the start, so a new note begins with no glide.
      EXPECT_EQ(v.sections[k].current, v.sections[k].target);
    }
  }
}

// Formants never reach the Nyquist frequency, even for a soprano at a low
// rate.
TEST(Voice, FormantsStayBelowTheLimit) {
  // At 8000 Hz the formants stop at 3600 Hz. Scaled by 1.22, 3200 becomes 3904 and 3580 becomes
  // 4367.6, both above 3600, while 2600 becomes 3172 and stays below.
  auto inst = make(make_spec("voice", {{"voice", "soprano"}, {"vowel", 1.0}}), 1, 8000.0f);
  const auto& v = started(*inst);
  // e: 2600, 3200 and 3580 Hz scaled by 1.22; the top two reach the limit.
  EXPECT_NEAR(centre_hz(v.sections[2].current, 8000.0), 3172.0, 0.5);
  for (size_t k = 3; k < kFormants; ++k) {
    EXPECT_NEAR(centre_hz(v.sections[k].current, 8000.0), 3600.0, 0.5) << k;
  }
}

// A vowel change seen at the start of a block reaches the new coefficients
// exactly on that block's last sample.
TEST(Voice, VowelChangeGlidesOverOneBlock) {
  auto inst = make(make_spec("voice"));
  started(*inst);
  auto& p = poly_of<Formant>(*inst);
  FormantVoice& v = p.slots[0].voice;
  render(*inst, 64);
  const BiquadCoefs before = v.sections[0].current;
  // Parameter 0 is the vowel: after the next block, v.vowel holds the value written here.
  inst->set_param(0, 2.0f);
  std::vector<float> l(64), r(64);
  // The block is 63 frames, one short of the earlier 64, yet the glide still ends exactly on its
  // last frame.
  inst->process(std::span(l).first(63), std::span(r).first(63));
  EXPECT_EQ(v.vowel, 2.0f);
  EXPECT_EQ(v.sections[0].glide, 0u);
  EXPECT_NE(v.sections[0].current, before);
  EXPECT_EQ(v.sections[0].current, v.sections[0].target);

  // Inside the glide the coefficients are not there yet.
  inst->set_param(0, 3.0f);
  // This starts a 64-sample glide, so 63 rendered samples leave one step to go and a single
  // further sample lands on the target.
  p.engine.set_formants(v, 64, 3.0f);
  p.engine.render(v, std::span(l).first(63), std::span(r).first(63));
  EXPECT_EQ(v.sections[1].glide, 1u);
  EXPECT_NE(v.sections[1].current, v.sections[1].target);
  p.engine.render(v, std::span(l).first(1), std::span(r).first(1));
  EXPECT_EQ(v.sections[1].glide, 0u);
  EXPECT_EQ(v.sections[1].current, v.sections[1].target);
}

// Automation may write a vowel outside 0..4: the table lookup clamps it,
// and the raw value is what later blocks compare with.
TEST(Voice, VowelOutsideTheTableIsClampedForTheLookup) {
  auto inst = make(make_spec("voice"));
  const auto& v = started(*inst);
  render(*inst, 64);
  // Vowel 7 reads the vowel-4 row, giving 350 Hz and −36 dB for the top formant, but v.vowel keeps
  // 7.
  inst->set_param(0, 7.0f);
  render(*inst, 64);
  EXPECT_EQ(v.vowel, 7.0f);
  EXPECT_NEAR(centre_hz(v.sections[0].current), 350.0, 0.5);
  EXPECT_NEAR(20.0 * std::log10(v.gains[4]), -36.0, 1e-4);
  // Because 4 differs from the stored raw 7, this counts as a change, and its glide completes
  // within the 10-frame block even though the lookup row is the same.
  inst->set_param(0, 4.0f);
  std::vector<float> l(10), r(10);
  inst->process(l, r);
  EXPECT_EQ(v.vowel, 4.0f);
  EXPECT_EQ(v.sections[0].current, v.sections[0].target);
}

// Without vibrato and breath the sound does not depend on the note seed;
// with breath it does.
TEST(Voice, BreathZeroHasNoNoise) {
  // Vibrato depth is set to zero here, so the seed can only reach the sound through breath noise.
  auto hash_for = [](double breath, uint64_t seed) {
    auto inst = make(make_spec("voice", {{"breath", breath}, {"vibrato.depth", 0.0}}), seed);
    inst->note_on(note_hz(1, 220.0f, 0.8f, 57.0f));
    return testing::hash_of(render(*inst, 4096));
  };
  EXPECT_EQ(hash_for(0.0, 1), hash_for(0.0, 2));
  EXPECT_NE(hash_for(0.5, 1), hash_for(0.5, 2));
}

TEST(Voice, NoteSeedSetsTheVibratoRateAndPhase) {
  auto a = make(make_spec("voice"), 9);
  auto b = make(make_spec("voice"), 9);
  auto c = make(make_spec("voice"), 10);
  const auto& va = started(*a);
  const auto& vb = started(*b);
  const auto& vc = started(*c);
  EXPECT_EQ(va.vibrato.increment, vb.vibrato.increment);
  EXPECT_EQ(va.vibrato.phase, vb.vibrato.phase);
  EXPECT_NE(va.vibrato.phase, vc.vibrato.phase);
  for (const auto* v : {&va, &vc}) {
    // The increment is cycles per sample, so times 48000 it gives Hz, which must stay within ±5%
    // of 5.5.
    const float rate_hz = v->vibrato.increment * 48000.0f;
    EXPECT_GE(rate_hz, 5.5f * 0.95f - 1e-4f);
    EXPECT_LE(rate_hz, 5.5f * 1.05f + 1e-4f);
    EXPECT_GE(v->vibrato.phase, 0.0f);
    EXPECT_LT(v->vibrato.phase, 1.0f);
  }
}

TEST(Voice, TensionZeroKeepsTheTiltAt500Hz) {
  // A one-pole coefficient for 500 Hz: 2π·500/48000 ≈ 0.0654, so the coefficient is 1 − e^−0.0654
  // ≈ 0.0633.
  const float expected = 1.0f - std::exp(-6.2831855f * 500.0f / 48000.0f);
  for (float velocity : {0.1f, 1.0f}) {
    auto inst = make(make_spec("voice", {{"tension", 0.0}}));
    inst->note_on(note_hz(1, 220.0f, velocity, 57.0f));
    render(*inst, 64);
    EXPECT_FLOAT_EQ(poly_of<Formant>(*inst).slots[0].voice.tilt.coefficient, expected) << velocity;
  }
  auto pressed = make(make_spec("voice", {{"tension", 1.0}}));
  pressed->note_on(note_hz(1, 220.0f, 1.0f, 57.0f));
  render(*pressed, 64);
  EXPECT_FLOAT_EQ(poly_of<Formant>(*pressed).slots[0].voice.tilt.coefficient,
                  1.0f - std::exp(-6.2831855f * 6000.0f / 48000.0f));
}

TEST(Voice, PlaysInTune) {
  EXPECT_NEAR(testing::checks::a4_cents({{"vibrato.depth", 0.0}}, "voice", 9600), 0.0f, 3.0f);
  EXPECT_NEAR(testing::checks::a4_cents({{"vibrato.depth", 0.0}, {"preset", "ooh"}}, "voice", 9600), 0.0f,
              3.0f);
}

TEST(Voice, PresetsPlay) { testing::checks::expect_presets_play("voice", 57.0f); }

TEST(Voice, GoldenRenders) {
  struct Case {
    const char* preset;
    uint64_t hash;
  };
  // Each render changes the vowel to 2.5 halfway through and joins only the left channels before
  // hashing; on failure the message prints the new hash in hex.
  for (const Case c : {Case{"aah", 0xdecf46d87422e884ull}, Case{"soprano", 0xdd6ebe9af93a77b7ull},
                       Case{"whisper", 0x1497d2ed86f1977eull}}) {
    auto inst = make(make_spec("voice", {{"preset", c.preset}}), 5);
    inst->note_on(note_at(1, 60.0f));
    auto out = render(*inst, 2048);
    inst->set_param(0, 2.5f);
    const auto more = render(*inst, 2048);
    out.left.insert(out.left.end(), more.left.begin(), more.left.end());
    EXPECT_EQ(testing::hash_of(out), c.hash) << c.preset << " 0x" << std::hex << testing::hash_of(out);
  }
}

TEST(Voice, NanVelocityPlaysAsZero) {
  testing::checks::expect_nan_velocity_plays_as_zero("voice", 57.0f);
}

// The shared check is run for the default voice spec only.
TEST(Voice, AudioThreadCallsDoNotAllocate) {
  testing::checks::expect_audio_thread_does_not_allocate("voice");
}

}  // namespace
}  // namespace tonvel_instruments::engines::voice
