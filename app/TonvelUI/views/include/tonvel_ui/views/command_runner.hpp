#pragma once
// The window's one runner of the command table's rows. The menu bar, the
// command palette, the toolbar and the workspaces all run a command through
// it, so that a command does the same wherever it is chosen; what it does
// is written once, in the runner's one switch over the commands. The
// program layer implements it (some commands open documents or quit); the
// views only call it.

#include "tonvel_ui/core/commands.hpp"

namespace tonvel_ui::views {

class CommandRunner {
 public:
  // Runs a row of the command table.
  virtual void run(const core::CommandRow& row) = 0;
  // What the rows' titles, marks and enabled states read of the window now.
  virtual core::CommandContext command_context() const = 0;

  // The row of a command that has one row.
  void run(core::Command command) { run(core::command_row(command)); }

 protected:
  ~CommandRunner() = default;
};

}  // namespace tonvel_ui::views
