#pragma once
// What a workspace's view does with the command table's rows of its own key
// context (the documentation's toolbar keys, the assistant's Compose and
// Stop). While the workspace shows, the window gives it those keys and its
// one runner hands such a row to the view; when the view declines, the
// runner runs the window's row whose key it took (Ctrl+. with no reply
// running stops the transport).

#include "tonvel_ui/core/commands.hpp"

namespace tonvel_ui::views {

class WorkspaceCommands {
 public:
  // Performs `row`, one of the workspace's own, and says so; false when
  // the command does nothing in the view's present state.
  virtual bool run_workspace_command(const core::CommandRow& row) = 0;

 protected:
  ~WorkspaceCommands() = default;
};

}  // namespace tonvel_ui::views
