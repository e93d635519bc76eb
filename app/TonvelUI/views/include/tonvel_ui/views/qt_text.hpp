#pragma once
// The core's UTF-8 texts as Qt strings, for the views that show them: the
// design system's one conversion, under the views' names.

#include "tonvel_design/widgets/qt_text.hpp"

namespace tonvel_ui::views {

using tonvel_design::widgets::qt_text;

}  // namespace tonvel_ui::views
