#pragma once
// The short names under which the views reach the design system: `td::` its
// vocabulary, `tw::` its widgets and their Qt conversions.

#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_design::widgets {}

namespace tonvel_ui::views {
namespace tw = tonvel_design::widgets;
}  // namespace tonvel_ui::views
