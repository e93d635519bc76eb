#pragma once
// The wave lab workspace of a document window: the list of its twelve
// tools on the left ("wavelab-tools"), and on the right the source bar above
// the selected tool's view. Every tool reads the one signal source of the
// workspace the window keeps for this visit: the view starts a fresh one as
// it is made and ends it as it goes. Only the selected tool's view exists,
// built anew from the tool table at every pick. The chosen tool, the source
// and the refresh rate are stored settings, followed by every window.

#include <QWidget>

#include "tonvel_ui/views/window_parts.hpp"

class QListWidget;

namespace tonvel_ui::models {
class WaveLabWorkspace;
}

namespace tonvel_ui::views {

class WaveLabSourceBar;

class WaveLabSpace : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kListWidth = 176;

  // `reduce_motion`: the desktop asks for reduced motion.
  WaveLabSpace(const WindowParts& parts, bool reduce_motion, QWidget* parent = nullptr);
  ~WaveLabSpace() override;

  models::WaveLabWorkspace& workspace() const { return *workspace_; }
  QListWidget* tool_list() const { return list_; }
  WaveLabSourceBar* source_bar() const { return bar_; }
  // The selected tool's view.
  QWidget* tool_view() const { return tool_view_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void show_tool();
  void sync_list();

  WindowParts parts_;
  // This visit's workspace, kept by the window. A later visit may have
  // ended it; it is deleted only after this view.
  models::WaveLabWorkspace* workspace_ = nullptr;
  QListWidget* list_;
  WaveLabSourceBar* bar_;
  QWidget* content_;
  QWidget* tool_view_ = nullptr;
  bool shown_once_ = false;
};

}  // namespace tonvel_ui::views
