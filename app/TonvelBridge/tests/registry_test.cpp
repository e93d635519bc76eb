/*
 * Tests that the registry of engines, effects and patch nodes decodes from the library's JSON form
 * through read_registry. Malformed documents must be refused with a Decoding error that names the
 * fault. The decoded descriptions must also compare, hash and write back consistently. Each check
 * starts from document(), a fresh parse, and the failure cases break one spot of it with
 * testing::broken. A Breakage holds a JSON pointer, a replacement value or removed(), and the
 * expected complaint. registry_from_text sends the text through answer_of and ffi::decode, just as
 * a real answer would go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "answers.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_bridge/registry.hpp"

namespace tonvel_bridge {
namespace {

using testing::Breakage;
using testing::removed;

// A small registry in the library's form, with a member the records do not
// name (an effect's latency) that must be ignored.
nlohmann::ordered_json document() {
  // ordered_json keeps the members in the written order, so dump() gives predictable compact text;
  // the duplicate-title check below searches that text.
  return nlohmann::ordered_json::parse(R"({
    "engines": [{
      "model": "plucked_string", "title": "Plucked String", "family": "strings", "method": "waveguide",
      "doc": "A string.", "range": [28, 96],
      "params": [{"name": "damping", "unit": "scalar", "min": 0.0, "max": 1.0, "default": 0.5,
                  "automatable": true, "doc": "Loss."},
                 {"name": "body", "unit": "choice", "min": 0.0, "max": 2.0, "default": 0.0,
                  "default_choice": "guitar", "choices": ["guitar", "harp"], "automatable": false, "doc": "Body."}],
      "presets": [{"name": "nylon", "doc": "Soft.", "values": [["damping", 0.7]]}],
      "articulations": ["pluck", "mute"], "pitched": true}],
    "effects": [{
      "kind": "filter", "title": "Filter", "category": "tone", "doc": "A filter.",
      "params": [{"name": "cutoff", "unit": "hertz", "min": 20.0, "max": 20000.0, "default": 1000.0,
                  "default_choice": null, "automatable": true, "doc": "Corner."}],
      "presets": [], "latency": {"seconds": 0.0, "samples": 0}, "default_mix": 1.0}],
    "patch_nodes": [{
      "kind": "osc", "title": "Oscillator", "category": "sources", "doc": "A tone.",
      "ports": [{"name": "freq", "unit": "hertz", "default": 440.0, "min": 0.0, "max": 20000.0,
                 "constant_only": false, "doc": "Pitch."}],
      "output_rate": "audio"}]
  })");
}

// Decodes text as if the library had answered with it, so the result holds either a registry or a
// TonvelError.
std::expected<TonvelRegistry, TonvelError> registry_from_text(const std::string& text) {
  return ffi::decode<read_registry>(testing::answer_of(text));
}

TEST(RegistryRecords, ReadsTheDocument) {
  auto r = registry_from_text(document().dump());
  ASSERT_TRUE(r) << r.error().description();
  ASSERT_EQ(r->engines.size(), 1U);
  const EngineDescription& engine = r->engines[0];
  // id() gives the model for an engine and the kind for an effect or a patch node, as these checks
  // show.
  EXPECT_EQ(engine.id(), "plucked_string");
  EXPECT_EQ(engine.range, (std::vector<std::int64_t>{28, 96}));
  // The first param has no choices or default_choice keys, so both optionals are empty. For the
  // effect, an explicit null default_choice also reads as empty.
  EXPECT_FALSE(engine.params[0].choices);
  EXPECT_FALSE(engine.params[0].default_choice);
  EXPECT_EQ(engine.params[1].choices, (std::vector<std::string>{"guitar", "harp"}));
  EXPECT_EQ(engine.params[1].default_choice, "guitar");
  // Preset values are read as name and number pairs; the fourth member stays empty because the
  // document has nothing for it.
  EXPECT_EQ(engine.presets[0], (PresetDescription{"nylon", "Soft.", {{"damping", 0.7}}, {}}));
  EXPECT_EQ(r->effects[0].id(), "filter");
  EXPECT_FALSE(r->effects[0].params[0].default_choice);
  EXPECT_EQ(r->effects[0].default_mix, 1.0);
  EXPECT_EQ(r->patch_nodes[0].id(), "osc");
  // The port's JSON "default" member is read into default_value.
  EXPECT_EQ(r->patch_nodes[0].ports[0].default_value, 440.0);
  EXPECT_EQ(r->patch_nodes[0].output_rate, "audio");

  // A number the library could not write reads as NaN, not as a refusal.
  nlohmann::ordered_json odd = document();
  odd["effects"][0]["default_mix"] = nullptr;
  auto with_null = registry_from_text(odd.dump());
  ASSERT_TRUE(with_null) << with_null.error().description();
  EXPECT_TRUE(std::isnan(with_null->effects[0].default_mix));
}

TEST(RegistryRecords, MalformedRegistriesAreRefused) {
  // An empty object is refused naming engines, the first required member the reader looks for.
  EXPECT_NE(registry_from_text("{}").error().description().find("missing field `engines`"), std::string::npos);
  // Each case breaks exactly one spot: a required member removed, or a value of the wrong type at
  // that pointer.
  const Breakage cases[] = {
      {"no patch nodes", "/patch_nodes", removed(), "missing field `patch_nodes`"},
      {"engines not a list", "/engines", "x", "expected a sequence"},
      {"engine without pitched", "/engines/0/pitched", removed(), "missing field `pitched`"},
      {"engine model null", "/engines/0/model", nullptr, "invalid type: null"},
      {"range of floats", "/engines/0/range/0", 28.5, "expected i64"},
      {"articulation a number", "/engines/0/articulations/1", 3, "expected a string"},
      {"param without doc", "/engines/0/params/0/doc", removed(), "missing field `doc`"},
      {"param automatable a number", "/engines/0/params/0/automatable", 1, "expected a boolean"},
      {"choices not a list", "/engines/0/params/1/choices", "guitar", "expected a sequence"},
      {"default choice a number", "/engines/0/params/1/default_choice", 0, "expected a string"},
      {"preset without doc", "/engines/0/presets/0/doc", removed(), "missing field `doc`"},
      {"effect without default mix", "/effects/0/default_mix", removed(), "missing field `default_mix`"},
      {"effect params null", "/effects/0/params", nullptr, "expected a sequence"},
      {"port without constant_only", "/patch_nodes/0/ports/0/constant_only", removed(),
       "missing field `constant_only`"},
      {"output rate a number", "/patch_nodes/0/output_rate", 1, "expected a string"},
  };
  for (const Breakage& b : cases) {
    // Every case breaks a freshly parsed document, so the cases do not add up.
    auto r = registry_from_text(testing::broken(document(), b));
    ASSERT_FALSE(r) << b.what;
    EXPECT_EQ(r.error().kind(), TonvelError::Kind::Decoding) << b.what;
    EXPECT_NE(r.error().description().find(b.complaint), std::string::npos) << b.what << ": "
                                                                            << r.error().description();
  }
  nlohmann::ordered_json twice = document();
  const std::string text = twice.dump();
  std::string doubled = text;
  // The compact dump writes "title":"Filter" with no spaces; that text is 16 characters long, and
  // the replace turns it into two copies of the member.
  doubled.replace(doubled.find("\"title\":\"Filter\""), 16, R"("title":"Filter","title":"Filter")");
  EXPECT_NE(registry_from_text(doubled).error().description().find("duplicate field `title`"), std::string::npos);
}

TEST(RegistryRecords, EqualityHashingAndJSONForm) {
  // Copying a decoded engine must keep it equal, with the same hash.
  const EngineDescription engine = registry_from_text(document().dump())->engines[0];
  EngineDescription other = engine;
  EXPECT_EQ(other, engine);
  EXPECT_EQ(std::hash<EngineDescription>{}(other), std::hash<EngineDescription>{}(engine));
  // A change deep inside a preset must reach both equality and hashing.
  other.presets[0].doc = "Softer.";
  EXPECT_NE(other, engine);
  EXPECT_NE(std::hash<EngineDescription>{}(other), std::hash<EngineDescription>{}(engine));

  // Floats compare as values: 0 and -0 are equal and hash alike, NaN
  // equals nothing.
  PatchPortDescription port{"freq", "hertz", 0.0, 0.0, 1.0, false, ""};
  PatchPortDescription negative = port;
  // default_value is the member set from the third argument; the port is built with 0.0 there.
  negative.default_value = -0.0;
  EXPECT_EQ(port, negative);
  EXPECT_EQ(std::hash<PatchPortDescription>{}(port), std::hash<PatchPortDescription>{}(negative));
  // Once default_value is NaN, the port is not equal even to itself.
  negative.default_value = std::nan("");
  EXPECT_NE(negative, negative);

  const ParamDescription& plain = engine.params[0];
  // The expected text leaves out choices and default_choice when they are empty, and it writes
  // whole floats with .0.
  EXPECT_EQ(json_text(plain),
            R"({"name":"damping","unit":"scalar","min":0.0,"max":1.0,"default":0.5,"automatable":true,"doc":"Loss."})");
  EXPECT_EQ(json_text(engine.params[1]).find("\"choices\":[\"guitar\",\"harp\"]") != std::string::npos, true);

  // The whole registry written out reads back as the same values.
  const TonvelRegistry registry = *registry_from_text(document().dump());
  // The registry written by json_text must decode again. The three lists are then compared member
  // by member.
  auto again = registry_from_text(json_text(registry));
  ASSERT_TRUE(again) << again.error().description();
  EXPECT_EQ(again->engines, registry.engines);
  EXPECT_EQ(again->effects, registry.effects);
  EXPECT_EQ(again->patch_nodes, registry.patch_nodes);
}

}  // namespace
}  // namespace tonvel_bridge
