#include "tonvel_bridge/registry.hpp"

#include "record_fields.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;

Read<PresetDescription> read_preset(JsonValue v);
Read<PatchPortDescription> read_port(JsonValue v);

using P = ParamDescription;
constexpr std::array kParamFields{
    field::required<&P::name, read_string>("name"),
    field::required<&P::unit, read_string>("unit"),
    field::required<&P::min, read_number>("min"),
    field::required<&P::max, read_number>("max"),
    field::required<&P::default_value, read_number>("default"),
    field::optional<&P::default_choice, read_string>("default_choice"),
    field::optional<&P::choices, read_list<read_string>>("choices"),
    field::required<&P::automatable, read_bool>("automatable"),
    field::required<&P::doc, read_string>("doc"),
};
constexpr auto kParamRows = field::rows(kParamFields);

constexpr std::array kPresetFields{
    field::required<&PresetDescription::name, read_string>("name"),
    field::required<&PresetDescription::doc, read_string>("doc"),
};
constexpr auto kPresetRows = field::rows(kPresetFields);

using E = EngineDescription;
constexpr std::array kEngineFields{
    field::required<&E::model, read_string>("model"),
    field::required<&E::title, read_string>("title"),
    field::required<&E::family, read_string>("family"),
    field::required<&E::method, read_string>("method"),
    field::required<&E::doc, read_string>("doc"),
    field::required<&E::range, read_list<read_i64>>("range"),
    field::required<&E::params, read_list<read_param_description>>("params"),
    field::required<&E::presets, read_list<read_preset>>("presets"),
    field::required<&E::articulations, read_list<read_string>>("articulations"),
    field::required<&E::pitched, read_bool>("pitched"),
};
constexpr auto kEngineRows = field::rows(kEngineFields);

using F = EffectDescription;
constexpr std::array kEffectFields{
    field::required<&F::kind, read_string>("kind"),
    field::required<&F::title, read_string>("title"),
    field::required<&F::category, read_string>("category"),
    field::required<&F::doc, read_string>("doc"),
    field::required<&F::params, read_list<read_param_description>>("params"),
    field::required<&F::presets, read_list<read_preset>>("presets"),
    field::required<&F::default_mix, read_number>("default_mix"),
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

using N = PatchNodeDescription;
constexpr std::array kNodeFields{
    field::required<&N::kind, read_string>("kind"),
    field::required<&N::title, read_string>("title"),
    field::required<&N::category, read_string>("category"),
    field::required<&N::doc, read_string>("doc"),
    field::required<&N::ports, read_list<read_port>>("ports"),
    field::required<&N::output_rate, read_string>("output_rate"),
};
constexpr auto kNodeRows = field::rows(kNodeFields);

using R = TonvelRegistry;
constexpr std::array kRegistryFields{
    field::required<&R::engines, read_list<read_engine_description>>("engines"),
    field::required<&R::effects, read_list<read_effect_description>>("effects"),
    field::required<&R::patch_nodes, read_list<read_patch_node_description>>("patch_nodes"),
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
