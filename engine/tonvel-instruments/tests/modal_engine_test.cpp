/*
 * Tests the modal percussion engine, which plays a note as a bank of decaying resonant modes taken
 * from a body table or from custom partial ratios. poly_of<Modal> exposes the engine's mode set
 * and body time, and each voice's bank (mode count, initial re values, per-sample decay factors)
 * and pan gains. The shared checks in engine_checks cover tuning, preset playback, NaN velocity
 * and allocation, and golden hashes pin the samples.
 */
#include "engines/modal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_checks.hpp"
#include "render_util.hpp"

namespace tonvel_instruments::engines::modal {
namespace {

using testing::make;
using testing::make_spec;
using testing::checks::note_at;
using testing::checks::note_hz;
using testing::poly_of;
using testing::render;
using tonvel_ir::music::ParamMap;
using tonvel_ir::music::ParamValue;

// Decay factors below are per sample at this rate.
constexpr float kRate = 48000.0f;

// Wraps doubles as a list value for the "partials" parameter.
ParamValue list_of(std::vector<double> xs) { return ParamValue{std::move(xs)}; }

// The order of bodies() must match the "body" choice list. bodies()[7] has t 0.12, matching the
// woodblock's body_t, and the woodblock has three modes.
TEST(Modal, BodiesFollowTheChoiceOrder) {
  const auto desc_choices = desc().params[0].choices;
  ASSERT_EQ(bodies().size(), desc_choices.size());
  for (size_t i = 0; i < bodies().size(); ++i) EXPECT_EQ(bodies()[i].name, desc_choices[i]);
  EXPECT_EQ(bodies()[7].t, 0.12f);
  auto inst = make(make_spec("modal_percussion", {{"body", "woodblock"}}));
  const auto& m = poly_of<Modal>(*inst).engine;
  EXPECT_EQ(m.body_t, 0.12f);
  EXPECT_EQ(m.modes.count, 3u);
}

// With custom ratios, the k-th mode gets amplitude 1/k (1, 0.5, 1/3). The first mode is (1, 1, 1),
// and decay falls as the ratio rises: 0.6019 at 2.76, 0.4303 at 5.4.
TEST(Modal, CustomPartialsReplaceTheBodyModes) {
  const float xs[] = {1.0f, 2.76f, 5.4f};
  const ModeSet set = mode_set(bodies()[0], xs);
  ASSERT_EQ(set.count, 3u);
  EXPECT_EQ(set.modes[0], (Mode{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(set.modes[1].ratio, 2.76f);
  EXPECT_FLOAT_EQ(set.modes[1].amplitude, 0.5f);
  EXPECT_NEAR(set.modes[1].decay, 0.6019f, 1e-4f);
  EXPECT_FLOAT_EQ(set.modes[2].amplitude, 1.0f / 3.0f);
  EXPECT_NEAR(set.modes[2].decay, 0.4303f, 1e-4f);

  // Twenty ratios: the first sixteen play, with the bell's decay time.
  std::vector<double> many;
  // Ratios 0.5 to 10. Only kMaxModes are kept, the sixteenth being 0.5 × 16 = 8, and body_t still
  // comes from the bell.
  for (int k = 1; k <= 20; ++k) many.push_back(0.5 * k);
  auto inst = make(make_spec("modal_percussion", {{"body", "bell"}, {"partials", list_of(many)}}));
  const auto& m = poly_of<Modal>(*inst).engine;
  EXPECT_EQ(m.modes.count, kMaxModes);
  EXPECT_EQ(m.modes.modes[15].ratio, 8.0f);
  EXPECT_EQ(m.body_t, 10.0f);
}

// With hardness 0.5 at velocity 1 the contact corner is 5300 Hz, so for a
// 1000 Hz note whose other mode is not counted the first amplitude is
// exactly the target level 0.42.
TEST(Modal, ModesNearNyquistLeaveTheNormalisingSum) {
  struct Case {
    double upper;  // ratio of the second mode of a 1000 Hz note
    uint32_t pushed;
  };
  // At ratio 22 the mode lies at 22000 Hz, above 0.45 × 48000 = 21600 but below 24000: it is
  // pushed yet left out of the sum. At 24.5 (24500 Hz) it is not pushed at all. Either way mode 0
  // gets the full 0.42.
  for (const Case c : {Case{22.0, 2}, Case{24.5, 1}}) {
    auto inst = make(make_spec("modal_percussion", {{"partials", list_of({1.0, c.upper})}}));
    inst->note_on(note_hz(1, 1000.0f, 1.0f, 66.0f));
    const Voice& v = poly_of<Modal>(*inst).slots[0].voice;
    EXPECT_EQ(v.bank.count, c.pushed) << c.upper;
    EXPECT_NEAR(v.bank.re[0], 0.42f, 1e-6f) << c.upper;
  }
  // A mode below 0.45 of the rate shares the level.
  auto inst = make(make_spec("modal_percussion", {{"partials", list_of({1.0, 2.0})}}));
  inst->note_on(note_hz(1, 1000.0f, 1.0f, 66.0f));
  // A 2000 Hz mode counts in the sum, so mode 0 gets less than 0.4.
  EXPECT_LT(poly_of<Modal>(*inst).slots[0].voice.bank.re[0], 0.4f);
}

TEST(Modal, EveryModeRingsAtLeastTwentyMilliseconds) {
  auto inst = make(make_spec("modal_percussion", {{"body", "woodblock"}, {"decay", 0.05}}));
  inst->note_on(note_hz(1, 4000.0f, 1.0f, 66.0f));
  const Voice& v = poly_of<Modal>(*inst).slots[0].voice;
  ASSERT_EQ(v.bank.count, 3u);
  // ln(1000) spread over 0.02 × 48000 = 960 samples: the factor that is 60 dB down after 20 ms.
  // With decay 0.05 on a 4000 Hz note, all three modes clamp to it.
  const float shortest = std::exp(-6.907755f / (0.02f * kRate));
  for (uint32_t i = 0; i < v.bank.count; ++i) EXPECT_FLOAT_EQ(v.bank.decay[i], shortest) << i;
}

// C4 on the vibraphone (pitch scale 1): the fundamental falls 60 dB in
// about 7 s while the key is held.
TEST(Modal, VibraphoneFundamentalRingsSevenSeconds) {
  auto inst = make(make_spec("modal_percussion", {{"body", "vibraphone"}}));
  inst->note_on(note_hz(1, 261.6f, 1.0f, 60.0f));
  const Voice& v = poly_of<Modal>(*inst).slots[0].voice;
  // Raising the per-sample factor to 7 s of samples (336000) should give about 0.001, which is −60
  // dB. After a held second the voice is still active.
  const double after = std::pow(static_cast<double>(v.bank.decay[0]), 7.0 * kRate);
  EXPECT_NEAR(after, 0.001, 0.0001);
  render(*inst, 48000);
  EXPECT_EQ(inst->active_voices(), 1u);
}

TEST(Modal, PanFollowsPitchAndWidth) {
  struct Case {
    double width;
    float pitch;
    float left, right;
  };
  const float r2 = std::sqrt(2.0f);
  // Gains are √2·cos and √2·sin of the pan angle, so the centre gives 1 on each side. Width 1 at
  // pitch 102 or 30 pans hard right or left. Width 0 stays centred, and pitch 120 at width 0.5
  // lands at three quarters of the angle.
  for (const Case c : {Case{0.5, 66.0f, 1.0f, 1.0f}, Case{1.0, 102.0f, 0.0f, r2},
                       Case{1.0, 30.0f, r2, 0.0f}, Case{0.0, 102.0f, 1.0f, 1.0f},
                       Case{0.5, 120.0f, std::cos(0.75f * 3.1415927f / 2.0f) * r2,
                            std::sin(0.75f * 3.1415927f / 2.0f) * r2}}) {
    auto inst = make(make_spec("modal_percussion", {{"width", c.width}}));
    inst->note_on(note_hz(1, 440.0f, 1.0f, c.pitch));
    const Voice& v = poly_of<Modal>(*inst).slots[0].voice;
    EXPECT_NEAR(v.gain_left, c.left, 1e-6f) << c.pitch << " " << c.width;
    EXPECT_NEAR(v.gain_right, c.right, 1e-6f) << c.pitch << " " << c.width;
  }
}

// The gain is 1 − 0.5·depth·(0.5·sin + 0.5): at depth 1 it swings between
// 0.5 and 1.
TEST(Modal, TremoloScalesTheWholeOutput) {
  auto inst = make(make_spec("modal_percussion", {{"tremolo.depth", 1.0}, {"tremolo.rate", 5.0}}));
  auto& m = poly_of<Modal>(*inst).engine;
  // Inputs of 1 make the output equal the gain. 9600 frames at 5 Hz is exactly one cycle, so both
  // the minimum and the maximum appear. Both channels get the same gain, and reset returns the
  // phase to 0.
  std::vector<float> l(9600, 1.0f), r(9600, 1.0f);
  m.post(l, r, false);
  EXPECT_NEAR(*std::min_element(l.begin(), l.end()), 0.5f, 1e-4f);
  EXPECT_NEAR(*std::max_element(l.begin(), l.end()), 1.0f, 1e-4f);
  EXPECT_EQ(l, r);
  EXPECT_GT(m.tremolo_phase, 0.0f);
  inst->reset();
  EXPECT_EQ(m.tremolo_phase, 0.0f);

  // Depth 0 leaves the output as it is and the phase where it is.
  inst->set_param(6, 0.0f);
  std::vector<float> flat(64, 0.5f);
  std::vector<float> flat_r = flat;
  m.post(flat, flat_r, false);
  EXPECT_EQ(flat, std::vector<float>(64, 0.5f));
  EXPECT_EQ(m.tremolo_phase, 0.0f);
}

// A held woodblock note dies out within a second and frees its slot without any note_off.
TEST(Modal, HeldNoteThatDiedAwayGivesUpItsSlot) {
  auto inst = make(make_spec("modal_percussion", {{"preset", "woodblock"}}));
  inst->note_on(note_hz(1, 440.0f, 1.0f, 66.0f));
  render(*inst, 64);
  EXPECT_EQ(inst->active_voices(), 1u);
  render(*inst, 48000);
  EXPECT_EQ(inst->active_voices(), 0u);
}

// The vibraphone would otherwise still ring, as the seven-second test shows. A 0.05 s release
// after note_off frees the voice within 9600 frames.
TEST(Modal, ReleaseDampsTheNote) {
  auto inst = make(make_spec("modal_percussion", {{"body", "vibraphone"}, {"envelope.release", 0.05}}));
  inst->note_on(note_hz(1, 440.0f, 1.0f, 66.0f));
  render(*inst, 4800);
  inst->note_off(1);
  render(*inst, 9600);
  EXPECT_EQ(inst->active_voices(), 0u);
}

TEST(Modal, PlaysInTune) {
  // Only 2400 frames are settled before measuring, since a struck note decays. Marimba and
  // vibraphone must both stay within 3 cents of A4.
  EXPECT_NEAR(testing::checks::a4_cents({{"preset", "marimba"}}, "modal_percussion", 2400), 0.0f, 3.0f);
  EXPECT_NEAR(testing::checks::a4_cents({{"preset", "vibraphone"}}, "modal_percussion", 2400), 0.0f, 3.0f);
}

TEST(Modal, PresetsPlay) { testing::checks::expect_presets_play("modal_percussion", 72.0f); }

TEST(Modal, GoldenRenders) {
  struct Case {
    const char* preset;
    uint64_t hash;
  };
  for (const Case c : {Case{"vibraphone", 0xd51ceb61886bf3a3ull}, Case{"bell", 0xf8906d493537eed3ull},
                       Case{"kalimba", 0xa3fa64f051faa80cull}}) {
    // Seed 5, with the phrase played at pitch 64 and then 71.
    auto inst = make(make_spec("modal_percussion", {{"preset", c.preset}}), 5);
    const auto out = testing::checks::play_phrase(*inst, 64.0f);
    EXPECT_EQ(testing::hash_of(out), c.hash) << c.preset << " 0x" << std::hex << testing::hash_of(out);
  }
}

TEST(Modal, NanVelocityPlaysAsZero) {
  testing::checks::expect_nan_velocity_plays_as_zero("modal_percussion", 60.0f);
}

TEST(Modal, AudioThreadCallsDoNotAllocate) {
  testing::checks::expect_audio_thread_does_not_allocate("modal_percussion", {{"preset", "vibraphone"}});
}

}  // namespace
}  // namespace tonvel_instruments::engines::modal
