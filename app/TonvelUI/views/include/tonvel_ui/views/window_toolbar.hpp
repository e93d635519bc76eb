#pragma once
// The document window's toolbar: the workspace picker on the leading side,
// the transport in the centre, and the run-state badge with Compile and
// Render on the trailing side. It keeps no state: it reads the model, and
// every button runs its command through the window's runner, as the menus
// do.

#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class CommandRunner;
class RunStateBadge;
class ToolbarButton;
class TransportControls;

class WindowToolbar : public QWidget {
  Q_OBJECT

 public:
  // Reads the window's space from `model`, which holds it.
  WindowToolbar(models::DocumentModel& model, CommandRunner& commands, QWidget* parent = nullptr);

  QWidget* picker() const { return picker_; }
  // The picker's option of workspace i (in the workspaces' order).
  QAbstractButton* picker_option(int i) const;
  TransportControls* transport() const { return transport_; }
  RunStateBadge* badge() const { return badge_; }
  ToolbarButton* compile_button() const { return compile_; }
  ToolbarButton* render_button() const { return render_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void sync_picker();

  models::DocumentModel& model_;
  QWidget* picker_;
  QButtonGroup* options_;
  TransportControls* transport_;
  RunStateBadge* badge_;
  ToolbarButton* compile_;
  ToolbarButton* render_;
};

}  // namespace tonvel_ui::views
