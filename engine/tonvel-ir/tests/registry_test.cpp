/*
 * Tests the registry descriptions and their JSON form. This covers the ParamDesc constructors with
 * write_param output byte for byte, unit and rate names by enum order, and Registry lookups by
 * exact name. It also covers Registry::to_json for a small fixture and for an empty registry, and
 * LatencyDesc::samples_at. fixture_registry builds two engines sharing the model "piano", one
 * effect and one patch node. The lookup test relies on that duplicate to show that the first match
 * wins, and the document test drops it.
 */
#include "tonvel_ir/registry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "registry_json.hpp"

namespace tonvel_ir::registry {
namespace {

std::string param_json(const ParamDesc& p) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  write_param(w, p);
  return out;
}

TEST(RegistryParam, NumericParameterDocumentByteForByte) {
  // Arguments are name, unit, automatable, doc, then min, max and default.
  auto p = ParamDesc::num("threshold", ParamUnit::Decibel, true,
                          "Level above which gain reduction starts.", -60, 0, -18);
  EXPECT_EQ(param_json(p),
            R"({"name":"threshold","unit":"decibel","min":-60.0,"max":0.0,"default":-18.0,)"
            R"("automatable":true,"doc":"Level above which gain reduction starts."})");
  // A numeric parameter has no default choice and no choices, and its JSON omits both keys.
  EXPECT_FALSE(p.default_choice);
  EXPECT_TRUE(p.choices.empty());
}

TEST(RegistryParam, ChoiceAndListConstructorsFillTheirFixedFields) {
  auto c = ParamDesc::choice("mode", {"lp", "hp"}, "lp", "Filter mode.");
  EXPECT_EQ(c.unit, ParamUnit::Choice);
  EXPECT_FALSE(c.automatable);
  // A choice parameter writes its numeric fields as zero, followed by default_choice and choices.
  EXPECT_EQ(param_json(c),
            R"({"name":"mode","unit":"choice","min":0.0,"max":0.0,"default":0.0,)"
            R"("default_choice":"lp","choices":["lp","hp"],"automatable":false,)"
            R"("doc":"Filter mode."})");

  auto l = ParamDesc::list("partials", ParamUnit::HertzList, "Partial frequencies.", 20, 20000);
  // A list parameter keeps its range but has a default of 0 and no choice keys.
  EXPECT_EQ(param_json(l),
            R"({"name":"partials","unit":"hertz_list","min":20.0,"max":20000.0,)"
            R"("default":0.0,"automatable":false,"doc":"Partial frequencies."})");
}

TEST(RegistryParam, NonFiniteNumbersAndEscapes) {
  auto p = ParamDesc::num("q\"\n\x01", ParamUnit::Scalar, false, "caf\xc3\xa9 \xff",
                          -std::numeric_limits<double>::infinity(), 1e22, std::nan(""));
  // Infinite and NaN numbers become null, and 1e22 is written as 1e+22. The quote, newline and
  // control byte 0x01 are escaped. Valid UTF-8 is kept, and the lone 0xff byte becomes U+FFFD.
  EXPECT_EQ(param_json(p),
            "{\"name\":\"q\\\"\\n\\u0001\",\"unit\":\"scalar\",\"min\":null,\"max\":1e+22,"
            "\"default\":null,\"automatable\":false,\"doc\":\"caf\xc3\xa9 \xEF\xBF\xBD\"}");
}

TEST(RegistryUnits, NamesInOrder) {
  const char* names[] = {"scalar",  "ratio",      "decibel",     "hertz",
                         "seconds", "semitones",  "count",       "degrees",
                         "hertz_list", "scalar_list", "choice"};
  // Enum values 0 to 10 map to these names in declaration order.
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(param_unit_name(static_cast<ParamUnit>(i)), names[i]);
  }
  EXPECT_EQ(rate_name(Rate::Audio), "audio");
  EXPECT_EQ(rate_name(Rate::Control), "control");
}

Registry fixture_registry() {
  Registry r;
  EngineDesc piano;
  piano.model = "piano";
  piano.title = "Piano";
  piano.family = "keys";
  piano.method = "modal";
  piano.doc = "A piano.";
  piano.range = {21, 108};
  piano.params.push_back(ParamDesc::num("bright", ParamUnit::Ratio, true, "Brightness.", 0, 1, 0.5));
  // A preset holds name, doc, numeric values and choice values. The piano preset's JSON has no
  // "choices" key when none are set, while the compressor preset below still writes an empty
  // "values" array.
  piano.presets.push_back(PresetDesc{"soft", "Soft.", {{"bright", 0.25}}, {}});
  piano.articulations = {"normal", "staccato"};
  piano.pitched = true;
  r.engines.push_back(piano);
  EngineDesc piano2 = piano;
  piano2.title = "Second piano";
  r.engines.push_back(piano2);

  EffectDesc comp;
  comp.kind = "compressor";
  comp.title = "Compressor";
  comp.category = "dynamics";
  comp.doc = "Evens out levels.";
  comp.params.push_back(ParamDesc::choice("knee", {"hard", "soft"}, "soft", "Knee."));
  comp.presets.push_back(PresetDesc{"glue", "Glue.", {}, {{"knee", "soft"}}});
  comp.latency = LatencyDesc{0.005, 3};
  comp.default_mix = 1.0;
  r.effects.push_back(comp);

  PatchNodeDesc osc;
  osc.kind = "osc";
  osc.title = "Oscillator";
  osc.category = "sources";
  osc.doc = "An oscillator.";
  // Fields are name, unit, default, min, max, constant_only and doc, matching the JSON order
  // default, min, max.
  osc.ports.push_back(PortDesc{"shape", ParamUnit::Count, 1, 0, 3, true, "Wave shape."});
  osc.output_rate = Rate::Control;
  r.patch_nodes.push_back(osc);
  return r;
}

TEST(Registry, LookupsAreExactAndFirstMatchWins) {
  Registry r = fixture_registry();
  ASSERT_NE(r.engine("piano"), nullptr);
  // The first of the two "piano" engines is returned, so the title is "Piano", not "Second piano".
  EXPECT_EQ(r.engine("piano")->title, "Piano");
  // Lookups are case-sensitive and do not match prefixes.
  EXPECT_EQ(r.engine("Piano"), nullptr);
  EXPECT_EQ(r.engine("pian"), nullptr);
  EXPECT_NE(r.effect("compressor"), nullptr);
  EXPECT_EQ(r.effect(""), nullptr);
  EXPECT_NE(r.patch_node("osc"), nullptr);
  // Each lookup searches only its own list, so an engine model is not found among patch nodes.
  EXPECT_EQ(r.patch_node("piano"), nullptr);
}

TEST(Registry, DocumentByteForByte) {
  Registry r = fixture_registry();
  // Drops the duplicate engine so the document lists one piano.
  r.engines.pop_back();
  EXPECT_EQ(
      r.to_json(),
      R"({"engines":[{"model":"piano","title":"Piano","family":"keys","method":"modal",)"
      R"("doc":"A piano.","range":[21,108],"params":[{"name":"bright","unit":"ratio",)"
      R"("min":0.0,"max":1.0,"default":0.5,"automatable":true,"doc":"Brightness."}],)"
      R"("presets":[{"name":"soft","doc":"Soft.","values":[["bright",0.25]]}],)"
      R"("articulations":["normal","staccato"],"pitched":true}],)"
      R"("effects":[{"kind":"compressor","title":"Compressor","category":"dynamics",)"
      R"("doc":"Evens out levels.","params":[{"name":"knee","unit":"choice","min":0.0,)"
      R"("max":0.0,"default":0.0,"default_choice":"soft","choices":["hard","soft"],)"
      R"("automatable":false,"doc":"Knee."}],"presets":[{"name":"glue","doc":"Glue.",)"
      R"("values":[],"choices":[["knee","soft"]]}],"latency":{"seconds":0.005,"samples":3},)"
      R"("default_mix":1.0}],)"
      R"("patch_nodes":[{"kind":"osc","title":"Oscillator","category":"sources",)"
      R"("doc":"An oscillator.","ports":[{"name":"shape","unit":"count","default":1.0,)"
      R"("min":0.0,"max":3.0,"constant_only":true,"doc":"Wave shape."}],)"
      R"("output_rate":"control"}]})");
  EXPECT_EQ(Registry{}.to_json(), R"({"engines":[],"effects":[],"patch_nodes":[]})");
}

TEST(Registry, LatencyInSamples) {
  // 0.005 s × 48000 = 240 samples, plus the 3 fixed samples, gives 243.
  EXPECT_EQ((LatencyDesc{0.005, 3}.samples_at(48000)), 243u);
  EXPECT_EQ((LatencyDesc{0.0, 64}.samples_at(44100)), 64u);
  // Half a sample rounds up.
  EXPECT_EQ((LatencyDesc{1.5 / 48000, 0}.samples_at(48000)), 2u);
  // A NaN time contributes nothing, leaving only the fixed 7 samples.
  EXPECT_EQ((LatencyDesc{std::nan(""), 7}.samples_at(48000)), 7u);
  // A time too large for 64 bits saturates at the maximum instead of wrapping.
  EXPECT_EQ((LatencyDesc{1e300, 7}.samples_at(48000)), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace tonvel_ir::registry
