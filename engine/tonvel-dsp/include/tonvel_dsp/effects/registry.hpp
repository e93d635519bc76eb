#pragma once
// The catalogue of effects: the eighteen descriptors in their fixed order,
// the factory that builds an effect by its registry name, and the two
// builders every effect's descriptor function is written with.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects {

using tonvel_ir::registry::EffectDesc;
using tonvel_ir::registry::ParamDesc;
using tonvel_ir::registry::ParamUnit;
using tonvel_ir::registry::PresetDesc;

// One value of a preset: a parameter name and its number.
struct PresetRow {
  std::string_view name;
  double value;
};

// An effect descriptor with copies of the four texts and the given lists.
// The fixed delay at a rate is floor(latency_seconds · rate + 0.5) +
// latency_samples frames.
EffectDesc desc(std::string_view name, std::string_view title, std::string_view category,
                std::string_view doc, double latency_seconds, double default_mix,
                std::vector<ParamDesc> params, std::vector<PresetDesc> presets,
                uint32_t latency_samples);

// A preset whose values are the rows, copied in order; effect presets carry
// no choices.
PresetDesc preset(std::string_view name, std::string_view doc, std::span<const PresetRow> rows);
PresetDesc preset(std::string_view name, std::string_view doc,
                  std::initializer_list<PresetRow> rows);

// Sets every parameter of the effect to its default in `d`, in order:
// set_param for numeric parameters (and choices without a default choice),
// set_choice with the default's position (0 when it is not a choice) for
// the others.
void apply_defaults(effect::Effect& fx, const EffectDesc& d);

// The descriptors of every effect in registry order, built anew on each call.
std::vector<EffectDesc> descriptors();

// The effect of exactly that registry name (byte for byte) with every
// parameter set to its descriptor default through set_param / set_choice,
// not yet prepared (it assumes 48000 Hz until prepare). nullptr for any other
// name.
effect::EffectPtr create(std::string_view name);

}  // namespace tonvel_dsp::effects

namespace tonvel_dsp::effect {

// The entry points the rest of the engine uses; they forward to
// effects::descriptors and effects::create.
std::vector<tonvel_ir::registry::EffectDesc> effect_registry();
EffectPtr create_effect(std::string_view name);

}  // namespace tonvel_dsp::effect
