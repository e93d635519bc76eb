/*
 * Tests decode_lab_registry, which turns JSON text listing engines, effects and patch nodes into a
 * LabRegistry, and the name lookups on the result. Each test starts from registry_document, a full
 * document with one record of each kind. A test either reads that document back, or changes one
 * key to show a reading that is still accepted, or changes one key to show that the whole result
 * comes back empty. The last tests cover first-match lookups, hashing and equality by content, and
 * the process-wide shared registry.
 */
#include "tonvel_ui/core/lab_registry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace tonvel_ui::core {
namespace {

using nlohmann::json;

// One of each record, every key present, written as the engine library
// writes them (snake_case).
json registry_document() {
  // Preset values and choices are lists of two-item [name, value] lists rather than objects. The
  // choice parameter has min and max of 0 and keeps its default in default_choice.
  return json::parse(R"({
    "engines": [{
      "model": "plucked_string", "title": "Plucked string", "family": "plucked",
      "method": "Karplus-Strong", "doc": "A string.", "range": [28, 100],
      "params": [
        {"name": "decay", "unit": "seconds", "min": 0.01, "max": 20, "default": 1.5,
         "automatable": true, "doc": "Ring time."},
        {"name": "body", "unit": "choice", "min": 0, "max": 0, "default": 0,
         "default_choice": "guitar", "choices": ["guitar", "harp"], "automatable": false, "doc": "Body."}],
      "presets": [{"name": "soft", "doc": "Gentle.", "values": [["decay", 3]], "choices": [["body", "harp"]]}],
      "articulations": ["pluck"], "pitched": true}],
    "effects": [{
      "kind": "reverb", "title": "Reverb", "category": "space", "doc": "Room.",
      "params": [], "presets": [], "default_mix": 0.3}],
    "patch_nodes": [{
      "kind": "lowpass", "title": "Low-pass", "category": "filter", "doc": "Filter.",
      "ports": [{"name": "cutoff", "unit": "hertz", "default": 1000, "min": 20, "max": 20000,
                 "constant_only": false, "doc": "Corner."}],
      "output_rate": "audio"}]
  })");
}

// Serialises the json value again, so every test goes through the text entry point, the same one
// the malformed-text cases use.
LabRegistry decode_doc(const json& doc) { return decode_lab_registry(doc.dump()); }

TEST(LabRegistry, ReadsEveryRecord) {
  const LabRegistry r = decode_doc(registry_document());
  ASSERT_EQ(r.engines.size(), 1u);
  const LabEngine& e = r.engines[0];
  EXPECT_EQ(e.model, "plucked_string");
  EXPECT_EQ(e.range, (std::vector<std::int64_t>{28, 100}));
  EXPECT_TRUE(e.pitched);
  ASSERT_EQ(e.params.size(), 2u);
  EXPECT_EQ(e.params[0].default_value, 1.5);
  // Optional keys absent: absent.
  EXPECT_EQ(e.params[0].default_choice, std::nullopt);
  EXPECT_EQ(e.params[0].choices, std::nullopt);
  EXPECT_EQ(e.params[1].default_choice, "guitar");
  EXPECT_EQ(e.params[1].choices, (std::vector<std::string>{"guitar", "harp"}));
  ASSERT_EQ(e.presets.size(), 1u);
  // The [name, value] pairs are read into maps keyed by name.
  EXPECT_EQ(e.presets[0].values, (std::map<std::string, double>{{"decay", 3}}));
  EXPECT_EQ(e.presets[0].choices, (std::map<std::string, std::string>{{"body", "harp"}}));
  ASSERT_EQ(r.effects.size(), 1u);
  EXPECT_EQ(r.effects[0].default_mix, 0.3);
  ASSERT_EQ(r.patch_nodes.size(), 1u);
  EXPECT_EQ(r.patch_nodes[0].output_rate, "audio");
  ASSERT_EQ(r.patch_nodes[0].ports.size(), 1u);
  EXPECT_FALSE(r.patch_nodes[0].ports[0].constant_only);
  EXPECT_EQ(r.patch_nodes[0].ports[0].max, 20000);
}

// Documents that still decode, each one change away from the full one.
TEST(LabRegistry, LenientReadings) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    std::function<void(const LabRegistry&)> check;
  };
  // Returns a reference, so each change edits the first preset inside the document in place.
  auto preset = [](json& d) -> json& { return d["engines"][0]["presets"][0]; };
  const Case cases[] = {
      {"preset values as an object", [&](json& d) { preset(d)["values"] = {{"decay", 3}}; },
       [](const LabRegistry& r) { EXPECT_TRUE(r.engines[0].presets[0].values.empty()); }},
      {"preset values null, choices a number",
       [&](json& d) {
         // A null values list and a numeric choices field both read as empty maps. By contrast, a
         // malformed pair inside a list empties the whole registry.
         preset(d)["values"] = nullptr;
         preset(d)["choices"] = 5;
       },
       [](const LabRegistry& r) {
         EXPECT_TRUE(r.engines[0].presets[0].values.empty());
         EXPECT_TRUE(r.engines[0].presets[0].choices.empty());
       }},
      {"preset without doc, values or choices",
       [&](json& d) { preset(d) = {{"name", "bare"}}; },
       [](const LabRegistry& r) { EXPECT_EQ(r.engines[0].presets[0], (LabPreset{"bare", "", {}, {}})); }},
      {"preset doc null", [&](json& d) { preset(d)["doc"] = nullptr; },
       [](const LabRegistry& r) { EXPECT_EQ(r.engines[0].presets[0].doc, ""); }},
      {"a pair of three items, and a later pair of the same name",
       [&](json& d) { preset(d)["values"] = json::parse(R"([["decay", 3, "extra"], ["decay", 4]])"); },
       [](const LabRegistry& r) { EXPECT_EQ(r.engines[0].presets[0].values.at("decay"), 4); }},
      {"an integral float in the range", [](json& d) { d["engines"][0]["range"] = json::parse("[60.0, 1e2]"); },
       [](const LabRegistry& r) { EXPECT_EQ(r.engines[0].range, (std::vector<std::int64_t>{60, 100})); }},
      {"keys already in camel case", [](json& d) {
         // The camelCase spellings defaultMix and patchNodes decode to the same fields as
         // default_mix and patch_nodes.
         json& fx = d["effects"][0];
         fx["defaultMix"] = fx["default_mix"];
         fx.erase("default_mix");
         d["patchNodes"] = d["patch_nodes"];
         d.erase("patch_nodes");
       },
       [](const LabRegistry& r) {
         EXPECT_EQ(r.effects[0].default_mix, 0.3);
         EXPECT_EQ(r.patch_nodes.size(), 1u);
       }},
      {"unknown keys", [](json& d) { d["engines"][0]["colour"] = "blue"; },
       [](const LabRegistry& r) { EXPECT_EQ(r.engines.size(), 1u); }},
      {"optional keys null", [](json& d) {
         // Null for an optional key reads the same as the key being absent.
         d["engines"][0]["params"][1]["default_choice"] = nullptr;
         d["engines"][0]["params"][1]["choices"] = nullptr;
       },
       [](const LabRegistry& r) {
         EXPECT_EQ(r.engines[0].params[1].default_choice, std::nullopt);
         EXPECT_EQ(r.engines[0].params[1].choices, std::nullopt);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh document, so the changes never add up.
    json doc = registry_document();
    c.change(doc);
    const LabRegistry r = decode_doc(doc);
    // A non-empty result marks the reading as accepted; the check then looks only at the changed
    // field.
    ASSERT_FALSE(r.empty());
    c.check(r);
  }
}

// One wrong value anywhere empties the whole registry, never only a part.
TEST(LabRegistry, OneBadValueEmptiesEverything) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
  };
  auto preset = [](json& d) -> json& { return d["engines"][0]["presets"][0]; };
  const Case cases[] = {
      {"no engines", [](json& d) { d.erase("engines"); }},
      {"a pair that is not a pair", [&](json& d) { preset(d)["values"] = json::parse(R"([["decay", 3], "decay"])"); }},
      {"a pair of one item", [&](json& d) { preset(d)["values"] = json::parse(R"([["decay"]])"); }},
      {"a pair whose value is text", [&](json& d) { preset(d)["values"] = json::parse(R"([["decay", "3"]])"); }},
      {"a choice pair whose value is a number", [&](json& d) { preset(d)["choices"] = json::parse(R"([["body", 1]])"); }},
      {"a fractional range", [](json& d) { d["engines"][0]["range"] = json::parse("[60.5, 100]"); }},
      {"a range beyond 64 bits", [](json& d) { d["engines"][0]["range"] = json::parse("[1e30]"); }},
      {"a number as a Boolean", [](json& d) { d["engines"][0]["pitched"] = 1; }},
      {"a null required number", [](json& d) { d["effects"][0]["default_mix"] = nullptr; }},
      {"a preset doc that is a number", [&](json& d) { preset(d)["doc"] = 7; }},
      {"a preset without a name", [&](json& d) { preset(d).erase("name"); }},
      {"a choices list holding a number", [](json& d) { d["engines"][0]["params"][1]["choices"] = {"a", 1}; }},
      {"a port without constant_only", [](json& d) { d["patch_nodes"][0]["ports"][0].erase("constant_only"); }},
      // Only inner underscores convert: a capitalised key is another key.
      {"a capitalised key", [](json& d) {
         json& e = d["engines"][0];
         e["Model"] = e["model"];
         e.erase("model");
       }},
      {"an engine that is a list", [](json& d) { d["engines"][0] = json::array(); }},
  };
  for (const Case& c : cases) {
    // Each case changes a single key of an otherwise valid document, so the empty result comes
    // from that key alone.
    json doc = registry_document();
    c.change(doc);
    EXPECT_TRUE(decode_doc(doc).empty()) << c.what;
  }
  // Text that is not JSON, a top-level array, an object without the record lists, and a document
  // that gives one key in both spellings all decode to an empty registry.
  for (const char* text : {"", "not json", R"({"ok": false, "error": "the registry failed"})", "[]",
                           // The same key in both spellings.
                           R"({"engines": [], "effects": [], "patch_nodes": [], "patchNodes": []})"}) {
    EXPECT_TRUE(decode_lab_registry(text).empty()) << text;
  }
}

TEST(LabRegistry, LookupsTakeTheFirstOfAName) {
  json doc = registry_document();
  // The copy differs only in its title, so the title of the lookup result shows which of the two
  // engines is returned.
  json second = doc["engines"][0];
  second["title"] = "Second";
  doc["engines"].push_back(second);
  const LabRegistry r = decode_doc(doc);
  ASSERT_EQ(r.engines.size(), 2u);
  ASSERT_NE(r.engine("plucked_string"), nullptr);
  EXPECT_EQ(r.engine("plucked_string")->title, "Plucked string");
  // Names compare exactly, so a different capitalisation finds nothing.
  EXPECT_EQ(r.engine("Plucked_String"), nullptr);
  // Lookups return pointers into the registry's own vectors, which is why the results are compared
  // by address.
  EXPECT_EQ(r.effect("reverb"), &r.effects[0]);
  EXPECT_EQ(r.node("lowpass"), &r.patch_nodes[0]);
  EXPECT_EQ(r.node("highpass"), nullptr);
  // A default-constructed registry has no records, and its lookups return null.
  EXPECT_EQ(LabRegistry{}.engine("plucked_string"), nullptr);
}

TEST(LabRegistry, RecordsHashByContent) {
  const LabRegistry r = decode_doc(registry_document());
  // Two copies of one engine hash and compare equal, so the set keeps only one.
  const std::unordered_set<LabEngine> engines{r.engines[0], r.engines[0]};
  EXPECT_EQ(engines.size(), 1u);
  LabParam changed = r.engines[0].params[0];
  // A copy hashes like its source. Changing only doc makes the copy unequal, so doc takes part in
  // equality.
  EXPECT_EQ(std::hash<LabParam>{}(changed), std::hash<LabParam>{}(r.engines[0].params[0]));
  changed.doc = "Other.";
  EXPECT_NE(changed, r.engines[0].params[0]);
}

// The engine library's own document decodes under these rules, once.
TEST(LabRegistry, SharedRegistryIsTheLibrarys) {
  // shared() returns the same object on every call. The checks ask only that it is non-empty and
  // holds a plucked_string engine with parameters.
  const LabRegistry& shared = LabRegistry::shared();
  EXPECT_EQ(&shared, &LabRegistry::shared());
  EXPECT_FALSE(shared.engines.empty());
  EXPECT_FALSE(shared.effects.empty());
  EXPECT_FALSE(shared.patch_nodes.empty());
  ASSERT_NE(shared.engine("plucked_string"), nullptr);
  EXPECT_FALSE(shared.engine("plucked_string")->params.empty());
}

}  // namespace
}  // namespace tonvel_ui::core
