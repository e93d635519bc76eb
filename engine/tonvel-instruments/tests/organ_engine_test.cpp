/*
 * Tests for the organ engine. Each test builds an instrument with make(make_spec("organ", …)),
 * starts a note with note_hz, renders frames, and checks either the output samples or voice and
 * engine fields reached through poly_of<Organ>. only() builds a registration with just the named
 * drawbars pulled, and peak_of_note turns one such note into its left-channel peak. Together the
 * tests cover muting of partials above the limit, drawbar gain, velocity gain, tremolo, vibrato,
 * seeded transients, voice lifetime, tuning and golden renders.
 */
#include "engines/organ.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_checks.hpp"
#include "render_util.hpp"
#include "engines/common/sin_turns.hpp"

namespace tonvel_instruments::engines::organ {
namespace {

using testing::make;
using testing::make_spec;
using testing::checks::note_hz;
using testing::peak;
using testing::poly_of;
using testing::render;
using tonvel_ir::music::ParamMap;

// Only the named drawbars pulled out (at 1), no transients, instant attack.
ParamMap only(std::vector<std::string> bars, ParamMap more = {}) {
  ParamMap p = {{"click", 0.0}, {"envelope.attack", 0.0}};
  for (const auto& d : kDrawbars) p[d.name] = 0.0;
  for (const auto& b : bars) p[b] = 1.0;
  // The extra pairs are applied last, so they can override click, attack or any drawbar set above.
  for (auto& [k, v] : more) p[k] = v;
  return p;
}

// Plays note id 1 at velocity 1 on a fresh instrument and returns the left-channel peak; the
// default 4800 frames is 0.1 s at the tests' 48 kHz.
float peak_of_note(const ParamMap& params, float freq, size_t frames = 4800) {
  auto inst = make(make_spec("organ", params));
  inst->note_on(note_hz(1, freq, 1.0f));
  return peak(render(*inst, frames).left);
}

TEST(Organ, DrawbarTableMatchesTheParameters) {
  const auto d = desc();
  // The first kDrawbarCount entries of desc().params must be the drawbars, in the same order as
  // kDrawbars.
  for (size_t k = 0; k < kDrawbarCount; ++k) EXPECT_EQ(d.params[k].name, kDrawbars[k].name);
}

// At 48 kHz the 1' drawbar (ratio 8) is muted from 2700 Hz upward, and from
// 43200 Hz every drawbar is; the click still sounds.
TEST(Organ, PartialsAtTheLimitAreMuted) {
  // The limit is 21600 Hz: 8 × 2699 = 21592 still sounds, while 8 × 2700 = 21600 is muted.
  EXPECT_GT(peak_of_note(only({"drawbar.f1"}), 2699.0f), 0.1f);
  EXPECT_EQ(peak_of_note(only({"drawbar.f1"}), 2700.0f), 0.0f);
  EXPECT_GT(peak_of_note(only({"drawbar.f8"}), 2700.0f), 0.1f);
  ParamMap all = only({});
  for (const auto& d : kDrawbars) all[d.name] = 1.0;
  // 43200 × 0.5 = 21600, so even the 16' sub-octave partial reaches the limit and the note is
  // silent.
  EXPECT_EQ(peak_of_note(all, 43200.0f), 0.0f);
  all["click"] = 1.0;
  // The click is not band-limited like the partials, so it still sounds at 43200 Hz.
  EXPECT_GT(peak_of_note(all, 43200.0f), 0.01f);
  EXPECT_GT(peak_of_note(all, 43199.0f), 0.0f);
}

TEST(Organ, PercussionAboveTheLimitIsSilentAndKeepsItsLevel) {
  struct Case {
    const char* harmonic;
    float freq;  // h = 21600 / freq
    bool sounds;
  };
  // Each pair sits on either side of the limit: 3 × 7200 = 21600 is silent and 3 × 7199 sounds; 2
  // × 10800 = 21600 is silent and 2 × 10799 sounds.
  for (const Case c : {Case{"third", 7200.0f, false}, Case{"third", 7199.0f, true},
                       Case{"second", 10800.0f, false}, Case{"second", 10799.0f, true}}) {
    // No drawbar is pulled, so any output comes from the percussion alone.
    auto inst = make(make_spec(
        "organ", only({}, {{"percussion", 1.0}, {"percussion.harmonic", c.harmonic}})));
    inst->note_on(note_hz(1, c.freq, 1.0f));
    const float p = peak(render(*inst, 256).left);
    // A percussion that sounds has already decayed below 1 after 256 frames; a muted one leaves
    // its level untouched at 1.
    const float level = poly_of<Organ>(*inst).slots[0].voice.percussion;
    if (c.sounds) {
      EXPECT_GT(p, 0.1f) << c.harmonic << " " << c.freq;
      EXPECT_LT(level, 1.0f) << c.harmonic << " " << c.freq;
    } else {
      EXPECT_EQ(p, 0.0f) << c.harmonic << " " << c.freq;
      EXPECT_EQ(level, 1.0f) << c.harmonic << " " << c.freq;
    }
  }
}

// One drawbar: the partial at 0.2 of the velocity gain; all nine: 0.2 / 3.8
// of it, applied to the sum.
TEST(Organ, GainFollowsTheDrawbarSum) {
  auto one = make(make_spec("organ", only({"drawbar.f8"})));
  one->note_on(note_hz(1, 480.0f, 1.0f));
  const auto out = render(*one, 200);
  float phase = 0.0f;
  for (size_t i = 0; i < 200; ++i) {
    // The phase is advanced before each sample is read, so sample 0 already sits at 0.01 turn (480
    // / 48000).
    phase += 480.0f / 48000.0f;
    ASSERT_NEAR(out.left[i], 0.2f * common::sin_turns(phase), 1e-6f) << i;
  }
  ParamMap all_bars = only({});
  for (const auto& d : kDrawbars) all_bars[d.name] = 1.0;
  ParamMap eight = all_bars;
  eight["drawbar.f1"] = 0.0;
  // Muting the top drawbar above the limit keeps the sum (and so the gain)
  // of all nine; pulling it in leaves it at eight.
  auto a = make(make_spec("organ", all_bars));
  a->note_on(note_hz(1, 3000.0f, 1.0f));
  auto b = make(make_spec("organ", eight));
  b->note_on(note_hz(1, 3000.0f, 1.0f));
  const auto xa = render(*a, 256);
  const auto xb = render(*b, 256);
  // Gain is 0.2 / (1 + 0.35·(n − 1)) for n pulled drawbars. At 3000 Hz the 1' partial (24000 Hz)
  // is muted in a, but a still divides by 3.8 while b divides by 3.45, so xa = xb · 3.45 / 3.8.
  const float ratio = (1.0f + 0.35f * 7.0f) / (1.0f + 0.35f * 8.0f);
  for (size_t i = 0; i < 256; ++i) ASSERT_NEAR(xa.left[i], xb.left[i] * ratio, 1e-6f) << i;
}

TEST(Organ, VelocityGainIsAtLeastFourTenths) {
  struct Case {
    float velocity, gain;
  };
  // The cases fit 0.4 + 0.6·v with v clamped to [0, 1]: 0.5 gives 0.7, 3 clamps to 1.0, and −1
  // clamps to 0.4.
  for (const Case c : {Case{0.0f, 0.4f}, Case{0.5f, 0.7f}, Case{1.0f, 1.0f}, Case{3.0f, 1.0f},
                       Case{-1.0f, 0.4f}}) {
    auto inst = make(make_spec("organ"));
    inst->note_on(note_hz(1, 440.0f, c.velocity));
    EXPECT_FLOAT_EQ(poly_of<Organ>(*inst).slots[0].voice.velocity_gain, c.gain) << c.velocity;
  }
}

TEST(Organ, TremoloMovesTheChannelsOppositely) {
  auto inst = make(make_spec("organ", {{"tremolo.depth", 1.0}, {"tremolo.rate", 6.0}}));
  auto& o = poly_of<Organ>(*inst).engine;
  std::vector<float> l(8000, 1.0f), r(8000, 1.0f);
  // post applies the tremolo to buffers of ones. At 6 Hz, 8000 samples make one full cycle at 48
  // kHz, so the left channel sweeps 1 ± 0.45 while the right mirrors it.
  o.post(l, r, false);
  EXPECT_NEAR(*std::min_element(l.begin(), l.end()), 0.55f, 1e-4f);
  EXPECT_NEAR(*std::max_element(l.begin(), l.end()), 1.45f, 1e-4f);
  for (size_t i = 0; i < l.size(); ++i) ASSERT_NEAR(l[i] + r[i], 2.0f, 1e-5f) << i;
  // reset must rewind the shared tremolo phase to zero.
  inst->reset();
  EXPECT_EQ(o.tremolo_phase, 0.0f);
}

TEST(Organ, VibratoReachesFullDepthAfterOneMillisecond) {
  auto inst = make(make_spec("organ", {{"vibrato.depth", 0.5}, {"vibrato.delay", 0.0}}));
  inst->note_on(note_hz(1, 440.0f, 1.0f));
  const auto& v = poly_of<Organ>(*inst).slots[0].voice;
  // The ramp rises by 1/48 per sample, so 47 samples leave it short of 1.
  render(*inst, 47);
  EXPECT_LT(v.vibrato.ramp, 0.99f);
  // 48 steps of 1/48 in 32-bit floats leave the ramp a rounding step short.
  render(*inst, 1);
  EXPECT_NEAR(v.vibrato.ramp, 1.0f, 1e-6f);
  // One more sample clamps the ramp to exactly 1.
  render(*inst, 1);
  EXPECT_EQ(v.vibrato.ramp, 1.0f);

  // With depth 0 the vibrato stands still.
  auto still = make(make_spec("organ"));
  still->note_on(note_hz(1, 440.0f, 1.0f));
  render(*still, 480);
  // The default depth is 0, so after 480 samples the phase has never advanced.
  EXPECT_EQ(poly_of<Organ>(*still).slots[0].voice.vibrato.phase, 0.0f);
}

TEST(Organ, SameSeedGivesTheSameTransients) {
  auto inst = make(make_spec("organ", only({}, {{"click", 1.0}, {"chiff", 1.0}})));
  auto& p = poly_of<Organ>(*inst);
  inst->note_on(note_hz(5, 440.0f, 1.0f));
  // The same note id twice gives two slots with the same note seed.
  inst->note_on(note_hz(5, 440.0f, 1.0f));
  std::vector<float> l(256), r(256), l2(256), r2(256);
  auto& v0 = p.slots[0].voice;
  auto& v1 = p.slots[1].voice;
  // Calling engine.render on each voice directly compares the two voices without mixing them.
  p.engine.render(v0, l, r);
  p.engine.render(v1, l2, r2);
  EXPECT_EQ(l, l2);
  EXPECT_GT(peak(l), 0.01f);
  // A different id gives a different seed, so its transients must differ.
  inst->note_on(note_hz(6, 440.0f, 1.0f));
  std::vector<float> l3(256), r3(256);
  p.engine.render(p.slots[2].voice, l3, r3);
  EXPECT_NE(l, l3);
}

TEST(Organ, SilentHeldNoteStaysActive) {
  auto inst = make(make_spec("organ", only({})));
  inst->note_on(note_hz(1, 440.0f, 1.0f));
  // Even with every drawbar at 0, the held note keeps its slot; only note_off lets it finish
  // within 4800 frames.
  render(*inst, 9600);
  EXPECT_EQ(inst->active_voices(), 1u);
  inst->note_off(1);
  render(*inst, 4800);
  EXPECT_EQ(inst->active_voices(), 0u);
}

TEST(Organ, BendRetunes) {
  auto inst = make(make_spec("organ", only({"drawbar.f8"})));
  inst->note_on(testing::checks::note_at(1, 69.0f));
  inst->pitch_bend(1, 2.0f);
  // The first 2400 frames let the bend settle; the expected pitch is 440 · 2^(2/12) ≈ 493.9 Hz.
  render(*inst, 2400);
  const auto out = render(*inst, 8192);
  EXPECT_NEAR(testing::checks::cents_off(out.left, 440.0f * std::exp2(2.0f / 12.0f)), 0.0f, 2.0f);
}

TEST(Organ, PlaysInTune) {
  EXPECT_NEAR(testing::checks::a4_cents(only({"drawbar.f8"}), "organ", 4800), 0.0f, 2.0f);
  // The default registration has the 16' sub-octave: its period is twice
  // the note's.
  auto inst = make(make_spec("organ"));
  inst->note_on(testing::checks::note_at(1, 69.0f));
  render(*inst, 4800);
  EXPECT_NEAR(testing::checks::cents_off(render(*inst, 8192).left, 220.0f), 0.0f, 2.0f);
  EXPECT_NEAR(testing::checks::a4_cents({{"preset", "principal"}}, "organ", 4800), 0.0f, 2.0f);
}

TEST(Organ, PresetsPlay) { testing::checks::expect_presets_play("organ", 60.0f); }

TEST(Organ, GoldenRenders) {
  struct Case {
    const char* preset;
    uint64_t hash;
  };
  for (const Case c : {Case{"jazz", 0x3137ebecaea7661cull}, Case{"flute_pipe", 0xc1104fca88cc8c35ull},
                       Case{"gospel", 0xe3109cb1d6ee220full}}) {
    // The seed 5 and a vibrato depth of 0.3 are part of each golden case; on a mismatch the
    // message prints the actual hash in hex.
    auto inst = make(make_spec("organ", {{"preset", c.preset}, {"vibrato.depth", 0.3}}), 5);
    const auto out = testing::checks::play_phrase(*inst, 60.0f);
    EXPECT_EQ(testing::hash_of(out), c.hash) << c.preset << " 0x" << std::hex << testing::hash_of(out);
  }
}

TEST(Organ, NanVelocityPlaysAsZero) {
  testing::checks::expect_nan_velocity_plays_as_zero("organ", 60.0f);
}

TEST(Organ, AudioThreadCallsDoNotAllocate) {
  testing::checks::expect_audio_thread_does_not_allocate("organ", {{"preset", "jazz"}, {"chiff", 0.5}});
}

}  // namespace
}  // namespace tonvel_instruments::engines::organ
