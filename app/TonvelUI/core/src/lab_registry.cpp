#include "tonvel_ui/core/lab_registry.hpp"

#include <array>
#include <cmath>
#include <expected>
#include <mutex>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_bridge/record_hash.hpp"

namespace tonvel_ui::core {

namespace {

using tonvel_base::JsonDocument;
using tonvel_base::JsonField;
using tonvel_base::JsonKind;
using tonvel_base::JsonValue;
using tonvel_base::optional_field;
using tonvel_base::read_bool;
using tonvel_base::read_f64;
using tonvel_base::read_list;
using tonvel_base::read_string;
using tonvel_base::required_field;

template <typename T>
using RegistryRead = std::expected<T, std::string>;

// A whole number: an integer, or a float with no fraction inside the 64-bit
// range (60.0 counts, 60.5 does not).
RegistryRead<std::int64_t> read_whole_number(JsonValue v) {
  const auto& n = v.node();
  if (n.kind == JsonKind::Integer) return n.integer;
  if (n.kind == JsonKind::Unsigned && n.unsigned_integer <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(n.unsigned_integer);
  }
  // -2^63 ≤ x < 2^63, both bounds exact in a double.
  if (n.kind == JsonKind::Float && std::trunc(n.number) == n.number && n.number >= -0x1p63 &&
      n.number < 0x1p63) {
    return static_cast<std::int64_t>(n.number);
  }
  return std::unexpected(tonvel_base::invalid_type(v, "a whole number"));
}

// A record given as an object, its keys matched after camel-casing: the
// table's names are the camel-case keys. Unknown keys are ignored; a key met
// twice (also as its two spellings) and a missing required key fail.
template <typename Record, std::size_t N>
RegistryRead<Record> read_camel_record(JsonValue v, std::string_view name,
                                       const std::array<JsonField<Record>, N>& fields) {
  if (v.kind() != JsonKind::Object) {
    return std::unexpected(tonvel_base::invalid_type(v, std::string("struct ") + std::string(name)));
  }
  Record record{};
  std::array<bool, N> seen{};
  for (JsonValue member : v.children()) {
    const std::string key = camel_from_snake(member.key());
    for (std::size_t f = 0; f < N; ++f) {
      if (fields[f].name != key) continue;
      if (seen[f]) return std::unexpected(tonvel_base::duplicate_field(key));
      seen[f] = true;
      if (auto read = fields[f].read(member, record); !read) return std::unexpected(std::move(read.error()));
      break;
    }
  }
  for (std::size_t f = 0; f < N; ++f) {
    if (fields[f].required && !seen[f]) return std::unexpected(tonvel_base::missing_field(fields[f].name));
  }
  return record;
}

// The member of an object whose camel-cased key is `key`, if any.
std::optional<JsonValue> camel_member(JsonValue object, std::string_view key) {
  for (JsonValue member : object.children()) {
    if (camel_from_snake(member.key()) == key) return member;
  }
  return std::nullopt;
}

// A preset map: a list of [name, value] lists, each value read by
// `ReadValue`; items beyond the second are not read and a later name wins.
// Anything but a list gives the empty map; a list holding anything but such
// pairs fails.
template <typename Value, auto ReadValue>
RegistryRead<std::map<std::string, Value>> read_pairs(std::optional<JsonValue> list) {
  std::map<std::string, Value> out;
  if (!list || list->kind() != JsonKind::Array) return out;
  for (JsonValue pair : list->children()) {
    if (pair.kind() != JsonKind::Array) {
      return std::unexpected(tonvel_base::invalid_type(pair, "a [name, value] pair"));
    }
    if (pair.size() < 2) return std::unexpected(tonvel_base::invalid_length(pair.size(), "2 items"));
    auto items = pair.children();
    auto name = read_string(items[0]);
    if (!name) return std::unexpected(std::move(name.error()));
    auto value = ReadValue(items[1]);
    if (!value) return std::unexpected(std::move(value.error()));
    out.insert_or_assign(std::move(*name), std::move(*value));
  }
  return out;
}

RegistryRead<LabPreset> read_lab_preset(JsonValue v) {
  if (v.kind() != JsonKind::Object) return std::unexpected(tonvel_base::invalid_type(v, "struct LabPreset"));
  LabPreset preset;
  const std::optional<JsonValue> name = camel_member(v, "name");
  if (!name) return std::unexpected(tonvel_base::missing_field("name"));
  auto name_text = read_string(*name);
  if (!name_text) return std::unexpected(std::move(name_text.error()));
  preset.name = std::move(*name_text);
  if (const std::optional<JsonValue> doc = camel_member(v, "doc"); doc && !doc->is_null()) {
    auto doc_text = read_string(*doc);
    if (!doc_text) return std::unexpected(std::move(doc_text.error()));
    preset.doc = std::move(*doc_text);
  }
  auto values = read_pairs<double, read_f64>(camel_member(v, "values"));
  if (!values) return std::unexpected(std::move(values.error()));
  preset.values = std::move(*values);
  auto choices = read_pairs<std::string, read_string>(camel_member(v, "choices"));
  if (!choices) return std::unexpected(std::move(choices.error()));
  preset.choices = std::move(*choices);
  return preset;
}

constexpr std::array kLabParamFields{
    required_field<&LabParam::name, read_string>("name"),
    required_field<&LabParam::unit, read_string>("unit"),
    required_field<&LabParam::min, read_f64>("min"),
    required_field<&LabParam::max, read_f64>("max"),
    required_field<&LabParam::default_value, read_f64>("default"),
    optional_field<&LabParam::default_choice, read_string>("defaultChoice"),
    optional_field<&LabParam::choices, read_list<read_string>>("choices"),
    required_field<&LabParam::automatable, read_bool>("automatable"),
    required_field<&LabParam::doc, read_string>("doc"),
};

RegistryRead<LabParam> read_lab_param(JsonValue v) { return read_camel_record(v, "LabParam", kLabParamFields); }

constexpr std::array kLabEngineFields{
    required_field<&LabEngine::model, read_string>("model"),
    required_field<&LabEngine::title, read_string>("title"),
    required_field<&LabEngine::family, read_string>("family"),
    required_field<&LabEngine::method, read_string>("method"),
    required_field<&LabEngine::doc, read_string>("doc"),
    required_field<&LabEngine::range, read_list<read_whole_number>>("range"),
    required_field<&LabEngine::params, read_list<read_lab_param>>("params"),
    required_field<&LabEngine::presets, read_list<read_lab_preset>>("presets"),
    required_field<&LabEngine::articulations, read_list<read_string>>("articulations"),
    required_field<&LabEngine::pitched, read_bool>("pitched"),
};

RegistryRead<LabEngine> read_lab_engine(JsonValue v) { return read_camel_record(v, "LabEngine", kLabEngineFields); }

constexpr std::array kLabEffectFields{
    required_field<&LabEffect::kind, read_string>("kind"),
    required_field<&LabEffect::title, read_string>("title"),
    required_field<&LabEffect::category, read_string>("category"),
    required_field<&LabEffect::doc, read_string>("doc"),
    required_field<&LabEffect::params, read_list<read_lab_param>>("params"),
    required_field<&LabEffect::presets, read_list<read_lab_preset>>("presets"),
    required_field<&LabEffect::default_mix, read_f64>("defaultMix"),
};

RegistryRead<LabEffect> read_lab_effect(JsonValue v) { return read_camel_record(v, "LabEffect", kLabEffectFields); }

constexpr std::array kLabPortFields{
    required_field<&LabPort::name, read_string>("name"),
    required_field<&LabPort::unit, read_string>("unit"),
    required_field<&LabPort::default_value, read_f64>("default"),
    required_field<&LabPort::min, read_f64>("min"),
    required_field<&LabPort::max, read_f64>("max"),
    required_field<&LabPort::constant_only, read_bool>("constantOnly"),
    required_field<&LabPort::doc, read_string>("doc"),
};

RegistryRead<LabPort> read_lab_port(JsonValue v) { return read_camel_record(v, "LabPort", kLabPortFields); }

constexpr std::array kLabPatchNodeFields{
    required_field<&LabPatchNode::kind, read_string>("kind"),
    required_field<&LabPatchNode::title, read_string>("title"),
    required_field<&LabPatchNode::category, read_string>("category"),
    required_field<&LabPatchNode::doc, read_string>("doc"),
    required_field<&LabPatchNode::ports, read_list<read_lab_port>>("ports"),
    required_field<&LabPatchNode::output_rate, read_string>("outputRate"),
};

RegistryRead<LabPatchNode> read_lab_patch_node(JsonValue v) {
  return read_camel_record(v, "LabPatchNode", kLabPatchNodeFields);
}

constexpr std::array kLabRegistryFields{
    required_field<&LabRegistry::engines, read_list<read_lab_engine>>("engines"),
    required_field<&LabRegistry::effects, read_list<read_lab_effect>>("effects"),
    required_field<&LabRegistry::patch_nodes, read_list<read_lab_patch_node>>("patchNodes"),
};

template <typename Entry, typename Key>
const Entry* first_named(const std::vector<Entry>& entries, Key Entry::*key, std::string_view name) {
  for (const Entry& e : entries)
    if (e.*key == name) return &e;
  return nullptr;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string camel_from_snake(std::string_view key) {
  const std::size_t first = key.find_first_not_of('_');
  if (first == std::string_view::npos) return std::string(key);
  const std::size_t last = key.find_last_not_of('_');
  const std::string_view body = key.substr(first, last - first + 1);
  if (body.find('_') == std::string_view::npos) return std::string(key);
  std::string out(key.substr(0, first));
  bool first_word = true;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('_', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view word = body.substr(start, end - start);
    // Runs of underscores make empty words, which add nothing.
    for (std::size_t i = 0; i < word.size(); ++i) {
      out += (i == 0 && !first_word) ? ascii_upper(word[i]) : ascii_lower(word[i]);
    }
    if (!word.empty()) first_word = false;
    start = end + 1;
  }
  out += key.substr(last + 1);
  return out;
}

LabRegistry decode_lab_registry(std::string_view text) {
  auto document = JsonDocument::parse(text);
  if (!document) return {};
  auto registry = read_camel_record(document->root(), "LabRegistry", kLabRegistryFields);
  if (!registry) return {};
  return std::move(*registry);
}

const LabRegistry& LabRegistry::shared() {
  static std::once_flag once;
  static LabRegistry registry;
  std::call_once(once, [] { registry = decode_lab_registry(tonvel_bridge::TonvelLibrary::registry_json()); });
  return registry;
}

const LabEngine* LabRegistry::engine(std::string_view model) const {
  return first_named(engines, &LabEngine::model, model);
}
const LabPatchNode* LabRegistry::node(std::string_view kind) const {
  return first_named(patch_nodes, &LabPatchNode::kind, kind);
}
const LabEffect* LabRegistry::effect(std::string_view kind) const {
  return first_named(effects, &LabEffect::kind, kind);
}

std::size_t hash_value(const LabPreset& p) {
  std::size_t seed = 0;
  tonvel_bridge::hash_into(seed, p.name);
  tonvel_bridge::hash_into(seed, p.doc);
  tonvel_bridge::hash_into(seed, p.values);
  tonvel_bridge::hash_into(seed, p.choices);
  return seed;
}

std::size_t hash_value(const LabEngine& e) {
  std::size_t seed = 0;
  for (const std::string* text : {&e.model, &e.title, &e.family, &e.method, &e.doc})
    tonvel_bridge::hash_into(seed, *text);
  tonvel_bridge::hash_into(seed, e.range);
  tonvel_bridge::hash_into(seed, e.params);
  tonvel_bridge::hash_into(seed, e.presets);
  tonvel_bridge::hash_into(seed, e.articulations);
  tonvel_bridge::hash_into(seed, e.pitched);
  return seed;
}

std::size_t hash_value(const LabEffect& e) {
  std::size_t seed = 0;
  for (const std::string* text : {&e.kind, &e.title, &e.category, &e.doc}) tonvel_bridge::hash_into(seed, *text);
  tonvel_bridge::hash_into(seed, e.params);
  tonvel_bridge::hash_into(seed, e.presets);
  tonvel_bridge::hash_into(seed, e.default_mix);
  return seed;
}

std::size_t hash_value(const LabPort& p) {
  std::size_t seed = 0;
  tonvel_bridge::hash_into(seed, p.name);
  tonvel_bridge::hash_into(seed, p.unit);
  tonvel_bridge::hash_into(seed, p.default_value);
  tonvel_bridge::hash_into(seed, p.min);
  tonvel_bridge::hash_into(seed, p.max);
  tonvel_bridge::hash_into(seed, p.constant_only);
  tonvel_bridge::hash_into(seed, p.doc);
  return seed;
}

std::size_t hash_value(const LabPatchNode& n) {
  std::size_t seed = 0;
  for (const std::string* text : {&n.kind, &n.title, &n.category, &n.doc}) tonvel_bridge::hash_into(seed, *text);
  tonvel_bridge::hash_into(seed, n.ports);
  tonvel_bridge::hash_into(seed, n.output_rate);
  return seed;
}

}  // namespace tonvel_ui::core
