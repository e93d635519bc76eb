#pragma once
// The run state lives in core, where the badge rule reads it; the models
// name it as their own.

#include "tonvel_ui/core/run_state.hpp"

namespace tonvel_ui::models {
using core::RunState;
}  // namespace tonvel_ui::models
