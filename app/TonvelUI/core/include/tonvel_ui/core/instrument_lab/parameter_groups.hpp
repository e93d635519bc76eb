#pragma once
// The inspector's parameters: an engine's parameters sorted into groups by
// the first part of their dotted names, and the control each one gets with
// the draft's value in it.

#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/instrument_lab/instrument_draft.hpp"
#include "tonvel_ui/core/lab_registry.hpp"

namespace tonvel_ui::core {

inline constexpr std::string_view kGeneralGroup = "general";

struct ParameterGroup {
  std::string name;
  // In registry order; never empty.
  std::vector<const LabParam*> params;
};

// Every parameter in one group: a dotted name in its first non-empty part
// ("envelope.release" → envelope); a plain name that another parameter
// extends with "." in its own name's group; anything else (a name of dots
// only too) in "general". Groups in the order their names first occur.
std::vector<ParameterGroup> parameter_groups(const LabEngine& engine);

enum class ParamRowKind {
  // A name source cannot write: shown, set by presets only.
  readOnly,
  choice,
  list,
  slider,
};

// One parameter's row with what the draft holds for it.
struct ParamRowModel {
  const LabParam* param = nullptr;
  ParamRowKind kind = ParamRowKind::slider;
  // The draft sets the parameter (a choice, a list or a value).
  bool touched = false;
  // The slider's value: the draft's, else the parameter's default.
  double value = 0;
  // The picker's choice: the draft's, else the default choice, else empty.
  std::string choice;
  // The list field's values: the draft's list, else none.
  std::vector<double> list;
};

ParamRowModel param_row(const LabParam& param, const InstrumentDraft& draft);

// The note of a read-only row.
inline constexpr std::string_view kPresetOnlyNote =
    "set by presets only \u2014 this name cannot be written in Tonvel 0.1";

}  // namespace tonvel_ui::core
