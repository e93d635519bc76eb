// The bass engine: the type and envelope chosen by the presets, the
// amplifier and filter settings, the electric excitation and release, the
// synth filter refresh, pitch of both types, presets, and that the
// audio-thread calls never allocate.

#include "engines/bass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render_util.hpp"
#include "string_engines_util.hpp"
#include "params/resolve.hpp"

namespace tonvel_instruments::engines::bass {
namespace {

using testing::make;
using tonvel_ir::music::Articulation;
using testing::make_spec;
using testing::note_at;
using testing::poly_of;
using testing::render;
using tonvel_ir::music::ParamMap;

constexpr float kRate = 48000.0f;

using Fixture = testing::EngineFixture<Bass>;

Fixture bass(ParamMap params = {}, size_t voices = 4) {
  return Fixture{make(make_spec("bass", std::move(params)), 1, kRate, voices)};
}

const ParamMap kSynth = {{"type", std::string("synth")}};

TEST(Bass, PresetsChooseTypeAndEnvelope) {
  const auto d = desc();
  const auto defaults = params::resolve(d, make_spec("bass"));
  const auto finger = params::resolve(d, make_spec("bass", {{"preset", std::string("finger")}}));
  ASSERT_TRUE(defaults && finger);
  EXPECT_EQ(finger->values, defaults->values);
  EXPECT_EQ(finger->choices, defaults->choices);

  struct Case {
    const char* preset;
    bool synth, natural;
  };
  for (const Case& c : std::vector<Case>{{"finger", false, true},
                                         {"pick", false, true},
                                         {"muted", false, true},
                                         {"sub", true, false},
                                         {"acid", true, false},
                                         {"reese", true, false}}) {
    auto f = bass({{"preset", std::string(c.preset)}});
    EXPECT_EQ(f.engine().synth, c.synth) << c.preset;
    EXPECT_EQ(f.engine().env.natural, c.natural) << c.preset;
    EXPECT_EQ(f.engine().frees_silent_voices(), !c.synth) << c.preset;
  }
}

TEST(Bass, AmplifierAndFilterSettings) {
  EXPECT_EQ(AmpGains::of(0.0f).pre, 1.0f);
  EXPECT_EQ(AmpGains::of(0.0f).post, 1.0f);
  EXPECT_EQ(AmpGains::of(1.0f).pre, 9.0f);
  EXPECT_EQ(AmpGains::of(1.0f).post, 0.25f);
  EXPECT_FLOAT_EQ(tone_cutoff(0.0f, kRate), 250.0f);
  EXPECT_NEAR(tone_cutoff(1.0f, kRate), 6062.9f, 0.1f);
  EXPECT_EQ(tone_cutoff(1.0f, 10000.0f), 4900.0f) << "capped at 0.49·rate";
  EXPECT_EQ(synth_base_cutoff(0.0f), 40.0f);
  EXPECT_EQ(synth_base_cutoff(1.0f), 10240.0f);
}

TEST(Bass, ElectricNoteStart) {
  auto f = bass({{"tone", 0.25}, {"damping", 0.03}, {"excitation.hardness", 0.5}});
  f.inst->note_on(note_at(1, 33, 0.5f));  // A1, 55 Hz
  const Voice& v = f.voice();
  EXPECT_NEAR(v.decay_time, std::sqrt(2.0f) * 2.0f, 1e-5f) << "0.06 / damping at 110 Hz";
  EXPECT_FLOAT_EQ(v.string.loss, 0.75f * 0.2f + 0.12f);
  EXPECT_EQ(v.string.dispersion.a, -0.12f);
  EXPECT_FLOAT_EQ(v.string.freq, 55.0f);
  EXPECT_NEAR(v.excitation_length, kRate / 55.0f, 1e-3f);
  EXPECT_FLOAT_EQ(v.hardness, 0.5f * 0.8f);
  EXPECT_FLOAT_EQ(v.excitation_gain, std::pow(0.5f, 1.2f));
}

TEST(Bass, ElectricExcitationLastsTheWholeSamplesBelowOnePeriod) {
  struct Case {
    float freq;
    uint32_t samples;
  };
  // 55 Hz: E = 872.73, samples 0..872; 48 Hz: E = 1000, samples 0..999.
  for (const Case& c : std::vector<Case>{{55.0f, 873}, {48.0f, 1000}}) {
    auto f = bass();
    auto n = note_at(1, 33);
    n.freq = c.freq;
    f.inst->note_on(n);
    render(*f.inst, 2048);
    EXPECT_EQ(f.voice().counter, c.samples) << c.freq;
  }
}

TEST(Bass, ElectricStringDiesWithinTheRelease) {
  auto f = bass();
  f.inst->note_on(note_at(1, 28, 1.0f));
  const auto held = render(*f.inst, 9600);
  const float level = testing::peak_in(held, 4800, 4800);
  ASSERT_GT(level, 0.01f);
  f.inst->note_off(1);
  EXPECT_NEAR(f.voice().string.t60, 0.08f, 1e-7f);
  const auto after = render(*f.inst, 4800);
  EXPECT_LT(testing::peak_in(after, 3840, 960), level * 1e-3f);
  render(*f.inst, 4800);
  EXPECT_EQ(f.inst->active_voices(), 0u);

  // The damped string never rings shorter than 5 ms.
  auto g = bass({{"envelope.release", 0.001}});
  g.inst->note_on(note_at(1, 40));
  g.inst->note_off(1);
  EXPECT_EQ(g.voice().string.t60, 0.005f);
}

TEST(Bass, SynthFiltersRefreshEveryEightSamples) {
  auto f = bass(kSynth);
  f.inst->note_on(note_at(1, 33, 1.0f));
  Voice& v = f.voice();
  std::vector<float> l(20), r(20);
  f.engine().render(v, l, r);
  // The last refresh of a 20-sample block is at sample 16, with the level
  // after 16 steps of the envelope.
  float level = 1.0f;
  for (int i = 0; i < 16; ++i) level = level * v.filter_multiplier;
  const float depth = 2.5f * (0.5f * 1.0f + 0.5f);
  const float cutoff = std::min(std::max(synth_base_cutoff(0.5f) * std::exp2(depth * level), 30.0f),
                                0.45f * kRate);
  tonvel_dsp::filter::Svf expected(kRate);
  expected.set(cutoff, 1.0f / (9.0f * 0.3f * 0.3f + 0.6f));
  EXPECT_EQ(v.filter1.g, expected.g);
  EXPECT_EQ(v.filter1.k, expected.k);
  EXPECT_EQ(v.filter2.k, 1.6666666f);
  EXPECT_NEAR(v.filter_multiplier, std::exp(-6.9f / (kRate * 0.18f)), 1e-9f);
}

TEST(Bass, ChannelsAreEqual) {
  for (const ParamMap& p : {ParamMap{}, kSynth}) {
    auto f = bass(p);
    f.inst->note_on(note_at(1, 28));
    f.inst->note_on(note_at(2, 47));
    const auto out = render(*f.inst, 3000);
    EXPECT_EQ(out.left, out.right);
  }
}

TEST(Bass, PlaysA4InTuneAndBends) {
  // The `sub` and `reese` presets filter the oscillators far below A4, so
  // their sine one octave below is what is heard. The window starts after
  // the ringing of the resonant filter sweep of `acid`.
  struct Case {
    const char* preset;
    float heard;
  };
  for (const Case& c : std::vector<Case>{
           {"finger", 440.0f}, {"pick", 440.0f}, {"sub", 220.0f}, {"acid", 440.0f}, {"reese", 220.0f}}) {
    SCOPED_TRACE(c.preset);
    auto f = bass({{"preset", std::string(c.preset)}});
    f.inst->note_on(note_at(1, 69));
    const auto out = render(*f.inst, 12000);
    const auto cents = testing::cents_off(out, 6000, 4096, c.heard);
    ASSERT_TRUE(cents.has_value());
    EXPECT_NEAR(*cents, 0.0f, 3.0f);

    f.inst->pitch_bend(1, -12.0f);
    EXPECT_EQ(f.voice().bend, 0.5f);
    const auto bent = render(*f.inst, 9600);
    const auto low = testing::cents_off(bent, 2400, 6000, c.heard / 2.0f);
    ASSERT_TRUE(low.has_value());
    EXPECT_NEAR(*low, 0.0f, 3.0f);
  }
}

TEST(Bass, SynthNoteSustainsWhileHeld) {
  auto f = bass({{"type", std::string("synth")}, {"envelope", std::string("adsr")},
                 {"envelope.sustain", 0.0}, {"envelope.decay", 0.01}});
  f.inst->note_on(note_at(1, 40));
  render(*f.inst, 9600);
  EXPECT_EQ(f.inst->active_voices(), 1u) << "a silent held synth note keeps its slot";
}

TEST(Bass, PresetsRenderFiniteAndReproducibly) {
  struct Case {
    const char* preset;
    uint64_t hash;
  };
  const std::vector<Case> cases = {
      {"finger", 0x337be9c956256261ull}, {"pick", 0x66cffc55c466ddddull}, {"muted", 0x64c1a0bfb11225edull}, {"sub", 0xb203264bef755629ull}, {"acid", 0x7d189d03d61fbf7dull}, {"reese", 0x18f4d91b8b828d5dull},
  };
  for (const auto& c : cases) {
    auto f = bass({{"preset", std::string(c.preset)}}, 4);
    const auto out = testing::golden_phrase(*f.inst, 28, 43, Articulation::Accent, 2.0f);
    EXPECT_TRUE(testing::all_finite(out)) << c.preset;
    EXPECT_GT(testing::peak(out.left), 0.01f) << c.preset;
    EXPECT_EQ(testing::hash_of(out), c.hash)
        << c.preset << " 0x" << std::hex << testing::hash_of(out);
  }
}

// The electric string's read position is worked out once per call and the
// amplifier runs in lanes per chunk: a render split anywhere gives the
// samples of one call, while the pluck's excitation lasts (a low note's
// period is longer than a block), after a bend retunes the string and in
// the release.
TEST(Bass, ElectricRenderInPiecesMatchesOneCall) {
  auto f = bass({{"type", std::string("electric")}});
  f.inst->note_on(note_at(1, 28));
  for (int stage = 0; stage < 3; ++stage) {
    testing::expect_pieces_render_as_one(f.engine(), f.voice(0), {1, 3, 64, 5, 131, 2, 90},
                                         "stage " + std::to_string(stage));
    render(*f.inst, 300);
    if (stage == 0) f.inst->pitch_bend(1, -1.5f);
    if (stage == 1) f.inst->note_off(1);
  }
}

// Electric voices rendered together, their strings side by side in lanes,
// give each voice exactly what it gets rendered alone: while the plucks'
// excitations last and after, bent and released, groups that fill the
// lanes and groups that leave lanes without a voice, block lengths that do
// not divide into the chunks. Synth voices render one at a time.
TEST(Bass, VoicesRenderedTogetherMatchEachRenderedAlone) {
  for (const char* type : {"electric", "synth"}) {
    auto f = bass({{"type", std::string(type)}}, 6);
    for (int k = 0; k < 6; ++k) {
      f.inst->note_on(note_at(static_cast<uint64_t>(k + 1), 28.0f + 5.0f * static_cast<float>(k),
                              0.3f + 0.12f * static_cast<float>(k)));
    }
    for (const int stage : {0, 1}) {
      if (stage == 1) {
        render(*f.inst, 3000);
        f.inst->pitch_bend(2, -1.5f);
        f.inst->note_off(4);
      }
      std::vector<Voice> together;
      for (size_t k = 0; k < 6; ++k) {
        ASSERT_NE(f.poly().slots[k].state, poly::SlotState::Free) << type << " slot " << k;
        together.push_back(f.voice(k));
      }
      auto alone = together;
      for (const size_t frames : {size_t{64}, size_t{37}, size_t{1}, size_t{200}}) {
        for (const size_t count : {size_t{6}, size_t{4}, size_t{3}, size_t{1}}) {
          testing::expect_together_renders_as_alone(
              f.engine(), together, alone, count, frames,
              std::string(type) + " stage " + std::to_string(stage) + " frames " +
                  std::to_string(frames) + " count " + std::to_string(count));
        }
      }
    }
  }
}

TEST(Bass, NonFiniteNoteIsAbsorbed) {
  testing::expect_nan_note_absorbed("bass");
  testing::expect_nan_note_absorbed("bass", kSynth);
}

TEST(Bass, AudioThreadCallsDoNotAllocate) {
  testing::expect_audio_thread_does_not_allocate("bass");
  testing::expect_audio_thread_does_not_allocate("bass", kSynth);
}

}  // namespace
}  // namespace tonvel_instruments::engines::bass
