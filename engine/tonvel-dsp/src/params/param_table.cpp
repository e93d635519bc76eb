#include "tonvel_dsp/params/param_table.hpp"

#include <string>

namespace tonvel_dsp::params {

// There is one record per row, in row order. Choice rows copy their choices into strings, and list
// units carry only a range. Every other unit becomes a number with its automatable flag and
// default.
std::vector<ParamDesc> param_descs(std::span<const ParamRow> rows) {
  std::vector<ParamDesc> out;
  out.reserve(rows.size());
  for (const ParamRow& row : rows) {
    switch (row.unit) {
      case ParamUnit::Choice: {
        std::vector<std::string> choices(row.choices.begin(), row.choices.end());
        out.push_back(ParamDesc::choice(row.name, std::move(choices), row.default_choice, row.doc));
        break;
      }
      case ParamUnit::HertzList:
      case ParamUnit::ScalarList:
        out.push_back(ParamDesc::list(row.name, row.unit, row.doc, row.min, row.max));
        break;
      default:
        out.push_back(ParamDesc::num(row.name, row.unit, row.automatable, row.doc, row.min,
                                     row.max, row.default_value));
        break;
    }
  }
  return out;
}

}  // namespace tonvel_dsp::params
