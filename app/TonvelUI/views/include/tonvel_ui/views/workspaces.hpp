#pragma once
// The workspace host's one table: for each workspace, the factory of its
// view. The window builds the view of the workspace its model shows, anew
// at every switch, from the window's parts alone. A workspace whose view is
// not built yet shows an empty state saying so.

#include <span>

#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/views/window_parts.hpp"

class QWidget;

namespace tonvel_ui::views {

using WorkspaceFactory = QWidget* (*)(const WindowParts& parts);

struct WorkspaceRow {
  core::Space space;
  // Null until the workspace exists.
  WorkspaceFactory make;
};

// One row per workspace, in the workspaces' order.
std::span<const WorkspaceRow> workspace_table();

// A new view of `space` over the window's parts (the caller owns it); its
// objectName is "workspace-" and the workspace's identifier.
QWidget* make_workspace(core::Space space, const WindowParts& parts);

}  // namespace tonvel_ui::views
