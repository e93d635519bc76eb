// The bowed-string engine: players per note and their random detune,
// vibrato and pan, the pitch-correction table, articulations, the body and
// its mix, tuning of the rendered pitch, presets, and that the audio-thread
// calls never allocate.

#include "engines/bowed.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render_util.hpp"
#include "string_engines_util.hpp"

namespace tonvel_instruments::engines::bowed {
namespace {

using testing::make;
using tonvel_ir::music::Articulation;
using tonvel_ir::music::articulation_name;
using testing::make_spec;
using testing::note_at;
using testing::poly_of;
using testing::render;
using tonvel_dsp::core::SimdLevel;
using tonvel_ir::music::ParamMap;

constexpr float kRate = 48000.0f;

using Fixture = testing::EngineFixture<Bowed>;

Fixture bowed(ParamMap params = {}, uint64_t seed = 1) {
  return Fixture{make(make_spec("bowed_string", std::move(params)), seed, kRate, 4)};
}

TEST(Bowed, PlayersAreRoundedAndLimited) {
  for (const auto& [value, count] : std::vector<std::pair<double, size_t>>{
           {0.4, 1}, {1, 1}, {2.5, 3}, {3.49, 3}, {4, 4}, {7, 4}}) {
    EXPECT_EQ(bowed({{"players", value}}).engine().players, count) << value;
  }
  // Set directly past the descriptor's range, as a preset could.
  EXPECT_EQ(player_count(0.4f), 1u);
  EXPECT_EQ(player_count(7.0f), 4u);
}

// A lone player sits in the centre at the written pitch; only its vibrato is
// drawn: a rate within 8 % of the one set, a starting phase within a turn,
// the same for the same seed and note and different for another note.
TEST(Bowed, OnePlayerDrawsOnlyForTheVibrato) {
  auto vibrato_of = [](uint64_t seed, uint64_t id) {
    auto f = bowed({{"vibrato.rate", 6.0}}, seed);
    f.inst->note_on(note_at(id, 69));
    const Player& p = f.voice().players[0];
    EXPECT_EQ(p.detune, 1.0f);
    EXPECT_NEAR(p.gain_left, 1.0f, 1e-6f);
    EXPECT_NEAR(p.gain_right, 1.0f, 1e-6f);
    EXPECT_EQ(p.vibrato.ramp_increment, 1.0f / (kRate * 0.3f));
    return std::pair(p.vibrato.increment * kRate, p.vibrato.phase);
  };
  const auto [rate, phase] = vibrato_of(11, 3);
  EXPECT_GE(rate, 6.0f * 0.92f);
  EXPECT_LE(rate, 6.0f * 1.08f);
  EXPECT_NE(rate, 6.0f);
  EXPECT_GE(phase, 0.0f);
  EXPECT_LT(phase, 1.0f);
  EXPECT_EQ(vibrato_of(11, 3), std::pair(rate, phase));
  EXPECT_NE(vibrato_of(11, 4), std::pair(rate, phase));
}

// A section spreads its players across the detune range, each within its
// small random offset (0.02 semitone), left to right, with the period
// following each player's pitch and vibratos that start apart.
TEST(Bowed, SectionPlayersSpreadInPitchAndPlace) {
  auto f = bowed({{"players", 3.0}, {"players.detune", 0.2}, {"width", 1.0}}, 5);
  f.inst->note_on(note_at(2, 60));
  const float k = std::exp2(-0.5f / 1200.0f);
  for (size_t h = 0; h < 3; ++h) {
    const Player& p = f.voice().players[h];
    const float semitones = 12.0f * std::log2(p.detune);
    const float centre = 0.2f * (static_cast<float>(h) / 2.0f - 0.5f);
    EXPECT_NEAR(semitones, centre, 0.02f + 1e-5f) << h;
    EXPECT_FLOAT_EQ(p.period, kRate / (k * note_at(2, 60).freq * p.detune)) << h;
    EXPECT_GE(p.vibrato.phase, 0.0f) << h;
    EXPECT_LT(p.vibrato.phase, 1.0f) << h;
  }
  const auto& players = f.voice().players;
  EXPECT_LT(players[0].detune, players[1].detune);
  EXPECT_LT(players[1].detune, players[2].detune);
  EXPECT_NE(players[0].vibrato.phase, players[1].vibrato.phase);
  EXPECT_NE(players[1].vibrato.phase, players[2].vibrato.phase);
  // Spread from left to right across the section.
  EXPECT_NEAR(players[0].gain_right, 0.0f, 1e-6f);
  EXPECT_NEAR(players[1].gain_left, 1.0f, 1e-6f);
  EXPECT_NEAR(players[2].gain_left, 0.0f, 1e-6f);
}

TEST(Bowed, PitchCorrectionTable) {
  struct Case {
    float note, cents;
  };
  for (const Case& c : std::vector<Case>{
           {20, 0.1f}, {48, 0.1f}, {54, 0.3f}, {76, 1.1f}, {86, 3.55f}, {100, 12}, {110, 12}}) {
    EXPECT_NEAR(correction_cents(c.note), c.cents, 1e-5f) << c.note;
  }
}

TEST(Bowed, Articulations) {
  struct Case {
    Articulation articulation;
    float attack_scale, accent;
    bool tremolo;
  };
  for (const Case& c : std::vector<Case>{{Articulation::Normal, 1.0f, 0.0f, false},
                                         {Articulation::Legato, 1.5f, 0.0f, false},
                                         {Articulation::Staccato, 0.35f, 0.0f, false},
                                         {Articulation::Staccatissimo, 0.35f, 0.0f, false},
                                         {Articulation::Tenuto, 1.0f, 0.0f, false},
                                         {Articulation::Marcato, 0.35f, 0.15f, false},
                                         {Articulation::Accent, 0.35f, 0.15f, false},
                                         {Articulation::Tremolo, 1.0f, 0.0f, true}}) {
    auto f = bowed({{"envelope.attack", 0.1}});
    f.inst->note_on(note_at(1, 69, 0.8f, c.articulation));
    const Voice& v = f.voice();
    EXPECT_EQ(v.amp.attack_step, 1.0f / (0.1f * c.attack_scale * kRate)) << articulation_name(c.articulation);
    EXPECT_EQ(v.accent, c.accent) << articulation_name(c.articulation);
    EXPECT_EQ(v.tremolo, c.tremolo) << articulation_name(c.articulation);
  }
  // High notes bow more gently.
  auto f = bowed();
  f.inst->note_on(note_at(1, 87));
  f.inst->note_on(note_at(2, 95));
  EXPECT_FLOAT_EQ(f.voice(0).high, 0.5f);
  EXPECT_EQ(f.voice(1).high, 1.0f);
}

TEST(Bowed, VibratoReachesFullDepthAfterItsDelay) {
  auto f = bowed({{"vibrato.delay", 0.5}});
  f.inst->note_on(note_at(1, 69));
  render(*f.inst, 23936);
  EXPECT_LT(f.voice().players[0].vibrato.ramp, 1.0f);
  render(*f.inst, 128);
  EXPECT_EQ(f.voice().players[0].vibrato.ramp, 1.0f);
}

TEST(Bowed, BodyScalesWithItsSize) {
  auto f = bowed({{"body.size", 2.0}});
  ASSERT_EQ(f.engine().body.size(), 6u);
  EXPECT_EQ(f.engine().body[0].current,
            tonvel_dsp::filter::BiquadCoefs::resonator(139.0f, 0.12f * std::sqrt(2.0f), kRate));
  EXPECT_EQ(f.engine().body[5].current,
            tonvel_dsp::filter::BiquadCoefs::resonator(1210.0f, 0.03f * std::sqrt(2.0f), kRate));
  EXPECT_FLOAT_EQ(f.inst->tail_seconds(), std::sqrt(2.0f) * 0.12f * 1.5f);
}

TEST(Bowed, BodyMix) {
  std::vector<float> l = {0.5f, -0.25f, 0.125f, 0.0f}, r = {0.25f, 0.5f, -0.5f, 0.0f};
  auto dry = bowed({{"body.mix", 0.0}});
  auto a = l, b = r;
  dry.engine().post(a, b, false);
  EXPECT_EQ(a, l);
  EXPECT_EQ(b, r);

  auto wet = bowed({{"body.mix", 1.0}});
  auto body = wet.engine().body;
  a = l;
  b = r;
  wet.engine().post(a, b, false);
  for (size_t i = 0; i < l.size(); ++i) {
    const float x = (l[i] + r[i]) * 0.5f;
    float s = 0.0f;
    for (auto& q : body) s += q.tick(x);
    EXPECT_EQ(a[i], 0.9f * s + 0.6f * l[i]);
    EXPECT_EQ(b[i], 0.9f * s + 0.6f * r[i]);
  }
}

TEST(Bowed, PlaysA4InTune) {
  for (const char* preset : {"violin", "viola", "cello", "sul_ponticello"}) {
    auto f = bowed({{"preset", std::string(preset)}, {"vibrato.depth", 0.0}});
    f.inst->note_on(note_at(1, 69));
    const auto out = render(*f.inst, 24000);
    const auto cents = testing::cents_off(out, 14000, 8192, 440.0f);
    ASSERT_TRUE(cents.has_value()) << preset;
    EXPECT_NEAR(*cents, 0.0f, 3.0f) << preset;
  }
}

TEST(Bowed, HeldNoteSustainsAndEndsAfterRelease) {
  auto f = bowed();
  f.inst->note_on(note_at(1, 62));
  const auto held = render(*f.inst, 48000);
  EXPECT_GT(testing::peak_in(held, 40000, 8000), 0.01f) << "the bow keeps the string going";
  f.inst->note_off(1);
  render(*f.inst, 48000);
  EXPECT_EQ(f.inst->active_voices(), 0u);
}

TEST(Bowed, PresetsRenderFiniteAndReproducibly) {
  testing::checks::expect_presets_play("bowed_string", 60.0f);
  struct Case {
    const char* preset;
    uint64_t hash;
  };
  const std::vector<Case> cases = {
      {"violin", 0x06c055687397ed85ull}, {"viola", 0x1a70ca95e9d82955ull}, {"cello", 0xa55e0f91985cd1d9ull}, {"double_bass", 0x177cbe83f701b3b5ull}, {"section", 0xdfdb7bf5a2b1bcb9ull}, {"sul_ponticello", 0xde2d3d479bdb33b1ull},
  };
  for (const auto& c : cases) {
    auto f = bowed({{"preset", std::string(c.preset)}}, 7);
    const auto out = testing::golden_phrase(*f.inst, 55, 67, Articulation::Tremolo, -1.0f);
    EXPECT_EQ(testing::hash_of(out), c.hash)
        << c.preset << " 0x" << std::hex << testing::hash_of(out);
  }
}

// Every section size, each player's strings in its own lane of the voice:
// the unused lanes of one to three players must not leak into the sum, and
// four players fill every lane. Wide, detuned and accented, so that every
// player's pan, tuning and friction differ; the same bits from every
// instruction set the processor has.
TEST(Bowed, SectionsOfEverySizeRenderReproducibly) {
  struct Case {
    double players;
    uint64_t hash;
  };
  const std::vector<Case> cases = {
      {1.0, 0xc2636f27b25dc535ull},
      {2.0, 0x468f030b2f3cd144ull},
      {3.0, 0xd06b2bd7f235be84ull},
      {4.0, 0x2527aa9aab67ac47ull},
  };
  for (const SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    for (const auto& c : cases) {
      auto f = bowed({{"preset", std::string("section")},
                      {"players", c.players},
                      {"players.detune", 0.4},
                      {"width", 0.9}},
                     11);
      f.engine().simd = level;
      const auto out = testing::golden_phrase(*f.inst, 43, 72, Articulation::Accent, 0.5f);
      EXPECT_EQ(testing::hash_of(out), c.hash)
          << c.players << " players, level " << static_cast<int>(level) << " 0x" << std::hex
          << testing::hash_of(out);
    }
  }
}

// Voices rendered together in one call, solo and duet voices sharing SIMD
// lanes, give each voice exactly what it gets rendered alone: sections of
// one to four players, voices in different states (accented, tremolo, bent,
// releasing), block lengths that do not divide into the render's chunks,
// and three voices at a time, which leaves lanes without a voice.
TEST(Bowed, VoicesRenderedTogetherMatchEachRenderedAlone) {
  for (const double players : {1.0, 2.0, 3.0, 4.0}) {
    auto f = bowed({{"players", players}, {"preset", std::string("section")}}, 5);
    f.inst->note_on(note_at(1, 48));
    f.inst->note_on(note_at(2, 67, 0.4f, Articulation::Accent));
    f.inst->note_on(note_at(3, 74, 0.8f, Articulation::Tremolo));
    f.inst->note_on(note_at(4, 93));
    render(*f.inst, 700);
    f.inst->pitch_bend(2, 0.7f);
    f.inst->note_off(4);
    std::vector<Voice> together, alone;
    for (size_t k = 0; k < 4; ++k) together.push_back(f.voice(k));
    alone = together;
    const Bowed& engine = f.engine();
    for (const size_t frames : {size_t{100}, size_t{1}, size_t{64}, size_t{131}}) {
      const size_t count = frames % 2 == 0 ? 4 : 3;
      std::vector<std::vector<float>> out(8, std::vector<float>(frames, 99.0f));
      std::vector<Voice*> voices;
      std::vector<float*> lefts, rights;
      for (size_t k = 0; k < count; ++k) {
        voices.push_back(&together[k]);
        lefts.push_back(out[2 * k].data());
        rights.push_back(out[2 * k + 1].data());
      }
      bool ok[4] = {};
      engine.render_voices(voices, lefts, rights, frames, std::span(ok, count));
      for (size_t k = 0; k < count; ++k) {
        std::vector<float> left(frames), right(frames);
        const bool alone_ok = engine.render(alone[k], left, right);
        EXPECT_EQ(ok[k], alone_ok) << players << " players, voice " << k;
        EXPECT_EQ(out[2 * k], left) << players << " players, voice " << k << ", " << frames;
        EXPECT_EQ(out[2 * k + 1], right) << players << " players, voice " << k << ", " << frames;
      }
    }
  }
}

// Many voices in one call fill eight and sixteen lanes, the players of
// several voices side by side in one vector: each voice still gets exactly
// what it gets rendered alone, at every instruction set the processor has.
// The counts leave lanes empty (a voice of three players in sixteen lanes
// always does), fill vectors exactly, and spill into a second, narrower
// group; in four and sixteen lanes, each count of voices has its own
// renderer; the voices differ in pitch, articulation, bend, release and how
// long they have sounded (their line positions).
TEST(Bowed, ManyVoicesInWideVectorsMatchEachRenderedAlone) {
  constexpr size_t kVoices = 17;
  const Articulation kinds[] = {Articulation::Normal, Articulation::Accent,
                                Articulation::Tremolo, Articulation::Staccato};
  for (const double players : {1.0, 2.0, 3.0, 4.0}) {
    auto f = Fixture{make(make_spec("bowed_string", {{"players", players},
                                                     {"preset", std::string("section")},
                                                     {"players.detune", 0.3},
                                                     {"width", 0.8}}),
                          9, kRate, kVoices)};
    for (size_t k = 0; k < kVoices; ++k) {
      f.inst->note_on(note_at(k + 1, 40.0f + 3.0f * static_cast<float>(k),
                              0.3f + 0.04f * static_cast<float>(k), kinds[k % 4]));
      render(*f.inst, 37 * (k % 3));
    }
    render(*f.inst, 300);
    f.inst->pitch_bend(3, -0.6f);
    f.inst->note_off(5);
    f.inst->note_off(12);
    std::vector<Voice> start;
    for (size_t k = 0; k < kVoices; ++k) start.push_back(f.voice(k));
    for (const SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
      if (!tonvel_dsp::core::simd_level_supported(level)) continue;
      f.engine().simd = level;
      const Bowed& engine = f.engine();
      std::vector<Voice> together = start, alone = start;
      const std::vector<std::pair<size_t, size_t>> calls = {
          {1, 77},  {2, 100}, {3, 64},  {4, 64},  {5, 131}, {6, 1},   {7, 90},  {8, 70},  {9, 64},
          {10, 64}, {11, 33}, {12, 64}, {13, 64}, {14, 20}, {15, 64}, {16, 129}, {17, 50}};
      for (const auto& [count, frames] : calls) {
        std::vector<std::vector<float>> out(2 * count, std::vector<float>(frames, 99.0f));
        std::vector<Voice*> voices;
        std::vector<float*> lefts, rights;
        for (size_t k = 0; k < count; ++k) {
          voices.push_back(&together[k]);
          lefts.push_back(out[2 * k].data());
          rights.push_back(out[2 * k + 1].data());
        }
        std::unique_ptr<bool[]> ok(new bool[count]);
        engine.render_voices(voices, lefts, rights, frames, std::span(ok.get(), count));
        for (size_t k = 0; k < count; ++k) {
          std::vector<float> left(frames), right(frames);
          const bool alone_ok = engine.render(alone[k], left, right);
          const auto where = ::testing::Message()
                             << players << " players, level " << static_cast<int>(level) << ", "
                             << count << " voices, voice " << k << ", " << frames << " frames";
          EXPECT_EQ(ok[k], alone_ok) << where;
          EXPECT_EQ(out[2 * k], left) << where;
          EXPECT_EQ(out[2 * k + 1], right) << where;
        }
      }
    }
  }
}

// The loss filter's delay is kept from block to block while the note's
// pitch and the brightness stay put: after a bend or a change of
// brightness, a voice that kept it renders exactly as a copy that computes
// it afresh.
TEST(Bowed, LossDelayFollowsBendAndBrightness) {
  for (const bool bend : {true, false}) {
    auto f = bowed({{"players", 3.0}, {"preset", std::string("section")}}, 7);
    f.inst->note_on(note_at(1, 62));
    render(*f.inst, 300);
    Bowed& engine = f.engine();
    Voice kept = f.voice(0);
    if (bend) {
      engine.bend(kept, 0.8f);
    } else {
      engine.params.values[tonvel_dsp::params::index(Param::Brightness)] = 0.1f;
    }
    Voice fresh = kept;
    for (Player& p : fresh.players) p.loss_delay_set = false;
    std::vector<float> kept_left(200), kept_right(200), fresh_left(200), fresh_right(200);
    engine.render(kept, kept_left, kept_right);
    engine.render(fresh, fresh_left, fresh_right);
    EXPECT_EQ(kept_left, fresh_left) << (bend ? "bend" : "brightness");
    EXPECT_EQ(kept_right, fresh_right) << (bend ? "bend" : "brightness");
  }
}

// A chord of a three-player section, as the strings of an ensemble play it:
// the same bits with voices in four, eight or sixteen lanes.
TEST(Bowed, ChordsOfASectionRenderReproduciblyAtEveryWidth) {
  constexpr uint64_t kHash = 0xf09af208cc42d213ull;
  for (const SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    auto f = Fixture{make(make_spec("bowed_string", {{"preset", std::string("section")},
                                                     {"players", 3.0},
                                                     {"width", 0.9}}),
                          3, kRate, 12)};
    f.engine().simd = level;
    for (size_t k = 0; k < 9; ++k) {
      f.inst->note_on(note_at(k + 1, 48.0f + 4.0f * static_cast<float>(k), 0.7f));
    }
    auto out = render(*f.inst, 3000);
    for (size_t k = 0; k < 9; k += 2) f.inst->note_off(k + 1);
    const auto tail = render(*f.inst, 3000);
    out.left.insert(out.left.end(), tail.left.begin(), tail.left.end());
    out.right.insert(out.right.end(), tail.right.begin(), tail.right.end());
    EXPECT_EQ(testing::hash_of(out), kHash)
        << "level " << static_cast<int>(level) << " 0x" << std::hex << testing::hash_of(out);
  }
}

TEST(Bowed, NonFiniteNoteIsAbsorbed) { testing::expect_nan_note_absorbed("bowed_string"); }

TEST(Bowed, AudioThreadCallsDoNotAllocate) {
  testing::expect_audio_thread_does_not_allocate("bowed_string");
  testing::expect_audio_thread_does_not_allocate("bowed_string", {{"preset", std::string("section")}});
}

}  // namespace
}  // namespace tonvel_instruments::engines::bowed
