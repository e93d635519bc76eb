/*
 * Turns a static table of parameter rows into descriptors, one per row in row order, so index i of
 * the result describes row i's parameter.
 */
#include "tonvel_dsp/effects/param_table.hpp"

#include <string>

namespace tonvel_dsp::effects {

std::vector<ParamDesc> param_descs(std::span<const ParamRow> rows) {
  std::vector<ParamDesc> out;
  out.reserve(rows.size());
  for (const ParamRow& row : rows) {
    // Choice rows drop range and numeric default and keep default_choice instead.
    if (row.unit != ParamUnit::Choice) {
      out.push_back(ParamDesc::num(row.name, row.unit, row.automatable, row.doc, row.min, row.max,
                                   row.default_value));
      continue;
    }
    std::vector<std::string> choices(row.choices.begin(), row.choices.end());
    out.push_back(ParamDesc::choice(row.name, std::move(choices), row.default_choice, row.doc));
  }
  return out;
}

}  // namespace tonvel_dsp::effects
