#pragma once
// Parameter values of instruments and effects, as the source sets them.

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tonvel_ir::music {

// A number in the parameter's registry unit.
using NumberValue = double;
// The numbers of a hertz_list or scalar_list parameter.
using ListValue = std::vector<double>;
// One of a choice parameter's choice names.
using ChoiceValue = std::string;

using ParamValue = std::variant<NumberValue, ListValue, ChoiceValue>;

// Parameter name to value, in byte order of the names.
using ParamMap = std::map<std::string, ParamValue>;

}  // namespace tonvel_ir::music
