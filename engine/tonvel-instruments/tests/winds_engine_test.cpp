#include "engines/winds.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "engine_checks.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "render_util.hpp"

namespace tonvel_instruments::engines::winds {
namespace {

using testing::make;
using tonvel_ir::music::Articulation;
using tonvel_ir::music::articulation_name;
using testing::make_spec;
using testing::checks::note_at;
using testing::checks::note_hz;
using testing::peak;
using testing::poly_of;
using testing::render;
using tonvel_ir::music::ParamMap;

// Magnitude of the component at `hz` (a single-bin DFT).
double magnitude_at(const std::vector<float>& x, double hz, double rate = 48000.0) {
  double re = 0.0;
  double im = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double w = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    re += x[i] * std::cos(w);
    im -= x[i] * std::sin(w);
  }
  return std::hypot(re, im) / static_cast<double>(x.size());
}

// The steady part of a held note: 0.5 s in, 0.25 s long (110 periods of
// 440 Hz, so harmonics fall on whole cycles).
std::vector<float> steady(const std::string& model, ParamMap params, float freq = 440.0f,
                          float velocity = 0.8f) {
  auto inst = make(make_spec(model, std::move(params)));
  inst->note_on(note_hz(1, freq, velocity));
  render(*inst, 24000);
  return render(*inst, 12000).left;
}

template <typename E>
float attack_step(const std::string& model, Articulation articulation) {
  auto inst = make(make_spec(model, {{"envelope.attack", 0.1}}));
  inst->note_on(note_at(1, 69.0f, 0.8f, articulation));
  return poly_of<E>(*inst).slots[0].voice.env.attack_step;
}

TEST(Winds, ArticulationScalesTheAttack) {
  struct Case {
    Articulation articulation;
    float scale;
  };
  for (const Case c : {Case{Articulation::Normal, 1.0f}, Case{Articulation::Legato, 1.4f}, Case{Articulation::Staccato, 0.4f}, Case{Articulation::Staccatissimo, 0.4f}, Case{Articulation::Tenuto, 1.0f},
                       Case{Articulation::Marcato, 0.4f}, Case{Articulation::Accent, 0.4f}, Case{Articulation::Pizzicato, 1.0f}}) {
    const float expected = 1.0f / (0.1f * c.scale * 48000.0f);
    EXPECT_FLOAT_EQ(attack_step<Flute>("flute", c.articulation), expected) << articulation_name(c.articulation);
    EXPECT_FLOAT_EQ(attack_step<Clarinet>("clarinet", c.articulation), expected)
        << articulation_name(c.articulation);
    EXPECT_FLOAT_EQ(attack_step<Brass>("brass", c.articulation), expected) << articulation_name(c.articulation);
  }
}

// The vibrato runs every sample, but at depth 0 its factor is exactly 1.
TEST(Winds, VibratoDepthZeroLeavesThePitchExact) {
  auto inst = make(make_spec("flute", {{"vibrato.depth", 0.0}, {"vibrato.delay", 0.0}}));
  inst->note_on(note_hz(1, 440.0f));
  render(*inst, 100);
  const auto& v = poly_of<Flute>(*inst).slots[0].voice;
  float phase = 0.0f;
  for (int i = 0; i < 100; ++i) {
    phase += 440.0f / 48000.0f;
    if (phase >= 1.0f) phase -= 1.0f;
  }
  EXPECT_EQ(v.jet_phase, phase);
  EXPECT_GT(v.vibrato.phase, 0.0f);
}

// Neither the jet nor the lips are driven above 0.24 of the rate, whatever
// the note or the bend.
TEST(Winds, ExcitationStaysBelowAQuarterOfTheRate) {
  auto flute = make(make_spec("flute"));
  flute->note_on(note_hz(1, 15000.0f));
  render(*flute, 1);
  EXPECT_FLOAT_EQ(poly_of<Flute>(*flute).slots[0].voice.jet_phase, 0.24f);

  auto brass = make(make_spec("brass"));
  brass->note_on(note_hz(1, 8000.0f));
  brass->pitch_bend(1, 12.0f);
  render(*brass, 1);
  EXPECT_FLOAT_EQ(poly_of<Brass>(*brass).slots[0].voice.lip_phase, 0.24f);
  const auto out = render(*brass, 4800);
  EXPECT_TRUE(testing::checks::all_finite(out));
}

// The tube's read delay leaves out the reflection filter's phase delay, so
// that line plus filter make one period.
TEST(Winds, ReflectionPhaseDelay) {
  const float w = 2.0f * 3.1415927f * 440.0f / 48000.0f;
  const Reflection r = Reflection::design(1500.0f, w, 48000.0f);
  EXPECT_FLOAT_EQ(r.a + r.t, 1.0f);
  // The phase delay of y += t·(x − y) at w, in samples.
  const double a = r.a;
  const double expected = std::atan2(a * std::sin(w), 1.0 - a * std::cos(w)) / w;
  EXPECT_NEAR(r.phase_delay, expected, 1e-5);
  // At w = 0 the group delay a / (1 − a).
  EXPECT_FLOAT_EQ(Reflection::design(1500.0f, 0.0f, 48000.0f).phase_delay, r.a / (1.0f - r.a));
}

// The cached design is the design of the inputs asked for, whichever of
// them changed since the last call, back to earlier inputs included.
TEST(Winds, ReflectionCacheGivesTheDesignOfItsInputs) {
  struct Inputs {
    float fc, w, rate;
  };
  const float w = 2.0f * 3.1415927f * 440.0f / 48000.0f;
  ReflectionCache cache;
  for (const Inputs in : {Inputs{1500.0f, w, 48000.0f}, Inputs{1500.0f, w, 48000.0f},
                          Inputs{1500.0f, 1.01f * w, 48000.0f}, Inputs{2200.0f, 1.01f * w, 48000.0f},
                          Inputs{2200.0f, 1.01f * w, 44100.0f}, Inputs{1500.0f, w, 48000.0f},
                          Inputs{1500.0f, 0.0f, 48000.0f}, Inputs{1500.0f, -0.0f, 48000.0f}}) {
    const Reflection want = Reflection::design(in.fc, in.w, in.rate);
    const Reflection got = cache.design(in.fc, in.w, in.rate);
    EXPECT_EQ(std::bit_cast<uint32_t>(got.a), std::bit_cast<uint32_t>(want.a)) << in.fc << " " << in.w;
    EXPECT_EQ(std::bit_cast<uint32_t>(got.t), std::bit_cast<uint32_t>(want.t)) << in.fc << " " << in.w;
    EXPECT_EQ(std::bit_cast<uint32_t>(got.phase_delay), std::bit_cast<uint32_t>(want.phase_delay))
        << in.fc << " " << in.w;
  }
}

// A bend between blocks retunes the end reflection: a voice that keeps its
// design from block to block sounds as one that works it out afresh.
template <typename E>
void expect_bends_match_fresh_designs(const std::string& model) {
  auto inst = make(make_spec(model, {{"vibrato.depth", 0.0}}), 3);
  auto& poly = poly_of<E>(*inst);
  inst->note_on(note_at(1, 67.0f));
  render(*inst, 256);
  auto kept = poly.slots[0].voice;
  auto fresh = kept;
  std::vector<float> kl(64), kr(64), fl(64), fr(64);
  for (const float ratio : {1.0f, 1.05f, 1.05f, 0.9f, 1.0f, 1.0f}) {
    poly.engine.bend(kept, ratio);
    poly.engine.bend(fresh, ratio);
    fresh.reflection_design = ReflectionCache{};
    poly.engine.render(kept, std::span(kl), std::span(kr));
    poly.engine.render(fresh, std::span(fl), std::span(fr));
    for (size_t i = 0; i < kl.size(); ++i) {
      ASSERT_EQ(std::bit_cast<uint32_t>(kl[i]), std::bit_cast<uint32_t>(fl[i]))
          << model << " ratio " << ratio << " frame " << i;
    }
  }
}

TEST(Winds, BendsMatchFreshReflectionDesigns) {
  expect_bends_match_fresh_designs<Flute>("flute");
  expect_bends_match_fresh_designs<Clarinet>("clarinet");
  expect_bends_match_fresh_designs<Brass>("brass");
}

// A centred jet is odd in the jet signal: odd harmonics only.
TEST(Winds, CentredJetGivesOddHarmonics) {
  const auto centred = steady("flute", {{"jet.offset", 0.0}, {"noise", 0.0}, {"vibrato.depth", 0.0}});
  const auto aimed = steady("flute", {{"jet.offset", 0.5}, {"noise", 0.0}, {"vibrato.depth", 0.0}});
  const double f1 = magnitude_at(centred, 440.0);
  EXPECT_LT(magnitude_at(centred, 880.0), 0.001 * f1);
  EXPECT_GT(magnitude_at(centred, 1320.0), 0.01 * f1);
  EXPECT_GT(magnitude_at(aimed, 880.0), 0.05 * magnitude_at(aimed, 440.0));
}

TEST(Winds, LouderBrassIsBrighter) {
  const ParamMap base = {{"vibrato.depth", 0.0}};
  ParamMap loud = base;
  loud["breath"] = 1.0;
  ParamMap soft = base;
  soft["breath"] = 0.1;
  const auto a = steady("brass", loud, 233.0f, 1.0f);
  const auto b = steady("brass", soft, 233.0f, 0.3f);
  const double bright_a = magnitude_at(a, 5 * 233.0) / magnitude_at(a, 233.0);
  const double bright_b = magnitude_at(b, 5 * 233.0) / magnitude_at(b, 233.0);
  EXPECT_GT(bright_a, 2.0 * bright_b);
}

TEST(Winds, ClarinetFavoursOddHarmonics) {
  const auto x = steady("clarinet", {{"vibrato.depth", 0.0}, {"noise", 0.0}}, 220.0f);
  EXPECT_LT(magnitude_at(x, 440.0), 0.3 * magnitude_at(x, 660.0));
}

TEST(Winds, ReleaseLetsTheTubeRingOut) {
  for (const char* model : {"flute", "clarinet", "brass"}) {
    auto inst = make(make_spec(model));
    inst->note_on(note_hz(1, 440.0f));
    render(*inst, 9600);
    EXPECT_EQ(inst->active_voices(), 1u) << model;
    inst->note_off(1);
    render(*inst, 9600);
    EXPECT_EQ(inst->active_voices(), 0u) << model;
  }
}

TEST(Winds, PlayInTune) {
  for (const char* model : {"flute", "clarinet", "brass"}) {
    EXPECT_NEAR(testing::checks::a4_cents({{"vibrato.depth", 0.0}}, model), 0.0f, 3.0f) << model;
  }
  // Lower notes of each range too.
  for (const auto& [model, pitch] : {std::pair{"clarinet", 50.0f}, std::pair{"brass", 46.0f},
                                     std::pair{"flute", 62.0f}}) {
    auto inst = make(make_spec(model, {{"vibrato.depth", 0.0}}));
    inst->note_on(note_at(1, pitch));
    render(*inst, 24000);
    const auto out = render(*inst, 8192);
    EXPECT_NEAR(testing::checks::cents_off(out.left, 440.0f * std::exp2((pitch - 69.0f) / 12.0f)), 0.0f,
                3.0f)
        << model << " " << pitch;
  }
}

TEST(Winds, PresetsPlay) {
  testing::checks::expect_presets_play("flute", 74.0f);
  testing::checks::expect_presets_play("clarinet", 60.0f);
  testing::checks::expect_presets_play("brass", 58.0f);
}

TEST(Winds, GoldenRenders) {
  struct Case {
    const char* model;
    const char* preset;
    uint64_t hash;
  };
  for (const Case c : {Case{"flute", "breathy", 0xe5bc5515d8d019b5ull},
                       Case{"clarinet", "bright", 0xf4c75a71ec2b9b09ull},
                       Case{"brass", "growl", 0x6334747fe24681edull},
                       Case{"brass", "horn", 0x27d8e6e1b00a25d5ull}}) {
    auto inst = make(make_spec(c.model, {{"preset", c.preset}}), 5);
    const auto out = testing::checks::play_phrase(*inst, 62.0f);
    EXPECT_EQ(testing::hash_of(out), c.hash)
        << c.model << " " << c.preset << " 0x" << std::hex << testing::hash_of(out);
  }
  // The flute's lane passes give the same bits in vectors of every width.
  using tonvel_dsp::core::SimdLevel;
  for (const SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    auto inst = make(make_spec("flute", {{"preset", "breathy"}}), 5);
    poly_of<Flute>(*inst).engine.simd = level;
    const auto out = testing::checks::play_phrase(*inst, 62.0f);
    EXPECT_EQ(testing::hash_of(out), 0xe5bc5515d8d019b5ull) << "level " << static_cast<int>(level);
  }
}

// The flute works a chunk out in passes (envelope and vibrato; noise;
// pitch in lanes; jet phase; jet in lanes; tube): a render split anywhere,
// while the vibrato fades in and after the release, gives the samples of
// one call, with the lane passes in vectors of each width.
TEST(Winds, FluteRenderInPiecesMatchesOneCall) {
  using tonvel_dsp::core::SimdLevel;
  for (const SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    auto inst = make(make_spec("flute", {{"preset", "breathy"}, {"vibrato.delay", 0.01}}), 9);
    auto& poly = poly_of<Flute>(*inst);
    poly.engine.simd = level;
    inst->note_on(note_at(1, 74));
    for (int stage = 0; stage < 3; ++stage) {
      testing::expect_pieces_render_as_one(
          poly.engine, poly.slots[0].voice, {1, 3, 64, 5, 131, 2, 90},
          "level " + std::to_string(static_cast<int>(level)) + " stage " + std::to_string(stage));
      render(*inst, 700);
      if (stage == 1) inst->note_off(1);
    }
  }
}

// Flute voices rendered together, their tubes and breath noise side by side
// in lanes, give each voice exactly what it gets rendered alone: voices in
// different states (bent, released, quiet), groups that fill the lanes and
// groups that leave lanes without a voice, block lengths that do not divide
// into the chunks, at each vector width of the lane passes.
TEST(Winds, FluteVoicesRenderedTogetherMatchEachRenderedAlone) {
  using tonvel_dsp::core::SimdLevel;
  for (const SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    auto inst = make(make_spec("flute", {{"preset", "breathy"}, {"vibrato.delay", 0.05}}), 4);
    auto& poly = poly_of<Flute>(*inst);
    poly.engine.simd = level;
    for (int k = 0; k < 6; ++k) {
      inst->note_on(note_at(static_cast<uint64_t>(k + 1), 62.0f + 3.0f * static_cast<float>(k),
                            0.3f + 0.12f * static_cast<float>(k)));
    }
    render(*inst, 500);
    inst->pitch_bend(2, 0.6f);
    inst->note_off(4);
    std::vector<FluteVoice> together;
    for (const auto& slot : poly.slots) {
      if (slot.state != poly::SlotState::Free) together.push_back(slot.voice);
    }
    ASSERT_EQ(together.size(), 6u);
    auto alone = together;
    for (const size_t frames : {size_t{64}, size_t{37}, size_t{1}, size_t{200}}) {
      for (const size_t count : {size_t{6}, size_t{4}, size_t{3}, size_t{1}}) {
        testing::expect_together_renders_as_alone(
            poly.engine, together, alone, count, frames,
            "level " + std::to_string(static_cast<int>(level)) + " frames " +
                std::to_string(frames) + " count " + std::to_string(count));
      }
    }
  }
}

TEST(Winds, NanVelocityPlaysAsZero) {
  for (const char* model : {"flute", "clarinet", "brass"}) {
    testing::checks::expect_nan_velocity_plays_as_zero(model, 67.0f);
  }
}

TEST(Winds, AudioThreadCallsDoNotAllocate) {
  testing::checks::expect_audio_thread_does_not_allocate("flute");
  testing::checks::expect_audio_thread_does_not_allocate("clarinet");
  testing::checks::expect_audio_thread_does_not_allocate("brass", {{"growl", 0.5}});
}

}  // namespace
}  // namespace tonvel_instruments::engines::winds
