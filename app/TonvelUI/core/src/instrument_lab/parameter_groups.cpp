/*
 * Sorts an engine's parameters into named groups for the lab's panels, and builds the row model a
 * panel shows for one parameter. A dotted name is grouped by its first non-empty segment. An
 * undotted name heads its own group only when another parameter extends it with a dot; otherwise
 * it joins the general group. Groups keep the order in which their first parameter appears, and
 * their parameters keep engine order.
 */
#include "tonvel_ui/core/instrument_lab/parameter_groups.hpp"

#include <algorithm>

#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"

namespace tonvel_ui::core {

namespace {

std::string group_of(const LabParam& param, const LabEngine& engine) {
  const std::string& name = param.name;
  if (name.find('.') != std::string::npos) {
    std::size_t from = 0;
    while (from <= name.size()) {
      std::size_t dot = name.find('.', from);
      if (dot == std::string::npos) dot = name.size();
      // Leading dots are skipped, so "filter.cutoff" and ".filter.cutoff" both give "filter". A
      // name made only of dots gives the general group.
      if (dot > from) return name.substr(from, dot - from);
      from = dot + 1;
    }
    return std::string(kGeneralGroup);
  }
  const std::string prefix = name + ".";
  const bool extended = std::any_of(engine.params.begin(), engine.params.end(),
                                    [&](const LabParam& other) { return other.name.starts_with(prefix); });
  // For example, "filter" alongside "filter.q" forms the group "filter", while "gain" with no
  // "gain.*" sibling goes to general.
  return extended ? name : std::string(kGeneralGroup);
}

}  // namespace

std::vector<ParameterGroup> parameter_groups(const LabEngine& engine) {
  std::vector<ParameterGroup> groups;
  for (const LabParam& param : engine.params) {
    std::string name = group_of(param, engine);
    auto at = std::find_if(groups.begin(), groups.end(), [&](const ParameterGroup& g) { return g.name == name; });
    if (at == groups.end()) {
      groups.push_back({std::move(name), {}});
      at = groups.end() - 1;
    }
    // Rows point into engine.params, so the groups stay valid only while that vector is alive and
    // unchanged.
    at->params.push_back(&param);
  }
  return groups;
}

ParamRowModel param_row(const LabParam& param, const InstrumentDraft& draft) {
  ParamRowModel row;
  row.param = &param;
  // Parameters that cannot be written get a read-only row with no value filled in.
  if (!InstrumentSource::is_writable(param.name)) {
    row.kind = ParamRowKind::readOnly;
    return row;
  }
  if (param.unit == "choice") {
    row.kind = ParamRowKind::choice;
    const auto chosen = draft.choices.find(param.name);
    row.touched = chosen != draft.choices.end();
    // touched tells whether the draft overrides the default. An untouched choice shows the
    // parameter's default, or empty text when it has none.
    row.choice = row.touched ? chosen->second : param.default_choice.value_or(std::string());
    return row;
  }
  if (param.unit == "hertz_list" || param.unit == "scalar_list") {
    row.kind = ParamRowKind::list;
    const auto list = draft.lists.find(param.name);
    row.touched = list != draft.lists.end();
    // An untouched list stays empty, because lists carry no default here.
    if (row.touched) row.list = list->second;
    return row;
  }
  row.kind = ParamRowKind::slider;
  const auto value = draft.values.find(param.name);
  row.touched = value != draft.values.end();
  row.value = row.touched ? value->second : param.default_value;
  return row;
}

}  // namespace tonvel_ui::core
