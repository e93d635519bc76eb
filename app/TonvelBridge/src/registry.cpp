/*
 * Reads the tonvel registry and the descriptions nested in it, and writes and hashes each
 * description, all from one field table per record type. Each Table specialisation gives the name
 * used in reader messages and a table templated on the read rules, so one record type can be read
 * under kRegistryRules or kLabRegistryRules. read_one builds a record's reader rows for a rules
 * value and hands them, with the rules, to read_record. Nested records are read by read_one of the
 * inner type under the same rules, so the outer rules reach every level. Writing and hashing
 * always use the table made with kRegistryRules.
 */
#include "tonvel_bridge/registry.hpp"

#include "record_fields.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;
using tonvel_base::RecordRules;

// The table of each record, whose readers depend on the rules it is read
// by, and the name its reader's messages use. Writing and hashing use the
// rows as the library's rules make them.
template <typename Record>
struct Table;

// Declared ahead of the tables because their rows name read_one as the reader of nested records,
// while its body needs the Table specialisations to exist.
template <typename Record, RecordRules Rules>
Read<Record> read_one(JsonValue v);

// The reader of a 64-bit float and of a 64-bit integer under `Rules`.
template <RecordRules Rules>
constexpr auto kNumber = Rules.null_numbers_are_nan ? &read_number : &tonvel_base::read_f64;
// Used for an engine's range items, so whole numbers in a registry follow the same rules value as
// its floats and nested records.
template <RecordRules Rules>
constexpr auto kWhole = tonvel_base::integer_reader<std::int64_t, Rules>();

// A preset's map: a list of [name, value] lists, each value read by
// `ReadValue`; items past the second are not read and a later name wins.
// Anything but a list gives the empty map; a list holding anything but such
// pairs fails.
template <typename Value, auto ReadValue>
Read<std::map<std::string, Value>> read_pairs(JsonValue list) {
  std::map<std::string, Value> out;
  // A null or missing key never gets here, since the optional field reads both as absent; any
  // other non-array, such as a string, gives a present but empty map.
  if (list.kind() != JsonKind::Array) return out;
  for (JsonValue pair : list.children()) {
    // Example: [["gain", 0.5], "x"] fails on "x" with the library's invalid-type message, and no
    // partial map is returned.
    if (pair.kind() != JsonKind::Array) {
      return std::unexpected(tonvel_base::invalid_type(pair, "a [name, value] pair"));
    }
    // A one-item pair fails; with [["gain", 0.5, 1]] the third item is never read and gain is 0.5.
    if (pair.size() < 2) return std::unexpected(tonvel_base::invalid_length(pair.size(), "2 items"));
    auto items = pair.children();
    auto name = read_string(items[0]);
    if (!name) return std::unexpected(std::move(name.error()));
    auto value = ReadValue(items[1]);
    if (!value) return std::unexpected(std::move(value.error()));
    // Example: [["a", 1], ["a", 2]] leaves a single entry, a = 2.
    out.insert_or_assign(std::move(*name), std::move(*value));
  }
  return out;
}

// A preset's map written back as the list of pairs it was read from.
template <typename Map>
void write_pairs(JsonWriter& w, const Map& map) {
  // Pairs come out in the map's sorted key order, not the order they were read in, and duplicates
  // have already collapsed: [["b", 1], ["a", 2]] writes back as [["a", 2], ["b", 1]].
  w.begin_array();
  for (const auto& [name, value] : map) {
    w.begin_array();
    w.string(name);
    write_value(w, value);
    w.end_array();
  }
  w.end_array();
}
// Plain functions, because a field's writer is stored as a pointer taking the writer and the whole
// record, which the map template write_pairs does not match. field::write calls them only when the
// optional map is present.
void write_preset_values(JsonWriter& w, const PresetDescription& p) { write_pairs(w, p.values); }
void write_preset_choices(JsonWriter& w, const PresetDescription& p) { write_pairs(w, p.choices); }

template <>
struct Table<ParamDescription> {
  static constexpr std::string_view kName = "ParamDescription";
  // A variable template over the rules, so each rules value gets its own constant array; only the
  // rows whose reader depends on R, such as min, max and default through kNumber, differ between
  // them.
  template <RecordRules R>
  static constexpr std::array kFields{
      field::required<&ParamDescription::name, read_string>("name"),
      field::required<&ParamDescription::unit, read_string>("unit"),
      field::required<&ParamDescription::min, kNumber<R>>("min"),
      field::required<&ParamDescription::max, kNumber<R>>("max"),
      field::required<&ParamDescription::default_value, kNumber<R>>("default"),
      field::optional<&ParamDescription::default_choice, read_string>("default_choice"),
      field::optional<&ParamDescription::choices, read_list<read_string>>("choices"),
      field::required<&ParamDescription::automatable, read_bool>("automatable"),
      field::required<&ParamDescription::doc, read_string>("doc"),
  };
};

// doc is defaulted: always written, and whether reading may leave it at its default depends on the
// rules. values and choices use the pair reader and writer rather than their type's plain form.
template <>
struct Table<PresetDescription> {
  static constexpr std::string_view kName = "PresetDescription";
  template <RecordRules R>
  static constexpr std::array kFields{
      field::required<&PresetDescription::name, read_string>("name"),
      field::defaulted<&PresetDescription::doc, read_string>("doc"),
      field::optional<&PresetDescription::values, read_pairs<double, kNumber<R>>,
                      &write_preset_values>("values"),
      field::optional<&PresetDescription::choices, read_pairs<std::string, read_string>,
                      &write_preset_choices>("choices"),
  };
};

// params and presets are read through read_one with this table's R, so a lab-rules read applies
// the lab rules inside every parameter and preset too.
template <>
struct Table<EngineDescription> {
  static constexpr std::string_view kName = "EngineDescription";
  template <RecordRules R>
  static constexpr std::array kFields{
      field::required<&EngineDescription::model, read_string>("model"),
      field::required<&EngineDescription::title, read_string>("title"),
      field::required<&EngineDescription::family, read_string>("family"),
      field::required<&EngineDescription::method, read_string>("method"),
      field::required<&EngineDescription::doc, read_string>("doc"),
      field::required<&EngineDescription::range, read_list<kWhole<R>>>("range"),
      field::required<&EngineDescription::params, read_list<read_one<ParamDescription, R>>>("params"),
      field::required<&EngineDescription::presets, read_list<read_one<PresetDescription, R>>>("presets"),
      field::required<&EngineDescription::articulations, read_list<read_string>>("articulations"),
      field::required<&EngineDescription::pitched, read_bool>("pitched"),
  };
};

template <>
struct Table<EffectDescription> {
  static constexpr std::string_view kName = "EffectDescription";
  template <RecordRules R>
  static constexpr std::array kFields{
      field::required<&EffectDescription::kind, read_string>("kind"),
      field::required<&EffectDescription::title, read_string>("title"),
      field::required<&EffectDescription::category, read_string>("category"),
      field::required<&EffectDescription::doc, read_string>("doc"),
      field::required<&EffectDescription::params, read_list<read_one<ParamDescription, R>>>("params"),
      field::required<&EffectDescription::presets, read_list<read_one<PresetDescription, R>>>("presets"),
      field::required<&EffectDescription::default_mix, kNumber<R>>("default_mix"),
  };
};

// The JSON key "default" maps to default_value; rows are written in table order, so a port's
// default comes before min and max, unlike a parameter's.
template <>
struct Table<PatchPortDescription> {
  using Port = PatchPortDescription;
  static constexpr std::string_view kName = "PatchPortDescription";
  template <RecordRules R>
  static constexpr std::array kFields{
      field::required<&Port::name, read_string>("name"),
      field::required<&Port::unit, read_string>("unit"),
      field::required<&Port::default_value, kNumber<R>>("default"),
      field::required<&Port::min, kNumber<R>>("min"),
      field::required<&Port::max, kNumber<R>>("max"),
      field::required<&Port::constant_only, read_bool>("constant_only"),
      field::required<&Port::doc, read_string>("doc"),
  };
};

template <>
struct Table<PatchNodeDescription> {
  static constexpr std::string_view kName = "PatchNodeDescription";
  template <RecordRules R>
  static constexpr std::array kFields{
      field::required<&PatchNodeDescription::kind, read_string>("kind"),
      field::required<&PatchNodeDescription::title, read_string>("title"),
      field::required<&PatchNodeDescription::category, read_string>("category"),
      field::required<&PatchNodeDescription::doc, read_string>("doc"),
      field::required<&PatchNodeDescription::ports, read_list<read_one<PatchPortDescription, R>>>("ports"),
      field::required<&PatchNodeDescription::output_rate, read_string>("output_rate"),
  };
};

// The top-level record read by read_registry_by; each of its lists is read through read_one under
// the same rules.
template <>
struct Table<TonvelRegistry> {
  static constexpr std::string_view kName = "TonvelRegistry";
  template <RecordRules R>
  static constexpr std::array kFields{
      field::required<&TonvelRegistry::engines, read_list<read_one<EngineDescription, R>>>("engines"),
      field::required<&TonvelRegistry::effects, read_list<read_one<EffectDescription, R>>>("effects"),
      field::required<&TonvelRegistry::patch_nodes, read_list<read_one<PatchNodeDescription, R>>>("patch_nodes"),
  };
};

template <typename Record, RecordRules Rules>
Read<Record> read_one(JsonValue v) {
  // A static constexpr local, so the rows for each record and rules pair are made once at compile
  // time. read_record also gets Rules, since whether defaulted rows such as a preset's doc are
  // required depends on them.
  static constexpr auto kRows = field::rows(Table<Record>::template kFields<Rules>);
  return read_record(v, Table<Record>::kName, kRows, Rules);
}

// Only the readers differ between rules values, while each row's present, write and hash functions
// depend only on the member, so a record's JSON and hash are the same whichever rules read it.
template <typename Record>
constexpr const auto& kWritten = Table<Record>::template kFields<kRegistryRules>;

}  // namespace

// Defined here and instantiated just below for kRegistryRules and kLabRegistryRules.
template <RecordRules Rules>
std::expected<TonvelRegistry, std::string> read_registry_by(JsonValue v) {
  return read_one<TonvelRegistry, Rules>(v);
}
template std::expected<TonvelRegistry, std::string> read_registry_by<kRegistryRules>(JsonValue);
template std::expected<TonvelRegistry, std::string> read_registry_by<kLabRegistryRules>(JsonValue);

// Every single-record reader here uses kRegistryRules; a lab-rules read is reached only through
// read_registry_by on a whole registry.
std::expected<TonvelRegistry, std::string> read_registry(JsonValue v) { return read_registry_by<kRegistryRules>(v); }
std::expected<EngineDescription, std::string> read_engine_description(JsonValue v) {
  return read_one<EngineDescription, kRegistryRules>(v);
}
std::expected<EffectDescription, std::string> read_effect_description(JsonValue v) {
  return read_one<EffectDescription, kRegistryRules>(v);
}
std::expected<ParamDescription, std::string> read_param_description(JsonValue v) {
  return read_one<ParamDescription, kRegistryRules>(v);
}
std::expected<PatchNodeDescription, std::string> read_patch_node_description(JsonValue v) {
  return read_one<PatchNodeDescription, kRegistryRules>(v);
}

// Keys come out in table order, and an absent optional member, such as a parameter without
// default_choice, is left out.
void write_json(JsonWriter& w, const TonvelRegistry& r) { field::write(w, r, kWritten<TonvelRegistry>); }
void write_json(JsonWriter& w, const EngineDescription& r) { field::write(w, r, kWritten<EngineDescription>); }
void write_json(JsonWriter& w, const EffectDescription& r) { field::write(w, r, kWritten<EffectDescription>); }
void write_json(JsonWriter& w, const ParamDescription& r) { field::write(w, r, kWritten<ParamDescription>); }
void write_json(JsonWriter& w, const PresetDescription& r) { field::write(w, r, kWritten<PresetDescription>); }
void write_json(JsonWriter& w, const PatchNodeDescription& r) { field::write(w, r, kWritten<PatchNodeDescription>); }
void write_json(JsonWriter& w, const PatchPortDescription& r) { field::write(w, r, kWritten<PatchPortDescription>); }

// The seed starts at the table's row count and every row is mixed in order, absent optional
// members included, so reordering rows changes the hash as well as the key order.
std::size_t hash_value(const EngineDescription& r) { return field::hash(r, kWritten<EngineDescription>); }
std::size_t hash_value(const EffectDescription& r) { return field::hash(r, kWritten<EffectDescription>); }
std::size_t hash_value(const ParamDescription& r) { return field::hash(r, kWritten<ParamDescription>); }
std::size_t hash_value(const PresetDescription& r) { return field::hash(r, kWritten<PresetDescription>); }
std::size_t hash_value(const PatchNodeDescription& r) { return field::hash(r, kWritten<PatchNodeDescription>); }
std::size_t hash_value(const PatchPortDescription& r) { return field::hash(r, kWritten<PatchPortDescription>); }

}  // namespace tonvel_bridge
