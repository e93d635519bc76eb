#pragma once
// The shared vibrato parameters of the sustained engines.

#include <vector>

#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::common {

// `vibrato.rate`, `vibrato.depth` and `vibrato.delay` with these defaults.
std::vector<tonvel_ir::registry::ParamDesc> vibrato_params(double rate, double depth, double delay);

}  // namespace tonvel_instruments::engines::common
