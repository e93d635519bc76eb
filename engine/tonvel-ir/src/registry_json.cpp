/*
 * Writes the same registry document through tonvel_base::JsonWriter instead of raw string appends,
 * so no commas or brackets are written here directly. Each write_* function emits one record as an
 * object bracketed by begin_object and end_object, and composes smaller records through
 * write_array with the element writer as its callback. Registry::to_json creates a compact writer
 * over a local string, writes the engines, effects and patch_nodes arrays inside one object, and
 * returns the string.
 */
#include "registry_json.hpp"

namespace tonvel_ir::registry {
namespace {

using tonvel_base::JsonWriter;

using tonvel_base::write_array;
using tonvel_base::write_number;
using tonvel_base::write_string;

// Writes a vector of name/value pairs as an array of two-element arrays: the name comes first as a
// string, then `second` writes the value. An empty vector gives an empty array.
template <typename Second, typename F>
void write_pairs(JsonWriter& w, const std::vector<std::pair<std::string, Second>>& pairs,
                 F&& second) {
  w.begin_array();
  for (const auto& [name, value] : pairs) {
    w.begin_array();
    w.string(name);
    second(w, value);
    w.end_array();
  }
  w.end_array();
}

// The opening members of an effect or patch-node object.
void write_catalogue_head(JsonWriter& w, const std::string& kind, const std::string& title,
                          const std::string& category, const std::string& doc) {
  // Writes members only: the caller must already have opened the object and must close it
  // afterwards, as write_effect and write_patch_node do.
  w.key("kind");
  w.string(kind);
  w.key("title");
  w.string(title);
  w.key("category");
  w.string(category);
  w.key("doc");
  w.string(doc);
}

}  // namespace

// The key order is fixed; default_choice and choices are emitted only when present or non-empty.
void write_param(JsonWriter& w, const ParamDesc& p) {
  w.begin_object();
  w.key("name");
  w.string(p.name);
  w.key("unit");
  w.string(param_unit_name(p.unit));
  w.key("min");
  w.number(p.min);
  w.key("max");
  w.number(p.max);
  w.key("default");
  w.number(p.default_value);
  if (p.default_choice) {
    w.key("default_choice");
    w.string(*p.default_choice);
  }
  if (!p.choices.empty()) {
    w.key("choices");
    write_array(w, p.choices, write_string);
  }
  w.key("automatable");
  w.boolean(p.automatable);
  w.key("doc");
  w.string(p.doc);
  w.end_object();
}

void write_preset(JsonWriter& w, const PresetDesc& p) {
  w.begin_object();
  w.key("name");
  w.string(p.name);
  w.key("doc");
  w.string(p.doc);
  w.key("values");
  // Each preset value becomes a [name, number] array, e.g. a pair of "gain" and 0.5 becomes
  // ["gain",0.5].
  write_pairs(w, p.values, write_number);
  if (!p.choices.empty()) {
    w.key("choices");
    write_pairs(w, p.choices, write_string);
  }
  w.end_object();
}

void write_port(JsonWriter& w, const PortDesc& p) {
  w.begin_object();
  w.key("name");
  w.string(p.name);
  w.key("unit");
  w.string(param_unit_name(p.unit));
  w.key("default");
  w.number(p.default_value);
  w.key("min");
  w.number(p.min);
  w.key("max");
  w.number(p.max);
  w.key("constant_only");
  w.boolean(p.constant_only);
  w.key("doc");
  w.string(p.doc);
  w.end_object();
}

void write_engine(JsonWriter& w, const EngineDesc& e) {
  w.begin_object();
  w.key("model");
  w.string(e.model);
  w.key("title");
  w.string(e.title);
  w.key("family");
  w.string(e.family);
  w.key("method");
  w.string(e.method);
  w.key("doc");
  w.string(e.doc);
  w.key("range");
  // The range is an array of two unsigned integers, not floating-point numbers.
  w.begin_array();
  w.unsigned_integer(e.range[0]);
  w.unsigned_integer(e.range[1]);
  w.end_array();
  w.key("params");
  write_array(w, e.params, write_param);
  w.key("presets");
  write_array(w, e.presets, write_preset);
  w.key("articulations");
  write_array(w, e.articulations, write_string);
  w.key("pitched");
  w.boolean(e.pitched);
  w.end_object();
}

void write_effect(JsonWriter& w, const EffectDesc& e) {
  w.begin_object();
  write_catalogue_head(w, e.kind, e.title, e.category, e.doc);
  w.key("params");
  write_array(w, e.params, write_param);
  w.key("presets");
  write_array(w, e.presets, write_preset);
  // Latency nests an object: seconds as a number, samples as an unsigned integer.
  w.key("latency");
  w.begin_object();
  w.key("seconds");
  w.number(e.latency.seconds);
  w.key("samples");
  w.unsigned_integer(e.latency.samples);
  w.end_object();
  w.key("default_mix");
  w.number(e.default_mix);
  w.end_object();
}

void write_patch_node(JsonWriter& w, const PatchNodeDesc& n) {
  w.begin_object();
  write_catalogue_head(w, n.kind, n.title, n.category, n.doc);
  w.key("ports");
  write_array(w, n.ports, write_port);
  w.key("output_rate");
  w.string(rate_name(n.output_rate));
  w.end_object();
}

std::string Registry::to_json() const {
  std::string out;
  // The writer appends into out, so out holds the finished document only after the closing
  // end_object.
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("engines");
  write_array(w, engines, write_engine);
  w.key("effects");
  write_array(w, effects, write_effect);
  w.key("patch_nodes");
  write_array(w, patch_nodes, write_patch_node);
  w.end_object();
  return out;
}

}  // namespace tonvel_ir::registry
