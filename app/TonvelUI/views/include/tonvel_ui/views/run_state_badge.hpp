#pragma once
// The document's run state as a coloured badge ("Ready", "Edited",
// "Playing last valid", "Rendering 42 %"…); objectName "run-state".

#include "tonvel_design/widgets/indicators.hpp"

namespace tonvel_ui::models {
class CompileCycle;
class DocumentProject;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class RunStateBadge : public tonvel_design::widgets::StatusBadge {
  Q_OBJECT

 public:
  RunStateBadge(const models::CompileCycle& cycle, const models::DocumentProject& project, QWidget* parent = nullptr);

  // The English text shown (before translation).
  QString text() const { return shown_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  const models::CompileCycle& cycle_;
  const models::DocumentProject& project_;
  QString shown_;
};

}  // namespace tonvel_ui::views
