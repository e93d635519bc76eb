// The plucked-string engine: note-start settings (decay time, loss,
// dispersion, excitation, pan), the excitation lengths, release damping,
// bend, the resonator bank, tuning of the rendered pitch, every preset, and
// that the audio-thread calls never allocate.

#include "engines/plucked.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render_util.hpp"
#include "string_engines_util.hpp"

namespace tonvel_instruments::engines::plucked {
namespace {

using testing::make;
using tonvel_ir::music::Articulation;
using testing::make_spec;
using testing::note_at;
using testing::poly_of;
using testing::render;
using tonvel_ir::music::ListValue;
using tonvel_ir::music::ParamMap;
using PluckedPoly = poly::Poly<Plucked>;

// Every expected length, frequency and limit below is worked out from this 48 kHz rate, e.g. one
// period of 220 Hz is 48000 / 220 ≈ 218.18 samples.
constexpr float kRate = 48000.0f;

using Fixture = testing::EngineFixture<Plucked>;

// Builds a plucked_string instrument with seed 1 at kRate and four voices by default, prepared by
// make with 64-frame blocks.
Fixture plucked(ParamMap params = {}, size_t voices = 4) {
  return Fixture{make(make_spec("plucked_string", std::move(params)), 1, kRate, voices)};
}

TEST(Plucked, NoteStartSettings) {
  auto f = plucked({{"damping", 0.02}, {"brightness", 0.4}, {"stiffness", 1.0}});
  f.inst->note_on(note_at(1, 57, 0.5f));  // A3, 220 Hz
  const Voice& v = f.voice();
  EXPECT_NEAR(v.decay_time, 3.0f, 1e-5f) << "0.06 / damping at 220 Hz";
  // The expected loss is written as its factors: 0.6 · 0.6 · 0.45 + 0.004 = 0.166 with brightness
  // 0.4.
  EXPECT_NEAR(v.string.loss, 0.6f * 0.6f * 0.45f + 0.004f, 1e-7f);
  EXPECT_FLOAT_EQ(v.string.dispersion.a, -0.6f) << "stiffness 1 stays inside the -0.9 limit";
  EXPECT_NEAR(v.string.t60, 3.0f, 1e-5f);
  // The excitation lasts one period of the note: 48000 / 220 ≈ 218.18 samples.
  EXPECT_NEAR(v.excitation_length, kRate / 220.0f, 1e-3f);
  EXPECT_NEAR(v.hardness, 0.75f * 0.5f, 1e-7f);
  // 0.5^1.3 ≈ 0.406, times 0.3 gives an excitation gain of about 0.122 for the note's 0.5.
  EXPECT_NEAR(v.excitation_gain, std::pow(0.5f, 1.3f) * 0.3f, 1e-7f);

  // Decay 1/sqrt(f) above A3; pizzicato keeps 0.12 of it; accent and
  // marcato raise the excitation by 15 %.
  f.inst->note_on(note_at(2, 69, 0.5f, Articulation::Pizzicato));  // A4
  // A4 is one octave above A3, so the decay is 3 / √2 ≈ 2.121 s, and pizzicato keeps 0.12 of that,
  // about 0.255 s.
  EXPECT_NEAR(f.voice(1).decay_time, 3.0f / std::sqrt(2.0f) * 0.12f, 1e-5f);
  for (const Articulation art : {Articulation::Marcato, Articulation::Accent}) {
    // Resetting first frees every voice, so the new note is the one f.voice() reads and not the
    // note from the previous pass.
    f.inst->reset();
    f.inst->note_on(note_at(3, 57, 0.5f, art));
    EXPECT_NEAR(f.voice().excitation_gain, std::pow(0.5f, 1.3f) * 0.3f * 1.15f, 1e-6f);
  }

  auto g = plucked({{"stiffness", 0.0}});
  g.inst->note_on(note_at(1, 57));
  EXPECT_EQ(g.voice().string.dispersion.a, 0.0f) << "stiffness 0 switches the all-pass off";
}

TEST(Plucked, DelayAndPhaseDelaysMatchTheNote) {
  auto f = plucked();
  f.inst->note_on(note_at(1, 57));
  const auto& s = f.voice().string;
  // w is the note's angular frequency in radians per sample; 6.2831855 is 2π as a float.
  const float w = 6.2831855f * 220.0f / kRate;
  // p1 is the phase delay, in samples, of the two-tap filter (1 − loss) + loss·z⁻¹ at w, the form
  // this check takes for the loss stage.
  const float p1 = std::atan2(s.loss * std::sin(w), 1.0f - s.loss + s.loss * std::cos(w)) / w;
  const float p2 = tonvel_dsp::filter::Allpass1::phase_delay(s.dispersion.a, w);
  // The delay line and both filters' phase delays must add up to one period, about 218.18 samples,
  // within 0.002.
  EXPECT_NEAR(s.delay + p1 + p2, kRate / 220.0f, 2e-3f);

  // Above rate / 4 the note plays at rate / 4.
  f.inst->note_on(note_at(2, 140));
  // MIDI 140 lies far above 12 kHz, so the string frequency is pinned at exactly 48000 / 4 = 12000
  // Hz.
  EXPECT_EQ(f.voice(1).string.freq, kRate / 4.0f);
  // Even at that ceiling the delay line keeps at least two samples after the filters take their
  // share.
  EXPECT_GE(f.voice(1).string.delay, 2.0f);
}

TEST(Plucked, PanIsEqualPowerByPitch) {
  struct Case {
    float pitch, width, left, right;
  };
  const float s2 = std::sqrt(2.0f);
  // The cases put the centre at 60, full left at 24 and full right at 96 and 120, with gains
  // scaled by √2 so the centre gives 1 on both sides. For 78 at width 0.5: 18 / 36 = 0.5 of the
  // way right, times 0.5 is 0.25, so the angle is (1 + 0.25)·π/4.
  for (const Case& c : std::vector<Case>{{60, 1, 1, 1},
                                         {96, 1, 0, s2},
                                         {24, 1, s2, 0},
                                         {120, 1, 0, s2},
                                         {96, 0, 1, 1},
                                         {78, 0.5f, std::cos(1.25f * 0.7853982f) * s2,
                                          std::sin(1.25f * 0.7853982f) * s2}}) {
    auto f = plucked({{"width", c.width}});
    f.inst->note_on(note_at(1, c.pitch));
    EXPECT_NEAR(f.voice().gain_left, c.left, 1e-6f) << c.pitch << " " << c.width;
    EXPECT_NEAR(f.voice().gain_right, c.right, 1e-6f) << c.pitch << " " << c.width;
  }
}

TEST(Plucked, ExcitationLengths) {
  // Pluck: floor(E) + 1 samples; strike: floor(E·(P + 1)) + 1.
  for (const char* kind : {"pluck", "strike"}) {
    auto f = plucked({{"excitation", std::string(kind)}, {"excitation.position", 0.3}});
    f.inst->note_on(note_at(1, 57));
    // 2000 samples is more than either excitation length, so the counter has stopped by the time
    // it is read.
    render(*f.inst, 2000);
    const float e = kRate / 220.0f;
    // With E ≈ 218.18, pluck gives 218 + 1 = 219 samples, and strike at position 0.3 gives
    // floor(283.64) + 1 = 284.
    const float expected = std::string(kind) == "pluck" ? std::floor(e) + 1.0f
                                                        : std::floor(e * 1.3f) + 1.0f;
    EXPECT_EQ(static_cast<float>(f.voice().counter), expected) << kind;
  }
}

TEST(Plucked, PluckExcitationIsSilentFromTheSecondPeriod) {
  // 480 Hz at 48 kHz: E = 100 exactly, so the excitation runs for samples
  // 0..100 and the last of them, at g = 1, feeds 0 into the low-pass.
  auto f = plucked({{"excitation.hardness", 1.0}});
  auto n = note_at(1, 69, 1.0f);
  // Setting the frequency directly makes the period exactly 100 samples, which no MIDI pitch gives
  // at 48 kHz.
  n.freq = 480.0f;
  f.inst->note_on(n);
  Voice& v = f.voice();
  std::vector<float> l(100), r(100);
  // Renders samples 0..99 straight through the engine, so the low-pass state after the last
  // nonzero input can be read.
  f.engine().render(v, l, r);
  const float s99 = v.excitation_lp.state;
  EXPECT_NE(s99, 0.0f);
  f.engine().render(v, std::span(l).first(1), std::span(r).first(1));
  EXPECT_EQ(v.counter, 101u);
  // Sample 100 feeds 0 into the one-pole low-pass, so its state moves exactly one step from s99
  // toward 0.
  EXPECT_EQ(v.excitation_lp.state, s99 + v.excitation_lp.coefficient * (0.0f - s99));
  f.engine().render(v, std::span(l).first(1), std::span(r).first(1));
  // A further sample leaves the counter at 101, so the excitation stage no longer advances.
  EXPECT_EQ(v.counter, 101u) << "the excitation is over";
}

TEST(Plucked, ReleaseDampsTheStringWithinTheReleaseTime) {
  // Decay time 3 s at 220 Hz; natural envelope with release 0.25 s.
  auto f = plucked({{"damping", 0.02}, {"resonance", std::string("none")}});
  f.inst->note_on(note_at(1, 57, 1.0f));
  const auto before = render(*f.inst, 9600);
  // The reference level is the peak over the second half of the first 9600 samples, once the
  // attack has passed.
  const float level = testing::peak_in(before, 4800, 4800);
  f.inst->note_off(1);
  EXPECT_NEAR(f.voice().string.t60, 0.25f, 1e-7f);
  const auto after = render(*f.inst, 12000);
  // 12000 samples is the 0.25 s release; in its last 1000 samples the peak must be 60 dB below the
  // held level.
  EXPECT_LT(testing::peak_in(after, 11000, 1000), level * 1e-3f);
  EXPECT_EQ(f.inst->active_voices(), 0u) << "the envelope is idle within the release";

  // A short note keeps its own shorter decay.
  auto g = plucked({{"damping", 1.0}});
  g.inst->note_on(note_at(1, 57));
  g.inst->note_off(1);
  // Damping 1 gives 0.06 / 1 = 0.06 s, which is already shorter than the 0.25 s release, so
  // note-off keeps it.
  EXPECT_NEAR(g.voice().string.t60, 0.06f, 1e-6f);
}

TEST(Plucked, BendRetunesTheString) {
  auto f = plucked({{"resonance", std::string("none")}});
  f.inst->note_on(note_at(1, 57));
  f.inst->pitch_bend(1, 12.0f);
  // +12 semitones doubles 220 Hz to 440 Hz.
  EXPECT_FLOAT_EQ(f.voice().string.freq, 440.0f);
  EXPECT_EQ(f.voice().string.loss, f.voice().string.loss);
  const auto out = render(*f.inst, 12000);
  // Measures the pitch over 8192 samples from sample 2400, past the pluck's onset, and it must be
  // within 3 cents.
  const auto cents = testing::cents_off(out, 2400, 8192, 440.0f);
  ASSERT_TRUE(cents.has_value());
  EXPECT_NEAR(*cents, 0.0f, 3.0f);
  // The bend is relative to the note's own frequency, not cumulative.
  f.inst->pitch_bend(1, 0.0f);
  EXPECT_FLOAT_EQ(f.voice().string.freq, 220.0f);
  f.inst->pitch_bend(1, 200.0f);
  // A 200-semitone bend is clamped to the same rate / 4 ceiling as a note that is too high.
  EXPECT_EQ(f.voice().string.freq, kRate / 4.0f);
}

TEST(Plucked, ResonatorBank) {
  auto none = plucked({{"resonance", std::string("none")}});
  EXPECT_TRUE(none.engine().bank.empty());
  EXPECT_EQ(none.inst->tail_seconds(), 0.0f);

  auto body = plucked({{"resonance.decay", 0.4}});
  // Without resonance settings, the body uses these five fixed mode frequencies in Hz.
  EXPECT_EQ(body.engine().mode_freqs, (std::vector<float>{98, 204, 287, 414, 592}));
  EXPECT_EQ(body.engine().bank.size(), 5u);
  EXPECT_FLOAT_EQ(body.inst->tail_seconds(), 0.4f);

  ListValue twenty;
  // Twenty modes at 1, 2, … 20 kHz.
  for (int i = 0; i < 20; ++i) twenty.push_back(1000.0 * (i + 1));
  auto modal = plucked({{"resonance", std::string("modal")}, {"resonance.frequencies", twenty}});
  EXPECT_EQ(modal.engine().mode_freqs.size(), 16u) << "only the first 16 are used";
  // At 48 kHz modes at or above 21600 Hz are dropped: 1..16 kHz all stay.
  EXPECT_EQ(modal.engine().bank.size(), 16u);
  // Preparing again at 32 kHz rebuilds the bank with a limit of 0.45 · 32000 = 14400 Hz, so the
  // 1..14 kHz modes stay and the 15 and 16 kHz modes go.
  modal.inst->prepare(32000.0f, 64, 2);
  EXPECT_EQ(modal.engine().bank.size(), 14u) << "14400 Hz is the last below 0.45·rate";
}

TEST(Plucked, ModalWithoutFrequenciesFails) {
  // Calls create_instrument directly because make would report the expected failure as a test
  // error.
  auto made = instrument::create_instrument(
      make_spec("plucked_string", {{"resonance", std::string("modal")}}), 440.0, 1);
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), "instrument 'inst': `resonance modal` needs `frequencies`");
}

TEST(Plucked, BodyAddsToTheStringAndResetClearsIt) {
  // The same note with and without the body: post adds the resonators.
  auto dry = plucked({{"resonance", std::string("none")}});
  auto wet = plucked({{"resonance.mix", 1.0}});
  dry.inst->note_on(note_at(1, 45));
  wet.inst->note_on(note_at(1, 45));
  const auto a = render(*dry.inst, 2400);
  const auto b = render(*wet.inst, 2400);
  // Different hashes show that the body adds to the dry string within the first 2400 samples, 50
  // ms.
  EXPECT_NE(testing::hash_of(a), testing::hash_of(b));
  // Reset silences the body at once.
  wet.inst->reset();
  // The 256 samples straight after reset must be exactly silent, so the resonators keep no ringing
  // state.
  const auto c = render(*wet.inst, 256);
  EXPECT_EQ(testing::peak(c.left), 0.0f);
}

TEST(Plucked, PlaysA4InTune) {
  for (const char* preset :
       {"nylon_guitar", "steel_guitar", "harp", "harpsichord", "banjo", "dulcimer"}) {
    // The body is off so that its modes can't pull the pitch estimate.
    auto f = plucked({{"preset", std::string(preset)}, {"resonance", std::string("none")}});
    f.inst->note_on(note_at(1, 69));
    const auto out = render(*f.inst, 9600);
    const auto cents = testing::cents_off(out, 1200, 4096, 440.0f);
    ASSERT_TRUE(cents.has_value()) << preset;
    EXPECT_NEAR(*cents, 0.0f, 3.0f) << preset;
  }
}

TEST(Plucked, PresetsRenderFiniteAndReproducibly) {
  struct Case {
    const char* preset;
    uint64_t hash;
  };
  // Golden hashes of the exact output bits: any change to the engine's arithmetic changes them,
  // and on failure the message prints the new value in hex.
  const std::vector<Case> cases = {
      {"nylon_guitar", 0x46564a92d0f861f0ull}, {"steel_guitar", 0x323e6f9d97d4c723ull}, {"harp", 0x1e08c2f1f2543b4full},
      {"harpsichord", 0x771c6c88281aee32ull},  {"banjo", 0x3f293aa87eb372bull},        {"dulcimer", 0xc9d6eb77117539f5ull},
  };
  for (const auto& c : cases) {
    auto f = plucked({{"preset", std::string(c.preset)}}, 4);
    const auto out = testing::golden_phrase(*f.inst, 52, 64, Articulation::Accent, -1.0f);
    EXPECT_TRUE(testing::all_finite(out)) << c.preset;
    EXPECT_GT(testing::peak(out.left), 0.01f) << c.preset;
    EXPECT_EQ(testing::hash_of(out), c.hash) << c.preset << " 0x" << std::hex
                                             << testing::hash_of(out);
  }
}

TEST(Plucked, NonFiniteNoteIsAbsorbed) { testing::expect_nan_note_absorbed("plucked_string"); }

TEST(Plucked, AudioThreadCallsDoNotAllocate) {
  testing::expect_audio_thread_does_not_allocate("plucked_string");
  testing::expect_audio_thread_does_not_allocate("plucked_string",
                                                 {{"preset", std::string("dulcimer")}});
}

}  // namespace
}  // namespace tonvel_instruments::engines::plucked
