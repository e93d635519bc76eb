#pragma once
// Parameter resolution: an `InstrumentSpec`'s named values (and its
// preset) checked against an engine descriptor and turned into the engine's
// `Resolved` set, with the exact messages the user sees when something does
// not fit. Also the preset builder the engine descriptors share.

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "params/resolved.hpp"
#include "tonvel_ir/music/instrument.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::params {

using tonvel_ir::music::InstrumentSpec;
using tonvel_ir::registry::EngineDesc;
using tonvel_ir::registry::ParamDesc;
using tonvel_ir::registry::PresetDesc;

// Defaults, then the "preset" entry's values (unclamped), then every other
// entry in byte order of its name (numbers clamped). The first problem ends
// it with the message for the user.
[[nodiscard]] std::expected<Resolved, std::string> resolve(const EngineDesc& desc, const InstrumentSpec& spec);

// The `InstrumentSpec`'s list value for `name`, element by element as 32-bit
// floats; empty when the name is absent or its value is not a list.
std::vector<float> list(const InstrumentSpec& spec, std::string_view name);

// A preset with copies of every text, the lists kept in the given order.
PresetDesc preset(std::string_view name, std::string_view doc,
                  const std::vector<std::pair<std::string_view, double>>& values,
                  const std::vector<std::pair<std::string_view, std::string_view>>& choices = {});

}  // namespace tonvel_instruments::params
