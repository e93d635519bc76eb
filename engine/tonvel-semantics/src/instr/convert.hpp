#pragma once
// The one conversion of language values into the numbers, lists and choices
// that registry parameters ask for. Instrument members, effect arguments,
// patch-node ports, strip settings and automation all go through it, so a
// value is accepted or refused with the same words everywhere.

#include <optional>
#include <string_view>

#include "eval/evaluator.hpp"
#include "tonvel_ir/music/params.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_semantics::instr {

using tonvel_ir::diag::Span;
using tonvel_ir::music::ParamMap;
using tonvel_ir::music::ParamValue;
using tonvel_ir::registry::ParamDesc;
using tonvel_ir::registry::ParamUnit;
using tonvel_ir::registry::PresetDesc;

// The expected-value text of a unit in messages: "a frequency (Hz, kHz)".
std::string_view expected_text(ParamUnit unit);
// The suffix range messages and unit suggestions append: "Hz", "dB", or "".
std::string_view unit_suffix(ParamUnit unit);

// A value as a number in `unit`, or nothing after reporting T3005/T3006 at
// `span`; `label` names what is being set ("parameter 'cutoff' of model
// 'synth'"). Durations become seconds at the tempo set at the start.
std::optional<double> canonical(eval::Evaluator& a, ParamUnit unit, const value::Value& v,
                                Span span, std::string_view label);

// Reports T3005 when min < max and the value lies outside [min, max];
// returns whether it reported.
bool check_range(eval::Evaluator& a, std::string_view label, ParamUnit unit, Span span,
                 double value, double min, double max);

// A value for one descriptor (lists, choices and numbers), or nothing after
// reporting. `context` is "model 'synth'" or "effect 'delay'".
std::optional<ParamValue> convert_param(eval::Evaluator& a, std::string_view context,
                                        const ParamDesc& desc, const value::Value& v, Span span);

// Copies a preset's numbers, then its choices, into the map; later stores
// replace earlier values. Nothing is checked against the descriptors.
void apply_preset(ParamMap& params, const PresetDesc& preset);

}  // namespace tonvel_semantics::instr
