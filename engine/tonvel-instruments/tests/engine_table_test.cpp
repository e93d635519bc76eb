// The engine table, instrument creation and parameter resolution.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tonvel_base/fault.hpp"
#include "tonvel_instruments/engine_registry.hpp"
#include "engines/common/env_settings.hpp"
#include "engines/plucked.hpp"
#include "engines/synth.hpp"
#include "engines/table.hpp"
#include "params/resolve.hpp"
#include "tonvel_instruments/patch/node_kinds.hpp"

namespace tonvel_instruments {
namespace {

using tonvel_ir::music::InstrumentSpec;
using tonvel_ir::music::ListValue;
using tonvel_ir::music::ParamMap;
using tonvel_ir::registry::ParamUnit;

InstrumentSpec spec_of(std::string model, ParamMap params = {}) {
  return InstrumentSpec{.name = "lead", .model = std::move(model), .params = std::move(params), .patch = {}};
}

// Pins the registry's order and shape. Other tests index the table by position (organ at 6, fm at
// 9), so adding or reordering an engine means updating this table and those indices.
TEST(EngineTable, SixteenEnginesInOrderWithTheirSizes) {
  struct Row {
    const char* model;
    size_t params;
    size_t presets;
  };
  // Each row gives a model, its declared parameter count and its preset count; "patch" has two
  // parameters and no presets.
  const std::vector<Row> expected = {
      {"piano", 14, 5},       {"plucked_string", 16, 6}, {"bowed_string", 17, 6},
      {"flute", 12, 5},       {"clarinet", 12, 4},       {"brass", 12, 5},
      {"organ", 24, 6},       {"bass", 17, 6},           {"synth", 35, 7},
      {"fm", 28, 6},          {"kick", 6, 4},            {"snare", 5, 4},
      {"hihat", 4, 5},        {"modal_percussion", 13, 8}, {"voice", 12, 6},
      {"patch", 2, 0},
  };
  const auto engines = instrument::engine_registry();
  // ASSERT rather than EXPECT so the loop below never indexes past the end of a registry of a
  // different length.
  ASSERT_EQ(engines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(engines[i].model, expected[i].model);
    EXPECT_EQ(engines[i].params.size(), expected[i].params) << expected[i].model;
    EXPECT_EQ(engines[i].presets.size(), expected[i].presets) << expected[i].model;
  }
  // Two separate calls must compare equal as whole description vectors, so building the registry
  // has to be deterministic.
  EXPECT_EQ(engines, instrument::engine_registry()) << "each call builds the same table";
}

// Every preset names declared parameters and choices, with values in range;
// every choice default is one of its choices. Catches typos in the tables.
TEST(EngineTable, PresetsAndChoicesAreConsistent) {
  // For each engine, parameter names must be unique: set::insert returns false on a repeat. Choice
  // parameters need a default that is one of their choices and are never automatable. Scalar
  // parameters need min ≤ default ≤ max. HertzList and ScalarList parameters skip the range check.
  for (const auto& d : instrument::engine_registry()) {
    std::set<std::string> names;
    for (const auto& p : d.params) {
      EXPECT_TRUE(names.insert(p.name).second) << d.model << " repeats " << p.name;
      if (p.unit == ParamUnit::Choice) {
        // ASSERT because the next line dereferences the optional.
        ASSERT_TRUE(p.default_choice.has_value()) << p.name;
        EXPECT_NE(std::find(p.choices.begin(), p.choices.end(), *p.default_choice), p.choices.end());
        EXPECT_FALSE(p.automatable);
      } else if (p.unit != ParamUnit::HertzList && p.unit != ParamUnit::ScalarList) {
        EXPECT_LE(p.min, p.default_value) << d.model << " " << p.name;
        EXPECT_LE(p.default_value, p.max) << d.model << " " << p.name;
      }
    }
    // Preset values must name a declared parameter and lie within its [min, max]. Preset choices
    // must be among that parameter's choices. Every preset must also resolve as a whole.
    for (const auto& pr : d.presets) {
      for (const auto& [name, value] : pr.values) {
        const auto it = std::find_if(d.params.begin(), d.params.end(),
                                     [&](const auto& p) { return p.name == name; });
        // ASSERT guards the use of `it` on the next two lines.
        ASSERT_NE(it, d.params.end()) << d.model << "/" << pr.name << " " << name;
        EXPECT_GE(value, it->min) << d.model << "/" << pr.name << " " << name;
        EXPECT_LE(value, it->max) << d.model << "/" << pr.name << " " << name;
      }
      for (const auto& [name, choice] : pr.choices) {
        const auto it = std::find_if(d.params.begin(), d.params.end(),
                                     [&](const auto& p) { return p.name == name; });
        ASSERT_NE(it, d.params.end()) << d.model << "/" << pr.name << " " << name;
        EXPECT_NE(std::find(it->choices.begin(), it->choices.end(), choice), it->choices.end());
      }
      // Resolving by preset name takes the same path a user's spec takes, so a preset that passes
      // the table checks but fails resolution is still caught.
      auto resolved = params::resolve(d, spec_of(d.model, {{"preset", pr.name}}));
      EXPECT_TRUE(resolved.has_value()) << d.model << "/" << pr.name;
    }
  }
}

// Spot-checks fixed positions in the synth, plucked, organ and fm descriptions. The shared blocks
// must sit at exactly these indices with these names, docs, ranges and automatable flags.
// Inserting a parameter before them shifts every index and fails here.
TEST(EngineTable, SharedBlocksAsDeclared) {
  const auto synth = engines::synth::desc();
  const auto& env = synth.params[30];
  EXPECT_EQ(env.name, "envelope");
  // The synth's envelope choice offers only "adsr", while plucked's (index 11) also offers
  // "natural" and defaults to it.
  EXPECT_EQ(env.choices, std::vector<std::string>{"adsr"});
  EXPECT_EQ(synth.params[34].name, "envelope.release");
  EXPECT_EQ(synth.params[34].min, 0.001);
  const auto plucked = engines::plucked::desc();
  EXPECT_EQ(plucked.params[11].choices, (std::vector<std::string>{"natural", "adsr"}));
  EXPECT_EQ(plucked.params[11].default_choice, "natural");
  // Registry positions 6 and 9 are organ and fm, as pinned in SixteenEnginesInOrderWithTheirSizes.
  const auto organ = instrument::engine_registry()[6];
  EXPECT_EQ(organ.params[0].doc, "Level of the 16' sub-octave.");
  EXPECT_EQ(organ.params[16].name, "vibrato.rate");
  EXPECT_TRUE(organ.params[16].automatable);
  EXPECT_FALSE(organ.params[18].automatable);
  const auto fm = instrument::engine_registry()[9];
  EXPECT_EQ(fm.params[8].name, "op2.ratio");
  EXPECT_EQ(fm.params[8].doc, "Frequency of operator 2 as a multiple of the note frequency.");
  EXPECT_EQ(fm.params[21].default_value, 0.12);
}

// Pins the 24 patch node kinds in order, each with its port count. The checks after the loop index
// kinds by position: 9 adsr, 10 lfo, 13 bandpass, 18 mul and 20 delay.
TEST(PatchNodeRegistry, TwentyFourKindsWithTheirPorts) {
  const auto kinds = patch::patch_node_registry();
  const std::vector<std::string> names = {
      "sine", "saw", "square", "pulse", "triangle", "noise", "pink", "wavetable",
      "fm", "adsr", "lfo", "lowpass", "highpass", "bandpass", "svf", "gain",
      "add", "sub", "mul", "mix", "delay", "saturate", "clip", "modal"};
  const std::vector<size_t> ports = {3, 2, 2, 3, 2, 1, 1, 3, 5, 5, 3, 3,
                                     3, 3, 4, 2, 2, 2, 2, 3, 4, 2, 3, 4};
  ASSERT_EQ(kinds.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(kinds[i].kind, names[i]);
    EXPECT_EQ(kinds[i].ports.size(), ports[i]) << names[i];
  }
  // adsr and lfo produce control-rate output.
  EXPECT_EQ(kinds[9].output_rate, tonvel_ir::registry::Rate::Control);
  EXPECT_EQ(kinds[10].output_rate, tonvel_ir::registry::Rate::Control);
  EXPECT_EQ(kinds[13].ports[2].default_value, 2.0);
  // The delay's fourth port accepts only a constant.
  EXPECT_TRUE(kinds[20].ports[3].constant_only);
  // saw's first port reuses the doc text of sine's first port.
  EXPECT_EQ(kinds[1].ports[0].doc, kinds[0].ports[0].doc);
  EXPECT_EQ(kinds[18].ports[1].default_value, 1.0);
}

// Tuning must lie in [200, 1000] with both ends inclusive. Values just outside, NaN and infinity
// fail, and the message prints the value. Model names are matched case-sensitively, so "Piano" is
// unknown.
TEST(CreateInstrument, TuningAndModel) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double tuning;
    std::string model;
    std::string error;  // empty: builds
  };
  const std::vector<Case> cases = {
      {200, "synth", ""},
      {1000, "fm", ""},
      {440, "synth", ""},
      {199.5, "synth", "tuning 199.5 Hz is outside [200, 1000]"},
      {1000.25, "synth", "tuning 1000.25 Hz is outside [200, 1000]"},
      {nan, "synth", "tuning NaN Hz is outside [200, 1000]"},
      {std::numeric_limits<double>::infinity(), "synth", "tuning inf Hz is outside [200, 1000]"},
      {440, "Piano", "instrument 'lead': unknown model 'Piano'"},
  };
  for (const auto& c : cases) {
    auto made = instrument::create_instrument(spec_of(c.model), c.tuning, 1);
    if (c.error.empty()) {
      EXPECT_TRUE(made.has_value()) << c.model << " " << c.tuning;
    } else {
      // ASSERT first, so error() is never read from a result that holds a value.
      ASSERT_FALSE(made.has_value()) << c.error;
      EXPECT_EQ(made.error(), c.error);
    }
  }
}

// not_built still resolves the parameters first. A bad parameter reports its own error; only a
// valid spec gets the "not available in this build" message.
TEST(CreateInstrument, EnginesNotInThisBuildStillResolveTheirParameters) {
  const auto d = engines::synth::desc();
  EXPECT_EQ(engines::not_built(d, spec_of("synth")).error(),
            "instrument 'lead': model 'synth' is not available in this build");
  EXPECT_EQ(engines::not_built(d, spec_of("synth", {{"drive", "x"}})).error(),
            "instrument 'lead': parameter 'drive' needs a finite number");
}

// The preset is applied first and explicit values after it, so osc2.level 0.9 overrides the
// preset. Choices resolve to indices into the choice list, where square is 1.
TEST(Resolve, PresetThenExplicitValues) {
  const auto d = engines::synth::desc();
  auto r = params::resolve(d, spec_of("synth", {{"preset", "pluck"}, {"osc2.level", 0.9}}));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->values[r->index("filter.cutoff")], 500.0f);
  EXPECT_EQ(r->values[r->index("osc2.level")], 0.9f) << "the explicit value wins";
  EXPECT_EQ(r->choices[r->index("osc2.wave")], 1u) << "square";
  EXPECT_EQ(r->choices[r->index("osc1.wave")], 0u);
  // names covers all 35 synth parameters, the same count as in the table test.
  EXPECT_EQ(r->names.size(), 35u);

  // Explicit values are clamped to their parameter's range: a 1e9 Hz cutoff becomes 20000, and
  // glide −3 becomes 0.
  auto clamped = params::resolve(d, spec_of("synth", {{"filter.cutoff", 1e9}, {"glide", -3.0}}));
  ASSERT_TRUE(clamped.has_value());
  EXPECT_EQ(clamped->value("filter.cutoff"), 20000.0f);
  EXPECT_EQ(clamped->value("glide"), 0.0f);
}

// Appends test-only presets to a copy of the synth description. Preset values bypass clamping, so
// glide 99 stays 99. An explicit choice still beats the preset's: "sine" is index 4. A preset that
// names an undeclared parameter fails resolution with the model's message.
TEST(Resolve, PresetValuesAreTakenUnclampedAndUnknownChoicesSelectTheFirst) {
  auto d = engines::synth::desc();
  d.presets.push_back(params::preset("odd", "", {{"glide", 99}}, {{"osc1.wave", "nope"}}));
  auto r = params::resolve(d, spec_of("synth", {{"preset", "odd"}, {"osc1.wave", "sine"}}));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->value("glide"), 99.0f);
  EXPECT_EQ(r->choice("osc1.wave"), 4u);
  // With no explicit osc1.wave, the preset's unknown "nope" falls back to choice 0.
  r = params::resolve(d, spec_of("synth", {{"preset", "odd"}}));
  EXPECT_EQ(r->choice("osc1.wave"), 0u);
  d.presets.push_back(params::preset("broken", "", {{"nothing", 1}}));
  r = params::resolve(d, spec_of("synth", {{"preset", "broken"}}));
  EXPECT_EQ(r.error(), "instrument 'lead': model 'synth' has no parameter 'nothing'");
}

// Each case must fail with exactly this message. The cases cover a preset given as a number or
// list, an unknown preset or parameter, and a choice given a number or list. Choice names are
// matched case-sensitively, and the message lists the allowed names. They also cover a number
// given a string, list or infinity, a list parameter given a scalar or string, and list elements
// outside [20, 20000], NaN included.
TEST(Resolve, Messages) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string model;
    ParamMap params;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"synth", {{"preset", 3.0}}, "instrument 'lead': preset must be a name"},
      {"synth", {{"preset", ListValue{1}}}, "instrument 'lead': preset must be a name"},
      {"synth", {{"preset", "bell"}}, "instrument 'lead': model 'synth' has no preset 'bell'"},
      {"synth", {{"cutoff", 1.0}}, "instrument 'lead': model 'synth' has no parameter 'cutoff'"},
      {"synth", {{"osc1.wave", 2.0}}, "instrument 'lead': parameter 'osc1.wave' has the wrong kind of value"},
      {"synth", {{"osc1.wave", ListValue{}}},
       "instrument 'lead': parameter 'osc1.wave' has the wrong kind of value"},
      {"synth", {{"osc1.wave", "Saw"}},
       "instrument 'lead': 'Saw' is not a valid osc1.wave (expected one of saw, square, pulse, "
       "triangle, sine)"},
      {"synth", {{"envelope", "natural"}},
       "instrument 'lead': 'natural' is not a valid envelope (expected one of adsr)"},
      {"plucked_string", {{"envelope", "Adsr"}},
       "instrument 'lead': 'Adsr' is not a valid envelope (expected one of natural, adsr)"},
      {"synth", {{"glide", "fast"}}, "instrument 'lead': parameter 'glide' needs a finite number"},
      {"synth", {{"glide", ListValue{1}}}, "instrument 'lead': parameter 'glide' needs a finite number"},
      {"synth", {{"glide", inf}}, "instrument 'lead': parameter 'glide' needs a finite number"},
      {"plucked_string", {{"resonance.frequencies", 100.0}},
       "instrument 'lead': parameter 'resonance.frequencies' has the wrong kind of value"},
      {"plucked_string", {{"resonance.frequencies", "low"}},
       "instrument 'lead': parameter 'resonance.frequencies' has the wrong kind of value"},
      {"plucked_string", {{"resonance.frequencies", ListValue{100, 20001}}},
       "instrument 'lead': a value of 'resonance.frequencies' is outside [20, 20000]"},
      {"plucked_string", {{"resonance.frequencies", ListValue{std::nan("")}}},
       "instrument 'lead': a value of 'resonance.frequencies' is outside [20, 20000]"},
      // Entries are examined in byte order of their names: "a…" before "b…".
      {"synth", {{"zeta", 1.0}, {"drive", "x"}}, "instrument 'lead': parameter 'drive' needs a finite number"},
  };
  for (const auto& c : cases) {
    // Only the synth and plucked_string descriptions are needed, so the model name picks between
    // them.
    const auto d = c.model == "synth" ? engines::synth::desc() : engines::plucked::desc();
    auto r = params::resolve(d, spec_of(c.model, c.params));
    ASSERT_FALSE(r.has_value()) << c.error;
    EXPECT_EQ(r.error(), c.error);
  }
  // Both list bounds are inclusive: 20 and 20000 pass.
  auto ok = params::resolve(engines::plucked::desc(),
                            spec_of("plucked_string", {{"resonance.frequencies", ListValue{20, 20000}}}));
  EXPECT_TRUE(ok.has_value());
}

// params::list reads straight from the spec. A list converts to floats; a scalar or a missing name
// gives an empty vector.
TEST(Resolve, ListsAndEnvelopeSettings) {
  const auto s = spec_of("plucked_string", {{"resonance.frequencies", ListValue{100.5, 200}}, {"damping", 0.1}});
  EXPECT_EQ(params::list(s, "resonance.frequencies"), (std::vector<float>{100.5f, 200.0f}));
  EXPECT_TRUE(params::list(s, "damping").empty());
  EXPECT_TRUE(params::list(s, "absent").empty());

  const auto d = engines::plucked::desc();
  auto natural = params::resolve(d, spec_of("plucked_string"));
  // EnvSettings::read reports natural for plucked's default choice and the adsr times (attack
  // 0.002, release 0.25) when "adsr" is chosen. With false as the second argument, natural is off
  // even under the natural choice.
  EXPECT_TRUE(engines::common::EnvSettings::read<engines::plucked::Param>(*natural, true).natural);
  auto adsr = params::resolve(d, spec_of("plucked_string", {{"envelope", "adsr"}}));
  const auto e = engines::common::EnvSettings::read<engines::plucked::Param>(*adsr, true);
  EXPECT_FALSE(e.natural);
  EXPECT_EQ(e.attack, 0.002f);
  EXPECT_EQ(e.release, 0.25f);
  EXPECT_FALSE(engines::common::EnvSettings::read<engines::plucked::Param>(*natural, false).natural);
}

// index() on an undeclared name throws InternalFault instead of returning an error value. FAIL is
// reached only if nothing is thrown.
TEST(Resolve, UndeclaredNameIsAnInternalFault) {
  auto r = params::resolve(engines::synth::desc(), spec_of("synth"));
  try {
    (void)r->index("nope");
    FAIL();
  } catch (const tonvel_base::InternalFault& f) {
    EXPECT_STREQ(f.what(), "engine parameter 'nope' is not declared");
  }
}

}  // namespace
}  // namespace tonvel_instruments
