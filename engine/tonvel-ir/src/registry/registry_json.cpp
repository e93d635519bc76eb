/*
 * Serialises the registry's engine, effect and patch-node records into one compact JSON text by
 * appending straight onto a std::string. Each append_*_json writes one complete object, and the
 * bigger records nest the smaller writers for params, presets and ports through append_array.
 * Registry::to_json wraps the three record arrays in the top-level object. Commas are placed by
 * hand: key writes a leading comma unless told it is an object's first member, so each object's
 * opening key must pass first=true and every later key must not. Strings are escaped by
 * append_json_string, and numbers are written by append_json_number.
 */
#include "registry/registry_json.hpp"

#include "tonvel_ir/util/json_write.hpp"

namespace tonvel_ir::registry {
namespace {

using util::append_json_bool;
using util::append_json_number;
using util::append_json_string;

// Writes `"key":` (the key never needs escapes).
void key(std::string& out, std::string_view k, bool first = false) {
  // Only an object's opening key may skip the comma; a later key passed first=true would lose its
  // separator, and an opening key without first would give `{,`.
  if (!first) out += ',';
  out += '"';
  out += k;
  out += "\":";
}

// Appends items as a JSON array, with commas only between elements; an empty vector gives `[]`,
// and `one` appends each element's value.
template <typename T, typename F>
void append_array(std::string& out, const std::vector<T>& items, F&& one) {
  out += '[';
  bool first = true;
  for (const T& item : items) {
    if (!first) out += ',';
    first = false;
    one(out, item);
  }
  out += ']';
}

// Wraps append_json_string in the exact signature append_array calls its callback with, for arrays
// of plain strings.
void append_text(std::string& out, const std::string& s) { append_json_string(out, s); }

// The opening of an effect or patch-node object: `{"kind":…,"title":…,
// "category":…,"doc":…`.
void append_catalogue_head(std::string& out, const std::string& kind, const std::string& title,
                           const std::string& category, const std::string& doc) {
  // The object is left open; each caller appends its own members after the head and writes the
  // closing brace.
  out += '{';
  key(out, "kind", true);
  append_json_string(out, kind);
  key(out, "title");
  append_json_string(out, title);
  key(out, "category");
  append_json_string(out, category);
  key(out, "doc");
  append_json_string(out, doc);
}

}  // namespace

// Members appear in a fixed order, and min, max and default are always written.
void append_param_json(std::string& out, const ParamDesc& p) {
  out += '{';
  key(out, "name", true);
  append_json_string(out, p.name);
  key(out, "unit");
  append_json_string(out, param_unit_name(p.unit));
  key(out, "min");
  append_json_number(out, p.min);
  key(out, "max");
  append_json_number(out, p.max);
  key(out, "default");
  append_json_number(out, p.default_value);
  // default_choice and choices appear only when set or non-empty, so readers must treat both as
  // optional.
  if (p.default_choice) {
    key(out, "default_choice");
    append_json_string(out, *p.default_choice);
  }
  if (!p.choices.empty()) {
    key(out, "choices");
    append_array(out, p.choices, append_text);
  }
  key(out, "automatable");
  append_json_bool(out, p.automatable);
  key(out, "doc");
  append_json_string(out, p.doc);
  out += '}';
}

void append_preset_json(std::string& out, const PresetDesc& p) {
  out += '{';
  key(out, "name", true);
  append_json_string(out, p.name);
  key(out, "doc");
  append_json_string(out, p.doc);
  key(out, "values");
  // Values become an array of [name, number] pairs rather than an object, which keeps the stored
  // order; e.g. a pair of "gain" and 0.5 becomes ["gain",0.5].
  append_array(out, p.values, [](std::string& o, const std::pair<std::string, double>& v) {
    o += '[';
    append_json_string(o, v.first);
    o += ',';
    append_json_number(o, v.second);
    o += ']';
  });
  // Choices follow the same pair form, with a string as the second element, and are left out
  // entirely when empty.
  if (!p.choices.empty()) {
    key(out, "choices");
    append_array(out, p.choices,
                 [](std::string& o, const std::pair<std::string, std::string>& v) {
                   o += '[';
                   append_json_string(o, v.first);
                   o += ',';
                   append_json_string(o, v.second);
                   o += ']';
                 });
  }
  out += '}';
}

void append_port_json(std::string& out, const PortDesc& p) {
  out += '{';
  key(out, "name", true);
  append_json_string(out, p.name);
  key(out, "unit");
  append_json_string(out, param_unit_name(p.unit));
  key(out, "default");
  append_json_number(out, p.default_value);
  key(out, "min");
  append_json_number(out, p.min);
  key(out, "max");
  append_json_number(out, p.max);
  key(out, "constant_only");
  append_json_bool(out, p.constant_only);
  key(out, "doc");
  append_json_string(out, p.doc);
  out += '}';
}

void append_engine_json(std::string& out, const EngineDesc& e) {
  out += '{';
  key(out, "model", true);
  append_json_string(out, e.model);
  key(out, "title");
  append_json_string(out, e.title);
  key(out, "family");
  append_json_string(out, e.family);
  key(out, "method");
  append_json_string(out, e.method);
  key(out, "doc");
  append_json_string(out, e.doc);
  key(out, "range");
  // The range is written with std::to_string, as plain integers rather than through
  // append_json_number; e.g. a range of 21 and 108 becomes [21,108].
  out += '[' + std::to_string(e.range[0]) + ',' + std::to_string(e.range[1]) + ']';
  key(out, "params");
  append_array(out, e.params, append_param_json);
  key(out, "presets");
  append_array(out, e.presets, append_preset_json);
  key(out, "articulations");
  append_array(out, e.articulations, append_text);
  key(out, "pitched");
  append_json_bool(out, e.pitched);
  out += '}';
}

void append_effect_json(std::string& out, const EffectDesc& e) {
  append_catalogue_head(out, e.kind, e.title, e.category, e.doc);
  key(out, "params");
  append_array(out, e.params, append_param_json);
  key(out, "presets");
  append_array(out, e.presets, append_preset_json);
  key(out, "latency");
  // Latency is a nested object whose first key passes first=true, since it follows the `{`
  // directly; samples is written as an integer.
  out += '{';
  key(out, "seconds", true);
  append_json_number(out, e.latency.seconds);
  key(out, "samples");
  out += std::to_string(e.latency.samples);
  out += '}';
  key(out, "default_mix");
  append_json_number(out, e.default_mix);
  // Closes the object that append_catalogue_head opened.
  out += '}';
}

void append_patch_node_json(std::string& out, const PatchNodeDesc& n) {
  append_catalogue_head(out, n.kind, n.title, n.category, n.doc);
  key(out, "ports");
  append_array(out, n.ports, append_port_json);
  key(out, "output_rate");
  append_json_string(out, rate_name(n.output_rate));
  // Closes the object that append_catalogue_head opened.
  out += '}';
}

std::string Registry::to_json() const {
  // The document starts with `{`, so the engines key passes first=true, and the three arrays
  // always appear in this order.
  std::string out = "{";
  key(out, "engines", true);
  append_array(out, engines, append_engine_json);
  key(out, "effects");
  append_array(out, effects, append_effect_json);
  key(out, "patch_nodes");
  append_array(out, patch_nodes, append_patch_node_json);
  out += '}';
  return out;
}

}  // namespace tonvel_ir::registry
