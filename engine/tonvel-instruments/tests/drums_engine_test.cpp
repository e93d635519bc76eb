/*
 * Tests the kick, snare and hi-hat engines through the instrument interface. Each test builds an
 * instrument from a spec with make and make_spec, starts notes with hit, and renders blocks. It
 * then checks the output or the voice held in a polyphony slot reached through poly_of, such as
 * the kick's sweep and phase, the noise state or the oscillator increments. Checks shared from
 * engine_checks cover presets, NaN velocity and allocation on the audio thread, and golden hashes
 * pin the rendered bits.
 */
#include "engines/drums.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_checks.hpp"
#include "render_util.hpp"
#include "engines/common/noise.hpp"
#include "engines/common/sin_turns.hpp"

namespace tonvel_instruments::engines::drums {
namespace {

using testing::make;
using testing::make_spec;
using testing::peak;
using testing::poly_of;
using testing::render;
using tonvel_ir::music::ParamMap;

// Pitch is fixed at 36 and freq defaults to 100; tests pass other frequencies only to show that
// the drums ignore them.
instrument::NoteOn hit(uint64_t id, float velocity = 1.0f, float freq = 100.0f) {
  return instrument::NoteOn{.id = id, .pitch = 36.0f, .freq = freq, .velocity = velocity};
}

// At velocity 1 and the defaults the kick starts 26 semitones above 50 Hz.
TEST(Drums, KickStartFrequency) {
  struct Case {
    float velocity;
    float semitones;
  };
  // Velocity 0 expects 0.6 of the sweep (15.6 semitones), and velocity 2 expects the same 26
  // semitones as velocity 1.
  for (const Case c : {Case{1.0f, 26.0f}, Case{0.0f, 0.6f * 26.0f}, Case{2.0f, 26.0f}}) {
    auto inst = make(make_spec("kick"));
    inst->note_on(hit(1, c.velocity));
    const auto& v = poly_of<Kick>(*inst).slots[0].voice;
    EXPECT_FLOAT_EQ(v.sweep, c.semitones);
    render(*inst, 1);
    // After one frame the phase holds one increment, so phase times 48000 gives the start
    // frequency in Hz: 50 · 2^(26/12) ≈ 224.5 at full velocity.
    EXPECT_NEAR(v.phase * 48000.0f, 50.0f * std::exp2(c.semitones / 12.0f), 0.01f) << c.velocity;
  }
  EXPECT_NEAR(50.0f * std::exp2(26.0f / 12.0f), 224.5f, 0.05f);
}

TEST(Drums, KickNormaliser) {
  EXPECT_NEAR(kick_normaliser(0.0f), 0.657f, 0.0005f);
  EXPECT_FLOAT_EQ(kick_normaliser(0.0f), 0.5f / common::tanh_pade(1.0f));
  // The drive argument 6 is clamped to 4.97, where tanh is 1 to 32-bit
  // precision.
  EXPECT_NEAR(kick_normaliser(1.0f), 0.5f, 1e-6f);
  // Saturated by the drive, the peak stays near L·N at full drive.
  auto inst = make(make_spec("kick", {{"drive", 1.0}, {"click", 0.0}}));
  inst->note_on(hit(1));
  // With drive 1 and no click, the peak over 0.1 s matches kick_normaliser(1), 0.5.
  EXPECT_NEAR(peak(render(*inst, 4800).left), 0.5f, 0.001f);
}

TEST(Drums, KickWithoutClickDrawsNoNoise) {
  auto inst = make(make_spec("kick", {{"click", 0.0}}));
  inst->note_on(hit(1));
  const auto& v = poly_of<Kick>(*inst).slots[0].voice;
  // The state is taken after note_on has seeded it. If it is unchanged after 4800 frames, nothing
  // was drawn with click 0, while click 0.5 moves it within 64 frames.
  const uint32_t seeded = v.noise.state;
  render(*inst, 4800);
  EXPECT_EQ(v.noise.state, seeded);
  auto clicky = make(make_spec("kick", {{"click", 0.5}}));
  clicky->note_on(hit(1));
  const auto& w = poly_of<Kick>(*clicky).slots[0].voice;
  const uint32_t before = w.noise.state;
  render(*clicky, 64);
  EXPECT_NE(w.noise.state, before);
}

// The shell dies in 60 % of the wires' time; the voice lasts until both
// are below 0.0001.
TEST(Drums, SnareShellEndsBeforeTheWires) {
  auto inst = make(make_spec("snare", {{"decay", 0.5}}));
  inst->note_on(hit(1));
  auto& p = poly_of<Snare>(*inst);
  auto& v = p.slots[0].voice;
  std::vector<float> l(64), r(64);
  bool shell_gone_first = false;
  size_t frames = 0;
  // The loop renders 64-frame blocks while the voice reports it still sounds. The 96000-frame
  // assertion (2 s) stops a voice that never ends.
  while (p.engine.render(v, l, r)) {
    frames += 64;
    if (v.shell <= 0.0001f && v.wires > 0.0001f) shell_gone_first = true;
    ASSERT_LT(frames, 96000u);
  }
  EXPECT_TRUE(shell_gone_first);
  EXPECT_LE(v.wires, 0.0001f);
  // Expected length: 0.5 · ln(1000)/6.9 ≈ 0.5006 s for the shell, times 4/3 for the wires, ≈ 0.667
  // s, within 0.05 s.
  EXPECT_NEAR(static_cast<float>(frames) / 48000.0f, 0.5f * 6.907755f / 6.9f * (4.0f / 3.0f), 0.05f);
}

TEST(Drums, HiHatTuneAndTheOscillatorLimit) {
  struct Case {
    float rate;
    float top_hz;
  };
  // At 48000 Hz the top oscillator reaches 10400 Hz. At 22050 Hz it is held to 9922.5 Hz, which is
  // 0.45 of the rate, while the lowest stays at 205.3 · 6.5 · 2 = 2668.9 Hz at both rates.
  for (const Case c : {Case{48000.0f, 10400.0f}, Case{22050.0f, 9922.5f}}) {
    auto inst = make(make_spec("hihat", {{"tune", 2.0}}), 1, c.rate);
    inst->note_on(hit(1));
    render(*inst, 64);
    const auto& osc = poly_of<HiHat>(*inst).slots[0].voice.oscillators;
    EXPECT_FLOAT_EQ(osc[5].increment * c.rate, c.top_hz) << c.rate;
    EXPECT_FLOAT_EQ(osc[0].increment * c.rate, 205.3f * 6.5f * 2.0f) << c.rate;
  }
}

TEST(Drums, HiHatPhasesComeFromTheNoteSeed) {
  auto a = make(make_spec("hihat"), 4);
  auto b = make(make_spec("hihat"), 4);
  a->note_on(hit(3));
  b->note_on(hit(3));
  const auto& osc = poly_of<HiHat>(*a).slots[0].voice.oscillators;
  common::Noise noise;
  // The phases must equal the first unit draws of a Noise seeded with note_seed of the same 4
  // given to make and note id 3.
  noise.seed(poly::note_seed(4, 3));
  for (const auto& o : osc) EXPECT_EQ(o.phase, noise.unit());
  const auto x = render(*a, 2048);
  EXPECT_EQ(testing::hash_of(x), testing::hash_of(render(*b, 2048)));
  a->note_on(hit(4));
  const auto& other = poly_of<HiHat>(*a).slots[1].voice.oscillators;
  EXPECT_NE(other[0].phase, osc[0].phase);
}

// A crash rings on through its note-off; drums ignore the note frequency
// and bends.
TEST(Drums, NotesRingOutWhateverHappens) {
  auto crash = make(make_spec("hihat", {{"preset", "crash"}}));
  crash->note_on(hit(1));
  render(*crash, 480);
  crash->note_off(1);
  crash->pitch_bend(1, 7.0f);
  const auto after = render(*crash, 48000);
  EXPECT_EQ(crash->active_voices(), 1u);
  // The last 4800 frames of a one-second render, after note-off and bend, must still peak above
  // 1e-3.
  EXPECT_GT(peak(std::vector<float>(after.left.end() - 4800, after.left.end())), 1e-3f);

  for (const char* model : {"kick", "snare", "hihat"}) {
    auto low = make(make_spec(model), 2);
    auto high = make(make_spec(model), 2);
    low->note_on(hit(1, 0.7f, 50.0f));
    high->note_on(hit(1, 0.7f, 5000.0f));
    high->pitch_bend(1, -5.0f);
    // Equal hashes show that 50 Hz against 5000 Hz with a bend changes no bit of the output.
    EXPECT_EQ(testing::hash_of(render(*low, 4096)), testing::hash_of(render(*high, 4096))) << model;
  }
}

TEST(Drums, VoicesEndWhenTheyDecay) {
  for (const char* model : {"kick", "snare", "hihat"}) {
    auto inst = make(make_spec(model));
    inst->note_on(hit(1));
    render(*inst, 64);
    EXPECT_EQ(inst->active_voices(), 1u) << model;
    // 96000 frames (2 s) must be enough for each default drum to decay and free its voice.
    render(*inst, 96000);
    EXPECT_EQ(inst->active_voices(), 0u) << model;
  }
}

TEST(Drums, PresetsPlay) {
  testing::checks::expect_presets_play("kick", 36.0f);
  testing::checks::expect_presets_play("snare", 38.0f);
  testing::checks::expect_presets_play("hihat", 42.0f);
}

TEST(Drums, GoldenRenders) {
  struct Case {
    const char* model;
    const char* preset;
    uint64_t hash;
  };
  // The hashes pin every output bit of the phrase per preset. The failure message prints the new
  // hash.
  for (const Case c : {Case{"kick", "punchy", 0xee960d61e8f4a929ull},
                       Case{"snare", "fat", 0xa14dc02280f8b7f1ull},
                       Case{"hihat", "ride", 0x2195de939e0df11ull},
                       Case{"hihat", "closed", 0xbb084ac6eefe641dull}}) {
    auto inst = make(make_spec(c.model, {{"preset", c.preset}}), 5);
    const auto out = testing::checks::play_phrase(*inst, 40.0f);
    EXPECT_EQ(testing::hash_of(out), c.hash)
        << c.model << " " << c.preset << " 0x" << std::hex << testing::hash_of(out);
  }
}

TEST(Drums, NanVelocityPlaysAsZero) {
  for (const char* model : {"kick", "snare", "hihat"}) {
    testing::checks::expect_nan_velocity_plays_as_zero(model, 36.0f);
  }
}

TEST(Drums, AudioThreadCallsDoNotAllocate) {
  testing::checks::expect_audio_thread_does_not_allocate("kick");
  testing::checks::expect_audio_thread_does_not_allocate("snare");
  testing::checks::expect_audio_thread_does_not_allocate("hihat");
}

}  // namespace
}  // namespace tonvel_instruments::engines::drums
