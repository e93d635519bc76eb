#pragma once
// The compose mode of the assistant workspace: a whole program written from
// a description, repaired from its diagnostics, measured, heard, and then
// opened or placed into the document. The assistant workspace shows what
// this builds whenever its mode is compose.

#include "tonvel_ui/views/window_parts.hpp"

class QWidget;

namespace tonvel_ui::views {

// Builds the compose view for the window that lends `parts`.
QWidget* make_compose_view(const WindowParts& parts, QWidget* parent);

}  // namespace tonvel_ui::views
