#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "effect_registry_support.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_testing/alloc_counter.hpp"

namespace {

using tonvel_dsp::effect::create_effect;
using tonvel_dsp::effect::Effect;
using tonvel_dsp::effect::effect_registry;
using tonvel_dsp::effects::EffectDesc;
using tonvel_dsp::effects::ParamDesc;
using tonvel_dsp::effects::ParamUnit;
using tonvel_testing::AllocationScope;
using tonvel_dsp::testing::noise;
using tonvel_dsp::testing::prepared;
using tonvel_dsp::testing::run;

// One expected registry entry; latency is checked both as seconds and as fixed samples, since a
// descriptor keeps the two apart (the limiter has only seconds, distortion and saturation only
// samples).
struct Row {
  const char* name;
  const char* title;
  const char* category;
  double mix;
  double latency_seconds;
  uint32_t latency_samples;
  std::size_t params;
  std::vector<std::string> presets;
};

// Kept in registry order: row i is compared with the registry's entry i, so inserting an effect
// means inserting its row at the same place.
const std::vector<Row>& expected_rows() {
  static const std::vector<Row> rows = {
      {"eq", "Parametric EQ", "tone", 1, 0, 0, 15,
       {"air", "warm", "clean_lows", "presence", "telephone"}},
      {"filter", "Filter", "tone", 1, 0, 0, 4, {"dark", "resonant_sweep"}},
      {"compressor", "Compressor", "dynamics", 1, 0, 0, 6, {"gentle", "vocal", "drums", "glue"}},
      {"limiter", "Limiter", "dynamics", 1, 0.005, 0, 3, {"master", "loud"}},
      {"gate", "Gate", "dynamics", 1, 0, 0, 5, {"tight", "soft"}},
      {"expander", "Expander", "dynamics", 1, 0, 0, 5, {"subtle"}},
      {"delay", "Delay", "time", 0.3, 0, 0, 5, {"slap", "echo", "dub"}},
      {"chorus", "Chorus", "modulation", 0.5, 0, 0, 4, {"lush", "shimmer"}},
      {"flanger", "Flanger", "modulation", 0.5, 0, 0, 5, {"jet", "through_zero_like"}},
      {"phaser", "Phaser", "modulation", 0.5, 0, 0, 6, {"slow_swirl", "vibe"}},
      {"reverb", "Reverb", "space", 0.25, 0, 0, 7,
       {"room", "chamber", "hall", "plate", "cathedral"}},
      {"convolution", "Convolution Reverb", "space", 0.25, 0, 0, 5, {"dark_hall", "bright_room"}},
      {"distortion", "Distortion", "colour", 1, 0, 19, 4, {"crunch", "fuzz", "warm"}},
      {"saturation", "Saturation", "colour", 1, 0, 15, 1, {"tape", "hot"}},
      {"bitcrusher", "Bit Crusher", "colour", 1, 0, 0, 2, {"retro", "destroyed"}},
      {"stereo_width", "Stereo Width", "stereo", 1, 0, 0, 2, {"mono", "wide"}},
      {"tremolo", "Tremolo", "modulation", 1, 0, 0, 4, {"vintage", "helicopter"}},
      {"autopan", "Auto Pan", "modulation", 1, 0, 0, 3, {"slow_drift"}},
  };
  return rows;
}

// The effects whose processing lives in this part of the library.
const std::vector<std::string>& own_effects() {
  static const std::vector<std::string> names = {"eq",       "filter",     "compressor",
                                                 "limiter",  "gate",       "expander",
                                                 "distortion", "saturation", "bitcrusher"};
  return names;
}

// Names in registry order, for the factory tests that must cover every effect.
std::vector<std::string> all_names() {
  std::vector<std::string> names;
  for (const Row& r : expected_rows()) names.emplace_back(r.name);
  return names;
}

TEST(EffectRegistry, ListsTheEighteenEffectsInOrderWithTheirSummaries) {
  const std::vector<EffectDesc> reg = effect_registry();
  ASSERT_EQ(reg.size(), expected_rows().size());
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const Row& want = expected_rows()[i];
    const EffectDesc& d = reg[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(d.kind, want.name);
    EXPECT_EQ(d.title, want.title);
    EXPECT_EQ(d.category, want.category);
    EXPECT_EQ(d.default_mix, want.mix);
    EXPECT_EQ(d.latency.seconds, want.latency_seconds);
    EXPECT_EQ(d.latency.samples, want.latency_samples);
    EXPECT_EQ(d.params.size(), want.params);
    // Preset names are compared as an ordered list, so reordering presets fails the test as well
    // as renaming them.
    std::vector<std::string> presets;
    for (const auto& p : d.presets) presets.push_back(p.name);
    EXPECT_EQ(presets, want.presets);
  }
  EXPECT_EQ(effect_registry(), reg) << "every call builds the same list";
  // The descriptors() helper used by other tests must return the very same list.
  EXPECT_EQ(tonvel_dsp::effects::descriptors(), reg);
}

TEST(EffectRegistry, DescriptorsAreConsistent) {
  for (const EffectDesc& d : effect_registry()) {
    SCOPED_TRACE(d.kind);
    EXPECT_FALSE(d.doc.empty());
    for (const ParamDesc& p : d.params) {
      SCOPED_TRACE(p.name);
      EXPECT_FALSE(p.doc.empty());
      if (p.unit == ParamUnit::Choice) {
        EXPECT_FALSE(p.automatable);
        // A choice parameter must have a default, and that default must be one of its choices,
        // which the factory relies on when applying defaults.
        ASSERT_TRUE(p.default_choice.has_value());
        EXPECT_NE(std::find(p.choices.begin(), p.choices.end(), *p.default_choice),
                  p.choices.end());
      } else {
        // Numeric parameters are automatable except the convolution
        // reverb's structural ones.
        EXPECT_EQ(p.automatable, d.kind != "convolution" || (p.name != "decay" && p.name != "brightness"));
        EXPECT_TRUE(p.choices.empty());
        EXPECT_LE(p.min, p.default_value);
        EXPECT_LE(p.default_value, p.max);
      }
    }
    // Every preset value names a numeric parameter and lies in its range.
    for (const auto& preset : d.presets) {
      SCOPED_TRACE(preset.name);
      EXPECT_FALSE(preset.doc.empty());
      // No registered preset sets choice parameters, so every preset value is checked against a
      // numeric range below.
      EXPECT_TRUE(preset.choices.empty());
      for (const auto& [name, value] : preset.values) {
        const auto it = std::find_if(d.params.begin(), d.params.end(),
                                     [&](const ParamDesc& p) { return p.name == name; });
        ASSERT_NE(it, d.params.end()) << name;
        EXPECT_NE(it->unit, ParamUnit::Choice) << name;
        EXPECT_LE(it->min, value) << name;
        EXPECT_LE(value, it->max) << name;
      }
    }
  }
}

TEST(EffectRegistry, EqualiserParametersFollowTheBandOrder) {
  // front() is the equaliser, since the expected rows put eq first; its 15 parameters run band by
  // band.
  const EffectDesc d = tonvel_dsp::effects::descriptors().front();
  std::vector<std::string> names;
  for (const ParamDesc& p : d.params) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"low_cut", "low_freq", "low_gain", "mid1_freq",
                                             "mid1_gain", "mid1_q", "mid2_freq", "mid2_gain",
                                             "mid2_q", "mid3_freq", "mid3_gain", "mid3_q",
                                             "high_freq", "high_gain", "high_cut"}));
  // Indices 3, 6 and 9 are the three mid bands' frequencies, so their defaults must rise 300,
  // 1000, 4000.
  EXPECT_EQ(d.params[3].default_value, 300);
  EXPECT_EQ(d.params[6].default_value, 1000);
  EXPECT_EQ(d.params[9].default_value, 4000);
}

TEST(EffectRegistry, BuildersCopyTextsAndRowsInOrder) {
  using tonvel_dsp::effects::PresetRow;
  static constexpr PresetRow kRows[] = {{"b", 2.5}, {"a", -1}};
  // preset() copies the rows in the order given, not sorted by name, so "b" stays before "a"; the
  // integer -1 arrives as the double -1.0.
  const auto p = tonvel_dsp::effects::preset("name", "doc", kRows);
  EXPECT_EQ(p.name, "name");
  EXPECT_EQ(p.doc, "doc");
  ASSERT_EQ(p.values.size(), 2u);
  EXPECT_EQ(p.values[0], (std::pair<std::string, double>{"b", 2.5}));
  EXPECT_EQ(p.values[1], (std::pair<std::string, double>{"a", -1.0}));
  EXPECT_TRUE(p.choices.empty());

  // The argument order, traced through the checks below: kind, title, category, doc, latency
  // seconds (0.25), default mix (0.5), parameters, presets, then latency samples (7).
  const EffectDesc d = tonvel_dsp::effects::desc(
      "k", "T", "c", "d", 0.25, 0.5, {ParamDesc::num("x", ParamUnit::Ratio, true, "x doc", 0, 1, 0.5)},
      {p}, 7);
  EXPECT_EQ(d.kind, "k");
  EXPECT_EQ(d.title, "T");
  EXPECT_EQ(d.category, "c");
  EXPECT_EQ(d.doc, "d");
  EXPECT_EQ(d.latency.seconds, 0.25);
  EXPECT_EQ(d.latency.samples, 7u);
  EXPECT_EQ(d.default_mix, 0.5);
  ASSERT_EQ(d.params.size(), 1u);
  EXPECT_EQ(d.params[0].name, "x");
  ASSERT_EQ(d.presets.size(), 1u);
  EXPECT_EQ(d.presets[0], p);
}

TEST(EffectFactory, MatchesNamesExactly) {
  // Case, surrounding spaces, the empty name, and names with extra or missing characters all yield
  // nullptr.
  for (const char* bad : {"EQ", "eq ", " eq", "", "Eq", "bit_crusher", "limiter2"}) {
    EXPECT_EQ(create_effect(bad), nullptr) << '"' << bad << '"';
  }
  // A view of length 3 holding "eq" and a NUL must not match, so the lookup compares the whole
  // view, not up to the first NUL.
  EXPECT_EQ(create_effect(std::string_view("eq\0", 3)), nullptr);
  for (const std::string& name : all_names()) EXPECT_NE(create_effect(name), nullptr) << name;
}

// Records how the factory sets parameters.
class Recorder final : public Effect {
 public:
  // One recorded setter call; the choice index is stored as a float so both kinds of call fit the
  // same struct and compare with defaulted equality.
  struct Call {
    char op;  // 'p' set_param, 'c' set_choice
    uint32_t index;
    float value;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  void prepare(float, uint32_t) override {}
  void reset() override {}
  void set_param(uint32_t i, float v) override { calls.push_back({'p', i, v}); }
  void set_choice(uint32_t i, uint32_t c) override {
    calls.push_back({'c', i, static_cast<float>(c)});
  }
  void process(std::span<float>, std::span<float>) override {}
};

// Each parameter gets exactly one setter call in index order: a with set_param 2.5, b with its
// default "z" as choice 2, c with an absent default falling back to choice 0, d with no default at
// all going through set_param with 0, and e with 0.1.
TEST(EffectFactory, AppliesEveryDefaultInOrderThroughTheSetters) {
  EffectDesc d;
  d.params.push_back(ParamDesc::num("a", ParamUnit::Hertz, true, "", 0, 10, 2.5));
  d.params.push_back(ParamDesc::choice("b", {"x", "y", "z"}, "z", ""));
  d.params.push_back(ParamDesc::choice("c", {"x", "y"}, "missing", ""));
  ParamDesc no_default = ParamDesc::choice("d", {"x"}, "x", "");
  no_default.default_choice.reset();
  d.params.push_back(no_default);
  d.params.push_back(ParamDesc::num("e", ParamUnit::Decibel, true, "", -1, 1, 0.1));
  Recorder r;
  tonvel_dsp::effects::apply_defaults(r, d);
  EXPECT_EQ(r.calls, (std::vector<Recorder::Call>{{'p', 0, 2.5f},
                                                  {'c', 1, 2.0f},
                                                  {'c', 2, 0.0f},
                                                  {'p', 3, 0.0f},
                                                  {'p', 4, 0.1f}}));
}

// The prepared latency must equal what the descriptor computes for the rate, at four rates
// including the low 22050.
TEST(EffectFactory, LatencyAfterPrepareMatchesTheDescriptor) {
  const auto reg = effect_registry();
  for (const float rate : {48000.0f, 44100.0f, 96000.0f, 22050.0f}) {
    for (const EffectDesc& d : reg) {
      SCOPED_TRACE(d.kind + " at " + std::to_string(rate));
      auto fx = prepared(d.kind, rate);
      ASSERT_NE(fx, nullptr);
      EXPECT_EQ(fx->latency(), d.latency.samples_at(rate));
    }
  }
  // The limiter's 0.005 s is 240 samples at 48 kHz; at 44.1 kHz it is 220.5, which must come out
  // as 221.
  EXPECT_EQ(prepared("limiter", 48000.0f)->latency(), 240u);
  EXPECT_EQ(prepared("limiter", 44100.0f)->latency(), 221u);
}

// Indices past the end, set_choice on numeric parameters and set_param on
// choice parameters are all ignored; an empty block does nothing.
TEST(EffectFactory, EmptyBlocksAndIndicesThatDoNotApplyChangeNothing) {
  for (const EffectDesc& d : effect_registry()) {
    SCOPED_TRACE(d.kind);
    // plain gets no extra calls; poked gets an empty block, setters past the end (count, 1000, the
    // largest index) and the wrong kind of setter on every parameter, and both must then produce
    // the same bytes.
    auto plain = prepared(d.kind);
    auto poked = prepared(d.kind);
    std::span<float> empty;
    poked->process(empty, empty);
    const auto count = static_cast<uint32_t>(d.params.size());
    poked->set_param(count, 0.5f);
    poked->set_param(1000, 0.5f);
    poked->set_choice(count, 1);
    poked->set_choice(0xFFFFFFFFu, 1);
    // Choice parameters get set_param and numeric ones set_choice, each of which must be ignored.
    for (uint32_t i = 0; i < count; ++i) {
      if (d.params[i].unit == ParamUnit::Choice) {
        poked->set_param(i, 1.0f);
      } else {
        poked->set_choice(i, 1);
      }
    }
    std::vector<float> l1 = noise(2048, 1, 0.5f), r1 = noise(2048, 2, 0.5f);
    std::vector<float> l2 = l1, r2 = r1;
    run(*plain, l1, r1);
    run(*poked, l2, r2);
    EXPECT_EQ(0, std::memcmp(l1.data(), l2.data(), l1.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(r1.data(), r2.data(), r1.size() * sizeof(float)));
  }
}

// A rate too low for the filter designers is refused by prepare, off the
// audio thread, instead of faulting later inside process or set_param.
TEST(EffectFactory, PrepareRefusesRatesTheFilterDesignersCannotServe) {
  // too_low must make prepare throw InternalFault, lowest_fine must pass; each pair brackets the
  // lowest rate the effect accepts.
  struct Case {
    const char* name;
    float too_low;
    float lowest_fine;
  };
  for (const Case& c : {Case{"eq", 2.0f, 2.05f}, Case{"filter", 10.0f, 10.25f},
                        Case{"distortion", 0.2f, 0.21f}}) {
    SCOPED_TRACE(c.name);
    // Created without the prepared helper, so prepare is called directly and its throw can be
    // observed.
    auto fx = create_effect(c.name);
    EXPECT_THROW(fx->prepare(c.too_low, 64), tonvel_base::InternalFault);
    EXPECT_NO_THROW(fx->prepare(c.lowest_fine, 64));
    // After the accepted prepare, reset and a full block must run without throwing.
    fx->reset();
    std::vector<float> l = noise(64, 1), r = noise(64, 2);
    EXPECT_NO_THROW(fx->process(l, r));
  }
}

// Two separate instances fed the same input in the same 64-frame blocks must match byte for byte,
// so no output may depend on per-instance state beyond the parameters.
TEST(EffectFactory, SameInputGivesBitIdenticalOutput) {
  for (const std::string& name : all_names()) {
    SCOPED_TRACE(name);
    auto a = prepared(name);
    auto b = prepared(name);
    const std::vector<float> in_l = noise(4000, 11, 0.8f), in_r = noise(4000, 12, 0.8f);
    std::vector<float> l1 = in_l, r1 = in_r, l2 = in_l, r2 = in_r;
    run(*a, l1, r1, 64);
    run(*b, l2, r2, 64);
    EXPECT_EQ(0, std::memcmp(l1.data(), l2.data(), l1.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(r1.data(), r2.data(), r1.size() * sizeof(float)));
  }
}

// Blocks of 50 frames, below the prepared maximum of 64; the second run after reset must repeat
// the first exactly, so reset has to clear every piece of state that reaches the output.
TEST(EffectFactory, ResetRestartsFromSilence) {
  for (const std::string& name : own_effects()) {
    SCOPED_TRACE(name);
    auto fx = prepared(name);
    const std::vector<float> in_l = noise(3000, 21, 0.9f), in_r = noise(3000, 22, 0.9f);
    std::vector<float> l1 = in_l, r1 = in_r, l2 = in_l, r2 = in_r;
    run(*fx, l1, r1, 50);
    fx->reset();
    run(*fx, l2, r2, 50);
    EXPECT_EQ(0, std::memcmp(l1.data(), l2.data(), l1.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(r1.data(), r2.data(), r1.size() * sizeof(float)));
  }
}

// Uses 44.1 kHz so that any value derived from the rate in prepare differs from the 48 kHz default
// and must be rederived from the stored parameter.
TEST(EffectFactory, ParametersSurvivePrepare) {
  // A value set before prepare takes effect after it.
  for (const std::string& name : own_effects()) {
    SCOPED_TRACE(name);
    auto fx = create_effect(name);
    fx->set_param(0, 3.0f);  // every one of these effects has a numeric parameter 0 or ignores it
    fx->prepare(44100.0f, 64);
    fx->reset();
    auto ref = create_effect(name);
    ref->prepare(44100.0f, 64);
    ref->set_param(0, 3.0f);
    ref->reset();
    std::vector<float> l1 = noise(1000, 5), r1 = noise(1000, 6), l2 = l1, r2 = r1;
    run(*fx, l1, r1);
    run(*ref, l2, r2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
  }
}

TEST(EffectFactory, AudioThreadOperationsDoNotAllocate) {
  for (const EffectDesc& d : effect_registry()) {
    SCOPED_TRACE(d.kind);
    auto fx = prepared(d.kind);
    std::vector<float> l = noise(64, 3), r = noise(64, 4);
    std::vector<float> half(32);
    // Counting starts here, after the effect and buffers are built; only the setter, process,
    // latency, tail and reset calls below are counted.
    AllocationScope counter;
    for (int block = 0; block < 40; ++block) {
      // Runs one index past the last parameter, which gets a value in 0 to 1; numeric parameters
      // step through 0, 25, 50, 75 and 100 % of their range as block % 5 goes 0 to 4, and choice
      // parameters cycle through their choices.
      for (uint32_t i = 0; i < d.params.size() + 1; ++i) {
        const ParamDesc* p = i < d.params.size() ? &d.params[i] : nullptr;
        if (p && p->unit == ParamUnit::Choice) {
          fx->set_choice(i, static_cast<uint32_t>(block) % p->choices.size());
        } else {
          const double lo = p ? p->min : 0.0, hi = p ? p->max : 1.0;
          fx->set_param(i, static_cast<float>(lo + (hi - lo) * ((block % 5) / 4.0)));
        }
      }
      // A full block, a single frame and an empty block, so block lengths that change between
      // calls are covered too.
      fx->process(l, r);
      fx->process(std::span<float>(l).first(1), std::span<float>(r).first(1));
      fx->process(std::span<float>(), std::span<float>());
      (void)fx->latency();
      (void)fx->tail_seconds();
      // The convolution reverb builds its responses in reset, which is
      // allowed to allocate.
      if (d.kind != "convolution" && block % 10 == 9) fx->reset();
    }
    EXPECT_EQ(counter.allocations(), 0u);
  }
}

// A left slice of 64 frames with a right slice of 32 must process only the first 32 frames of
// each, matching a reference run on 32-frame slices, and leave left frames 32 to 63 as they were.
TEST(EffectFactory, ShorterRightSliceProcessesOnlyTheFramesBothHold) {
#ifndef NDEBUG
  GTEST_SKIP() << "a shorter right slice trips the debug assertion";
#endif
  for (const std::string& name : own_effects()) {
    SCOPED_TRACE(name);
    auto fx = prepared(name);
    auto ref = prepared(name);
    std::vector<float> l = noise(64, 7), r = noise(32, 8);
    const std::vector<float> original_l = l;
    std::vector<float> ref_l(l.begin(), l.begin() + 32), ref_r = r;
    fx->process(l, r);
    ref->process(ref_l, ref_r);
    EXPECT_TRUE(std::equal(ref_l.begin(), ref_l.end(), l.begin()));
    EXPECT_EQ(ref_r, r);
    EXPECT_TRUE(std::equal(original_l.begin() + 32, original_l.end(), l.begin() + 32));
  }
}

}  // namespace
