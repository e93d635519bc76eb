#include "tonvel_bridge/registry.hpp"

#include "record_fields.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;

Read<PresetDescription> read_preset(JsonValue v);
Read<PatchPortDescription> read_port(JsonValue v);

constexpr std::array kParamFields{
    field::required<&ParamDescription::name, read_string>("name"),
    field::required<&ParamDescription::unit, read_string>("unit"),
    field::required<&ParamDescription::min, read_number>("min"),
    field::required<&ParamDescription::max, read_number>("max"),
    field::required<&ParamDescription::default_value, read_number>("default"),
    field::optional<&ParamDescription::default_choice, read_string>("default_choice"),
    field::optional<&ParamDescription::choices, read_list<read_string>>("choices"),
    field::required<&ParamDescription::automatable, read_bool>("automatable"),
    field::required<&ParamDescription::doc, read_string>("doc"),
};
constexpr auto kParamRows = field::rows(kParamFields);

constexpr std::array kPresetFields{
    field::required<&PresetDescription::name, read_string>("name"),
    field::required<&PresetDescription::doc, read_string>("doc"),
};
constexpr auto kPresetRows = field::rows(kPresetFields);

constexpr std::array kEngineFields{
    field::required<&EngineDescription::model, read_string>("model"),
    field::required<&EngineDescription::title, read_string>("title"),
    field::required<&EngineDescription::family, read_string>("family"),
    field::required<&EngineDescription::method, read_string>("method"),
    field::required<&EngineDescription::doc, read_string>("doc"),
    field::required<&EngineDescription::range, read_list<read_i64>>("range"),
    field::required<&EngineDescription::params, read_list<read_param_description>>("params"),
    field::required<&EngineDescription::presets, read_list<read_preset>>("presets"),
    field::required<&EngineDescription::articulations, read_list<read_string>>("articulations"),
    field::required<&EngineDescription::pitched, read_bool>("pitched"),
};
constexpr auto kEngineRows = field::rows(kEngineFields);

constexpr std::array kEffectFields{
    field::required<&EffectDescription::kind, read_string>("kind"),
    field::required<&EffectDescription::title, read_string>("title"),
    field::required<&EffectDescription::category, read_string>("category"),
    field::required<&EffectDescription::doc, read_string>("doc"),
    field::required<&EffectDescription::params, read_list<read_param_description>>("params"),
    field::required<&EffectDescription::presets, read_list<read_preset>>("presets"),
    field::required<&EffectDescription::default_mix, read_number>("default_mix"),
};
constexpr auto kEffectRows = field::rows(kEffectFields);

using Port = PatchPortDescription;
constexpr std::array kPortFields{
    field::required<&Port::name, read_string>("name"),
    field::required<&Port::unit, read_string>("unit"),
    field::required<&Port::default_value, read_number>("default"),
    field::required<&Port::min, read_number>("min"),
    field::required<&Port::max, read_number>("max"),
    field::required<&Port::constant_only, read_bool>("constant_only"),
    field::required<&Port::doc, read_string>("doc"),
};
constexpr auto kPortRows = field::rows(kPortFields);

constexpr std::array kNodeFields{
    field::required<&PatchNodeDescription::kind, read_string>("kind"),
    field::required<&PatchNodeDescription::title, read_string>("title"),
    field::required<&PatchNodeDescription::category, read_string>("category"),
    field::required<&PatchNodeDescription::doc, read_string>("doc"),
    field::required<&PatchNodeDescription::ports, read_list<read_port>>("ports"),
    field::required<&PatchNodeDescription::output_rate, read_string>("output_rate"),
};
constexpr auto kNodeRows = field::rows(kNodeFields);

constexpr std::array kRegistryFields{
    field::required<&TonvelRegistry::engines, read_list<read_engine_description>>("engines"),
    field::required<&TonvelRegistry::effects, read_list<read_effect_description>>("effects"),
    field::required<&TonvelRegistry::patch_nodes, read_list<read_patch_node_description>>("patch_nodes"),
};
constexpr auto kRegistryRows = field::rows(kRegistryFields);

Read<PresetDescription> read_preset(JsonValue v) { return read_record(v, "PresetDescription", kPresetRows); }
Read<PatchPortDescription> read_port(JsonValue v) { return read_record(v, "PatchPortDescription", kPortRows); }

}  // namespace

std::expected<TonvelRegistry, std::string> read_registry(JsonValue v) {
  return read_record(v, "TonvelRegistry", kRegistryRows);
}
std::expected<EngineDescription, std::string> read_engine_description(JsonValue v) {
  return read_record(v, "EngineDescription", kEngineRows);
}
std::expected<EffectDescription, std::string> read_effect_description(JsonValue v) {
  return read_record(v, "EffectDescription", kEffectRows);
}
std::expected<ParamDescription, std::string> read_param_description(JsonValue v) {
  return read_record(v, "ParamDescription", kParamRows);
}
std::expected<PatchNodeDescription, std::string> read_patch_node_description(JsonValue v) {
  return read_record(v, "PatchNodeDescription", kNodeRows);
}

void write_json(JsonWriter& w, const TonvelRegistry& r) { field::write(w, r, kRegistryFields); }
void write_json(JsonWriter& w, const EngineDescription& r) { field::write(w, r, kEngineFields); }
void write_json(JsonWriter& w, const EffectDescription& r) { field::write(w, r, kEffectFields); }
void write_json(JsonWriter& w, const ParamDescription& r) { field::write(w, r, kParamFields); }
void write_json(JsonWriter& w, const PresetDescription& r) { field::write(w, r, kPresetFields); }
void write_json(JsonWriter& w, const PatchNodeDescription& r) { field::write(w, r, kNodeFields); }
void write_json(JsonWriter& w, const PatchPortDescription& r) { field::write(w, r, kPortFields); }

std::size_t hash_value(const EngineDescription& r) { return field::hash(r, kEngineFields); }
std::size_t hash_value(const EffectDescription& r) { return field::hash(r, kEffectFields); }
std::size_t hash_value(const ParamDescription& r) { return field::hash(r, kParamFields); }
std::size_t hash_value(const PresetDescription& r) { return field::hash(r, kPresetFields); }
std::size_t hash_value(const PatchNodeDescription& r) { return field::hash(r, kNodeFields); }
std::size_t hash_value(const PatchPortDescription& r) { return field::hash(r, kPortFields); }

}  // namespace tonvel_bridge
