// The piano engine: the struck-string spectrum (stiffness, partial count,
// strike-position nodes), the unison detune drawn per partial, accents,
// dampers, the soundboard and the pedal, tuning of the rendered pitch,
// presets, and that the audio-thread calls never allocate.

#include "engines/piano.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render_util.hpp"
#include "string_engines_util.hpp"

namespace tonvel_instruments::engines::piano {
namespace {

using testing::make;
using tonvel_ir::music::Articulation;
using tonvel_ir::music::articulation_name;
using testing::make_spec;
using testing::note_at;
using testing::poly_of;
using testing::render;
using tonvel_ir::music::ParamMap;

constexpr float kRate = 48000.0f;

using Fixture = testing::EngineFixture<Piano>;

Fixture piano(ParamMap params = {}, uint64_t seed = 1) {
  return Fixture{make(make_spec("piano", std::move(params)), seed, kRate, 4)};
}

Spectrum spectrum(float note, float strike = 0.125f, float inharmonicity = 1.0f) {
  return Spectrum::of(note, note_at(1, note).freq, 0.8f, 0.5f, 0.5f, strike, inharmonicity, kRate);
}

TEST(Piano, LowestNoteHasThirtySixStretchedPartials) {
  const Spectrum s = spectrum(21);
  EXPECT_EQ(s.stiffness, 0.00008f) << "the floor applies at A0";
  EXPECT_EQ(s.count, 36u);
  EXPECT_NEAR(s.freq[0], 27.5f, 1e-4f);
  EXPECT_NEAR(s.freq[35], 1040.0f, 5.0f);
  // Stretched: each partial a little above k·f1.
  for (size_t k = 2; k <= 36; ++k) EXPECT_GT(s.freq[k - 1], static_cast<float>(k) * s.freq[0]);
  EXPECT_EQ(spectrum(21, 0.125f, 3.0f).stiffness, 0.00024f);
  EXPECT_NEAR(spectrum(80).stiffness, std::exp(0.085f * 20.0f) * 0.0003f, 1e-9f);
}

TEST(Piano, StrikePositionSilencesThePartialsWithANodeThere) {
  const Spectrum s = spectrum(21, 0.125f);
  for (size_t k = 1; k <= 36; ++k) {
    if (k % 8 == 0) {
      EXPECT_LT(std::fabs(s.amp[k - 1]), 1e-6f * s.sum) << k;
    } else {
      EXPECT_GT(std::fabs(s.amp[k - 1]), 1e-4f * s.sum) << k;
    }
  }
}

TEST(Piano, PartialsStopBelowTheBandLimit) {
  // C8 (4186 Hz) is so stiff that its fifth partial is stretched to about
  // 6·f1, beyond 0.45·rate: four partials.
  const Spectrum high = spectrum(108);
  EXPECT_EQ(high.count, 4u);
  EXPECT_LE(high.freq[3], 0.45f * kRate);
  EXPECT_GT(high.f0 * 5.0f * std::sqrt(1.0f + high.stiffness * 25.0f), 0.45f * kRate);
  // A fundamental above 0.45·rate pushes nothing; the knock still sounds.
  auto f = piano();
  auto n = note_at(1, 108);
  n.freq = 23000.0f;
  f.inst->note_on(n);
  EXPECT_EQ(f.voice().bank.count, 0u);
  const auto out = render(*f.inst, 480);
  EXPECT_GT(testing::peak(out.left), 0.0f);
}

// The bank a note should have built: the spectrum's partials with the
// detune ratios drawn as the engine draws them.
tonvel_dsp::osc::AdditiveBank expected_bank(float note, uint64_t note_seed, float detune,
                                            float velocity) {
  const Spectrum s = Spectrum::of(note, note_at(1, note).freq, velocity, 0.5f, 0.5f, 0.125f, 1.0f, kRate);
  const float base = 12.0f * std::exp2(-(note - 21.0f) / 20.0f);
  const float g = (std::pow(velocity, 1.6f) * 0.92f + 0.08f) * 0.5f / s.sum;
  common::Noise noise;
  noise.seed(note_seed);
  tonvel_dsp::osc::AdditiveBank bank(72);
  for (size_t i = 0; i < s.count; ++i) {
    const auto k = static_cast<float>(i + 1);
    const float t = std::max(base / (0.05f * std::pow(k, 1.4f) + 1.0f), 0.05f);
    const uint32_t peek = common::xorshift32(noise.state);
    const float r1 = std::exp2((0.3f + 0.7f * common::unit_of(peek)) * detune / 12.0f);
    noise.state = common::xorshift32(peek);
    const float r2 = std::exp2(-(0.3f + 0.7f * common::unit_of(noise.state)) * detune / 12.0f);
    const float a = g * s.amp[i];
    bank.push(s.freq[i] * r1, 0.72f * a, 0.45f * t, kRate);
    bank.push(s.freq[i] * r2, 0.28f * a, 1.7f * t, kRate);
  }
  return bank;
}

TEST(Piano, UnisonDetuneIsDrawnPerPartial) {
  struct Case {
    float note, detune;  // the detune the note should get
  };
  for (const Case& c : std::vector<Case>{{60, 0.1f}, {30, 0.03f}}) {
    auto f = piano({{"unison_detune", 0.1}}, 4);
    f.inst->note_on(note_at(9, c.note, 0.7f));
    const auto& bank = f.voice().bank;
    const auto want = expected_bank(c.note, poly::note_seed(4, 9), c.detune, 0.7f);
    ASSERT_EQ(bank.count, want.count) << c.note;
    for (uint32_t i = 0; i < bank.count; ++i) {
      EXPECT_EQ(bank.cos[i], want.cos[i]) << c.note << " " << i;
      EXPECT_EQ(bank.sin[i], want.sin[i]) << c.note << " " << i;
      EXPECT_EQ(bank.re[i], want.re[i]) << c.note << " " << i;
      EXPECT_EQ(bank.decay[i], want.decay[i]) << c.note << " " << i;
    }
  }
  // Without detune both sinusoids of a partial sit exactly on it.
  auto f = piano({{"unison_detune", 0.0}});
  f.inst->note_on(note_at(1, 60));
  const auto& bank = f.voice().bank;
  for (uint32_t i = 0; i < bank.count; i += 2) EXPECT_EQ(bank.sin[i], bank.sin[i + 1]) << i;
}

TEST(Piano, AccentsRaiseTheVelocity) {
  struct Case {
    Articulation articulation;
    float velocity, effective;
  };
  for (const Case& c : std::vector<Case>{
           {Articulation::Normal, 0.5f, 0.5f}, {Articulation::Marcato, 0.5f, 0.55f}, {Articulation::Accent, 0.5f, 0.55f}, {Articulation::Accent, 0.95f, 1.0f}, {Articulation::Staccato, 0.5f, 0.5f}}) {
    auto f = piano({{"hammer.noise", 1.0}});
    f.inst->note_on(note_at(1, 60, c.velocity, c.articulation));
    EXPECT_FLOAT_EQ(f.voice().knock_amp, 0.25f * c.effective * c.effective) << articulation_name(c.articulation);
  }
}

TEST(Piano, DampersStopNotesBelowNinety) {
  auto f = piano();
  f.inst->note_on(note_at(1, 89));
  f.inst->note_on(note_at(2, 90));
  render(*f.inst, 64);
  f.inst->note_off(1);
  f.inst->note_off(2);
  EXPECT_EQ(f.voice(0).amp.stage, tonvel_dsp::env::Adsr::kRelease);
  EXPECT_EQ(f.voice(1).amp.stage, tonvel_dsp::env::Adsr::kSustain) << "undamped strings ring on";
  // Bends change nothing.
  const auto before = f.voice(1).bank.sin;
  f.inst->pitch_bend(2, 3.0f);
  EXPECT_EQ(f.voice(1).bank.sin, before);
}

TEST(Piano, PedalRetunesTheBoardDecay) {
  auto f = piano();
  Piano& p = f.engine();
  ASSERT_EQ(p.board.size(), 14u);
  EXPECT_EQ(p.board_freqs, kBoardFreqs);
  const auto coefs = [&](size_t i, float scale) {
    const float s = std::clamp(std::sqrt(200.0f / kBoardFreqs[i]), 0.3f, 1.5f);
    return tonvel_dsp::filter::BiquadCoefs::resonator(kBoardFreqs[i], s * scale, kRate);
  };
  for (size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(p.board[i].current, coefs(i, 0.35f)) << "prepared without a glide";
    EXPECT_EQ(p.board[i].ramp, 0u);
  }
  f.inst->sustain(true);
  render(*f.inst, 64);
  EXPECT_TRUE(p.pedal);
  for (size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(p.board[i].target, coefs(i, 3.5f));
    EXPECT_EQ(p.board[i].ramp, 256u - 64u);
  }
  render(*f.inst, 192);
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(p.board[i].current, coefs(i, 3.5f));
}

TEST(Piano, ResonanceZeroLeavesTheSignalButFollowsThePedal) {
  auto f = piano({{"resonance", 0.0}});
  EXPECT_EQ(f.inst->tail_seconds(), 0.0f);
  std::vector<float> l = {0.5f, -0.25f}, r = {0.25f, 0.5f};
  auto a = l, b = r;
  f.engine().post(a, b, true);
  EXPECT_EQ(a, l);
  EXPECT_EQ(b, r);
  EXPECT_TRUE(f.engine().pedal);
  EXPECT_EQ(f.engine().board[0].ramp, 256u);
  EXPECT_EQ(piano().inst->tail_seconds(), 5.5f);
}

TEST(Piano, PlaysA4InTune) {
  // The partials are stretched sharp by the string's stiffness, which pulls
  // a periodicity estimate of the whole sound sharp (about 7 cents at A4);
  // the fundamental itself is the note's frequency, so it is measured alone,
  // with the partials above it filtered away.
  const auto low = tonvel_dsp::filter::BiquadCoefs::design(
      tonvel_dsp::filter::BiquadCoefs::kLowPass, 600.0, 0.7071, 0.0, kRate);
  for (const char* preset : {"grand", "upright", "bright", "felt", "honky_tonk"}) {
    auto f = piano({{"preset", std::string(preset)}});
    f.inst->note_on(note_at(1, 69));
    auto out = render(*f.inst, 12000);
    for (int pass = 0; pass < 4; ++pass) {
      tonvel_dsp::filter::Biquad lp;
      lp.set_now(low);
      lp.process(out.left);
    }
    const auto cents = testing::cents_off(out, 2400, 8192, 440.0f);
    ASSERT_TRUE(cents.has_value()) << preset;
    // Honky-tonk's unisons are mistuned by design (up to 0.14 semitone).
    EXPECT_NEAR(*cents, 0.0f, std::string(preset) == "honky_tonk" ? 15.0f : 3.0f) << preset;
  }
}

TEST(Piano, PresetsRenderFiniteAndReproducibly) {
  testing::checks::expect_presets_play("piano", 60.0f);
  struct Case {
    const char* preset;
    uint64_t hash;
  };
  const std::vector<Case> cases = {
      {"grand", 0x733a95e92d9a8f8bull}, {"upright", 0x63906aa3d2e5b016ull}, {"bright", 0xf9dff5f90a4040e9ull}, {"felt", 0xfeb3ebd66f284703ull}, {"honky_tonk", 0x2862f3b771ea1c4ull},
  };
  for (const auto& c : cases) {
    auto f = piano({{"preset", std::string(c.preset)}}, 7);
    f.inst->sustain(true);
    const auto out = testing::golden_phrase(*f.inst, 33, 93, Articulation::Accent, 1.0f);
    EXPECT_EQ(testing::hash_of(out), c.hash)
        << c.preset << " 0x" << std::hex << testing::hash_of(out);
  }
}

// The partials, knock, ramp and envelope are handed on from call to call:
// a render split anywhere gives the samples of one call, for a low note of
// many partials and a high one of few, while the knock sounds and in the
// release.
TEST(Piano, RenderInPiecesMatchesOneCall) {
  auto f = piano({}, 3);
  f.inst->note_on(note_at(1, 28, 1.0f));
  f.inst->note_on(note_at(2, 100, 0.5f));
  for (int stage = 0; stage < 2; ++stage) {
    for (size_t slot : {size_t{0}, size_t{1}}) {
      testing::expect_pieces_render_as_one(f.engine(), f.voice(slot), {1, 3, 64, 5, 131, 2, 90},
                                           "stage " + std::to_string(stage) + " slot " +
                                               std::to_string(slot));
    }
    render(*f.inst, 3000);
    f.inst->note_off(1);
    f.inst->note_off(2);
  }
}

// The soundboard rung with its resonators side by side in lanes gives the
// floats of the resonators rung one at a time (the reference loop below),
// over blocks that end mid-vector and with states at the flush threshold.
TEST(Piano, BoardInLanesMatchesResonatorsOneAtATime) {
  auto f = piano({{"resonance", 0.8}});
  Piano& engine = f.engine();
  ASSERT_EQ(engine.board.size(), kBoardModes);
  for (size_t k = 0; k < kBoardModes; ++k) {
    auto& b = engine.board[k];
    b.z1 = k % 3 == 0 ? 1e-20f : 0.01f * static_cast<float>(k);
    b.z2 = k % 4 == 1 ? -1.5e-20f : -0.02f * static_cast<float>(k);
  }
  std::vector<tonvel_dsp::filter::Biquad> reference = engine.board;
  const float r = 0.35f * 0.8f;
  uint32_t seed = 12345;
  for (const size_t frames : {size_t{64}, size_t{1}, size_t{3}, size_t{4}, size_t{7}, size_t{0},
                              size_t{13}, size_t{64}}) {
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
      seed = seed * 1664525u + 1013904223u;
      left[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
      right[i] = 0.3f * left[i] + (i % 5 == 0 ? 1e-21f : 0.0f);
    }
    std::vector<float> want_left = left, want_right = right;
    for (size_t i = 0; i < frames; ++i) {
      const float x = (want_left[i] + want_right[i]) * 0.5f;
      float even = 0.0f;
      float odd = 0.0f;
      for (size_t k = 0; k < kBoardModes; ++k) (k % 2 == 0 ? even : odd) += reference[k].tick(x);
      want_left[i] += r * (even + 0.4f * odd);
      want_right[i] += r * (odd + 0.4f * even);
    }
    engine.post(left, right, false);
    EXPECT_EQ(left, want_left) << frames;
    EXPECT_EQ(right, want_right) << frames;
    for (size_t k = 0; k < kBoardModes; ++k) {
      EXPECT_EQ(engine.board[k].z1, reference[k].z1) << frames << " mode " << k;
      EXPECT_EQ(engine.board[k].z2, reference[k].z2) << frames << " mode " << k;
    }
  }
}

TEST(Piano, NonFiniteNoteIsAbsorbed) { testing::expect_nan_note_absorbed("piano"); }

TEST(Piano, AudioThreadCallsDoNotAllocate) {
  testing::expect_audio_thread_does_not_allocate("piano");
}

}  // namespace
}  // namespace tonvel_instruments::engines::piano
