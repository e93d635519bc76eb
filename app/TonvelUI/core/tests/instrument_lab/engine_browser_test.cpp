/*
 * Checks the helpers behind the engine browser and its side panels. Engines are grouped into
 * families and turned into subtitle, method, range and preset lines, and note ranges are clamped
 * and yield scale bases. Parameters are grouped into sections and shown as rows that reflect the
 * draft, and a theoretical ADSR envelope is derived from engine parameters or from a patch graph's
 * envelope node. Engines, parameters and the patch registry come from lab_fixtures, so the
 * expected defaults such as a low note of 28 are that fixture's values.
 */
#include "tonvel_ui/core/instrument_lab/engine_browser.hpp"

#include <gtest/gtest.h>

#include "lab_fixtures.hpp"
#include "tonvel_ui/core/instrument_lab/lab_audition.hpp"
#include "tonvel_ui/core/instrument_lab/parameter_groups.hpp"
#include "tonvel_ui/core/instrument_lab/theoretical_adsr.hpp"

namespace tonvel_ui::core {
namespace {

namespace labfx = lab_fixtures;

// Builds a fixture engine with no parameters and gives it a family, so a registry can be filled
// with one line per engine.
LabEngine in_family(std::string model, std::string family) {
  LabEngine e = labfx::engine(std::move(model), {});
  e.family = std::move(family);
  return e;
}

// Seven engines in six families, listed out of order, so both the fixed leading families and the
// sort of the rest are exercised.
TEST(EngineBrowser, FamiliesInTheFixedOrderThenByName) {
  LabRegistry r;
  for (auto [model, family] : {std::pair{"v", "voice"},
                               {"z", "zither"},
                               {"k1", "keyboard"},
                               {"a", "alpha"},
                               {"p", "plucked"},
                               {"k2", "keyboard"},
                               {"Z", "Zed"}})
    r.engines.push_back(in_family(model, family));
  const auto families = engine_families(r);
  std::vector<std::string> order;
  for (const auto& f : families) order.push_back(f.name);
  // keyboard, plucked and voice lead in that fixed order; the rest sort by byte value, so the
  // capitalised "Zed" comes before "alpha".
  EXPECT_EQ(order, (std::vector<std::string>{"keyboard", "plucked", "voice", "Zed", "alpha", "zither"}));
  // Within a family, engines keep the order they had in the registry: k1 was registered before k2.
  ASSERT_EQ(families[0].engines.size(), 2u);
  EXPECT_EQ(families[0].engines[0]->model, "k1");
  EXPECT_EQ(families[0].engines[1]->model, "k2");
  // An empty registry yields no families at all, not empty ones.
  EXPECT_TRUE(engine_families(LabRegistry{}).empty());
  // Each word gets an upper-case first letter and the rest of it is lower-cased.
  EXPECT_EQ(engine_family_title("physical MODELS"), "Physical Models");
}

TEST(EngineBrowser, RowsAndDescription) {
  LabEngine e = labfx::engine("lute", {}, {"Warm"});
  // The count is written as is, so one preset still reads "1 presets".
  EXPECT_EQ(engine_row_subtitle(e), "lute \u00B7 1 presets");
  e.presets.clear();
  EXPECT_EQ(engine_row_subtitle(e), "lute \u00B7 0 presets");
  e.method = "Waveguide";
  EXPECT_EQ(engine_method_line(e), "Method: Waveguide");
  e.range = {21, 108};
  e.articulations = {"legato", "staccato"};
  // Note names count C-1 as MIDI 0, so 21 is A0 and 108 is C8.
  EXPECT_EQ(engine_range_line(e), "Range A0 \u2013 C8 \u00B7 articulations: legato, staccato");
  e.pitched = false;
  e.articulations.clear();
  e.range = {60};
  // With only one bound given, the line shows the whole 0 to 127 span. The unpitched mark is
  // added, and the articulations label stays even when the list is empty.
  EXPECT_EQ(engine_range_line(e), "Range C-1 \u2013 G9 \u00B7 unpitched \u00B7 articulations: ");

  e.presets = {LabPreset{"Warm", "Soft and round.", {}, {}}};
  InstrumentDraft draft = fresh_draft(0, "lute");
  // No preset in the draft means no preset line.
  EXPECT_FALSE(engine_preset_line(e, draft));
  draft.preset = "warm";
  // Preset names are matched case-sensitively, so "warm" finds nothing.
  EXPECT_FALSE(engine_preset_line(e, draft));
  draft.preset = "Warm";
  EXPECT_EQ(engine_preset_line(e, draft),
            "Preset Warm: Soft and round. Its values are applied inside the engine; the sliders show the model's "
            "defaults until you move them, and what you move overrides the preset.");
  // Index 0 is side A and copies to B; index 1 copies the other way.
  EXPECT_EQ(copy_button_title(0), "Copy A \u2192 B");
  EXPECT_EQ(copy_button_title(1), "Copy B \u2192 A");
}

TEST(EngineBrowser, RangesAndTheScale) {
  // The fixture engine carries a range whose low note is 28; a default LabEngine has none and
  // falls back to 0 to 127.
  EXPECT_EQ(engine_range(labfx::engine("e", {})).low, 28);
  const NoteRange whole = engine_range(LabEngine{});
  EXPECT_EQ(whole.low, 0);
  EXPECT_EQ(whole.high, 127);
  const NoteRange lute{28, 76};
  EXPECT_EQ(lute.clamp(100), 76);
  EXPECT_EQ(lute.clamp(20), 28);
  // A range given upside down never crashes; its high end wins.
  EXPECT_EQ((NoteRange{80, 40}).clamp(60), 40);
  struct Case {
    NoteRange range;
    std::int64_t pitch;
    std::int64_t base;
  };
  // Expected bases: 60 in 28..76 stays 60. 100 in 21..108 becomes 96, twelve below the top. 10
  // rises to the low end 21. In 40..45, narrower than an octave, the base is the low end 40.
  const Case cases[] = {{{40, 45}, 60, 40}, {{21, 108}, 100, 96}, {{21, 108}, 10, 21}, {{28, 76}, 60, 60}};
  for (const Case& c : cases) EXPECT_EQ(scale_base(c.range, c.pitch), c.base) << c.pitch;
}

// Flattens each group to "name: param param" so a whole grouping compares as one vector.
std::vector<std::string> group_names(const LabEngine& e) {
  std::vector<std::string> names;
  for (const auto& g : parameter_groups(e)) {
    std::string line = g.name + ":";
    for (const LabParam* p : g.params) line += " " + p->name;
    names.push_back(line);
  }
  return names;
}

TEST(ParameterGroups, ByFirstNamePart) {
  const auto p = [](const char* name) { return labfx::param(name, "scalar", 0, 1); };
  // Names without a dot fall into "general", which comes first even when its members are spread
  // out.
  EXPECT_EQ(group_names(labfx::engine("e", {p("A"), p("envelope.release"), p("B")})),
            (std::vector<std::string>{"general: A B", "envelope: envelope.release"}));
  // A plain name equal to a group's name, here "envelope", joins that group. Leading and doubled
  // dots are skipped, so ".body..size" goes under "body", and groups follow the order of first
  // appearance.
  EXPECT_EQ(group_names(labfx::engine("e", {p("tone"), p("envelope"), p("x"), p("envelope.attack"), p(".body..size")})),
            (std::vector<std::string>{"general: tone x", "envelope: envelope envelope.attack", "body: .body..size"}));
  // A name of dots only has no part to go by.
  EXPECT_EQ(group_names(labfx::engine("e", {p(".."), p("env"), p("envelope.x")})),
            (std::vector<std::string>{"general: .. env", "envelope: envelope.x"}));
  // An engine without parameters gives no groups, not an empty "general".
  EXPECT_TRUE(parameter_groups(labfx::engine("e", {})).empty());
}

TEST(ParameterGroups, RowsTakeTheDraftsValues) {
  const LabParam cutoff = labfx::param("cutoff", "hertz", 20, 20000, 1000);
  const LabParam body = labfx::choice_param("body", {"a", "b"}, "a");
  const LabParam partials = labfx::param("partials", "hertz_list", 20, 2000);
  const LabParam second = labfx::param("2nd", "scalar", 0, 1);
  InstrumentDraft draft = fresh_draft(0, "e");
  // A name starting with a digit cannot be written into a definition, so its row is read-only.
  EXPECT_EQ(param_row(second, draft).kind, ParamRowKind::readOnly);
  ParamRowModel row = param_row(cutoff, draft);
  // Before the draft holds a value, the row shows the engine's default and is not marked touched.
  // A choice without a default shows an empty choice, and a list shows no items.
  EXPECT_EQ(row.kind, ParamRowKind::slider);
  EXPECT_FALSE(row.touched);
  EXPECT_EQ(row.value, 1000);
  EXPECT_EQ(param_row(body, draft).choice, "a");
  EXPECT_EQ(param_row(labfx::choice_param("c", {"x"}), draft).choice, "");
  EXPECT_TRUE(param_row(partials, draft).list.empty());
  // Once the draft holds entries, each row takes them and is marked touched.
  draft.values["cutoff"] = 440;
  draft.choices["body"] = "b";
  draft.lists["partials"] = {110, 220};
  row = param_row(cutoff, draft);
  EXPECT_TRUE(row.touched);
  EXPECT_EQ(row.value, 440);
  EXPECT_EQ(param_row(body, draft).choice, "b");
  EXPECT_TRUE(param_row(body, draft).touched);
  EXPECT_EQ(param_row(partials, draft).list, (std::vector<double>{110, 220}));
  EXPECT_EQ(param_row(partials, draft).kind, ParamRowKind::list);
}

// An engine whose "envelope" choice defaults to adsr, with all four envelope stages given
// defaults.
LabEngine adsr_engine() {
  return labfx::engine(
      "synth",
      {labfx::choice_param("envelope", {"adsr", "ar"}, "adsr"), labfx::param("envelope.attack", "seconds", 0, 10, 0.01),
       labfx::param("envelope.decay", "seconds", 0, 10, 0.2), labfx::param("envelope.sustain", "scalar", 0, 1, 0.7),
       labfx::param("envelope.release", "seconds", 0, 10, 0.3)});
}

TEST(TheoreticalAdsr, FromTheEnginesParameters) {
  const LabEngine engine = adsr_engine();
  const LabRegistry none;
  InstrumentDraft draft = fresh_draft(0, "synth");
  // With no preset, the four defaults make up the envelope directly.
  EXPECT_EQ(theoretical_adsr(draft, &engine, std::nullopt, none), (ADSRSpec{0.01, 0.2, 0.7, 0.3}));
  draft.values["envelope.release"] = 1.5;
  EXPECT_EQ(theoretical_adsr(draft, &engine, std::nullopt, none), (ADSRSpec{0.01, 0.2, 0.7, 1.5}));
  // Without an engine there is nothing to read, so no envelope.
  EXPECT_EQ(theoretical_adsr(draft, nullptr, std::nullopt, none), std::nullopt);
  // A preset may choose another envelope the draft does not show.
  draft.preset = "Warm";
  EXPECT_EQ(theoretical_adsr(draft, &engine, std::nullopt, none), std::nullopt);
  draft.choices["envelope"] = "adsr";
  // Choosing adsr explicitly in the draft makes the envelope known again despite the preset.
  EXPECT_TRUE(theoretical_adsr(draft, &engine, std::nullopt, none));
  draft.choices["envelope"] = "ar";
  EXPECT_EQ(theoretical_adsr(draft, &engine, std::nullopt, none), std::nullopt);
  // Dropping the release parameter leaves the envelope incomplete, so none is given.
  LabEngine missing = adsr_engine();
  missing.params.pop_back();
  EXPECT_EQ(theoretical_adsr(fresh_draft(0, "synth"), &missing, std::nullopt, none), std::nullopt);
}

TEST(TheoreticalAdsr, FromThePatchsEnvelopeNode) {
  const LabEngine patch = labfx::engine("patch", {});
  const LabRegistry registry = labfx::patch_registry();
  const InstrumentDraft draft = fresh_draft(0, "patch");
  PatchGraph g;
  g.nodes = {PatchGraphNode{0, "osc", "saw", {}, "audio"},
             PatchGraphNode{1,
                            "amp",
                            "adsr",
                            {{"attack", PatchInputValue::constant(0.005)}, {"sustain", PatchInputValue::constant(0.6)}},
                            "control"}};
  // amp_envelope is an index into nodes; here it points at the adsr node.
  g.amp_envelope = 1;
  // Unset ports take the registry's defaults.
  EXPECT_EQ(theoretical_adsr(draft, &patch, g, registry), (ADSRSpec{0.005, 0.1, 0.6, 0.2}));
  // A patch engine with no graph has no envelope node to read.
  EXPECT_EQ(theoretical_adsr(draft, &patch, std::nullopt, registry), std::nullopt);
  PatchGraph fed = g;
  // A port fed by another node or by a note value has no fixed number, so no envelope can be
  // drawn.
  fed.nodes[1].inputs["decay"] = PatchInputValue::node(0);
  EXPECT_EQ(theoretical_adsr(draft, &patch, fed, registry), std::nullopt);
  fed.nodes[1].inputs["decay"] = PatchInputValue::note("velocity");
  EXPECT_EQ(theoretical_adsr(draft, &patch, fed, registry), std::nullopt);
  PatchGraph outside = g;
  // An index past the end of nodes gives no envelope rather than failing.
  outside.amp_envelope = 5;
  EXPECT_EQ(theoretical_adsr(draft, &patch, outside, registry), std::nullopt);
  PatchGraph other = g;
  // Node 0 is an oscillator, not an adsr node.
  other.amp_envelope = 0;
  EXPECT_EQ(theoretical_adsr(draft, &patch, other, registry), std::nullopt);
  // With an empty registry the unset ports have no defaults, so no envelope.
  EXPECT_EQ(theoretical_adsr(draft, &patch, g, LabRegistry{}), std::nullopt);
}

}  // namespace
}  // namespace tonvel_ui::core
