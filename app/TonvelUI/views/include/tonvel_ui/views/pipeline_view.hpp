#pragma once
// How the last compile went and what it cost: its state, the compiler's
// pipeline in one line, the time of each phase with a bar, the wall-clock
// total, the counters of the compiled program, and the diagnostics counted
// and grouped by code, each group leading to its first diagnostic in the
// code. Everything is read from the window's compile cycle after each
// compile and each edit; the page changes nothing but the reveal request.

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tonvel_design::widgets {
class StatusBadge;
class Readout;
}  // namespace tonvel_design::widgets

namespace tonvel_ui::models {
class CompileCycle;
class DocumentProject;
class SourceEdits;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class PlotCanvas;
class TokenLabel;
class CodeGroupButton;

class PipelineView final : public QWidget {
  Q_OBJECT

 public:
  PipelineView(const models::CompileCycle& cycle, const models::DocumentProject& project, models::SourceEdits& sources,
               QWidget* parent = nullptr);

  // For tests and pictures: what the page shows now.
  QString badge_text() const;
  QString total_text() const;
  std::vector<CodeGroupButton*> code_rows() const { return code_rows_; }

 private:
  void refresh();

  const models::CompileCycle& cycle_;
  const models::DocumentProject& project_;
  models::SourceEdits& sources_;

  QScrollArea* scroll_;
  tonvel_design::widgets::StatusBadge* badge_;
  tonvel_design::widgets::StatusBadge* cache_badge_;
  std::array<TokenLabel*, 4> phase_times_{};
  std::array<PlotCanvas*, 4> phase_bars_{};
  TokenLabel* total_;
  std::array<tonvel_design::widgets::Readout*, 7> counters_{};
  QWidget* errors_;
  QWidget* warnings_;
  QWidget* conflicts_;
  QVBoxLayout* code_list_;
  std::vector<CodeGroupButton*> code_rows_;
  double bar_scale_ = 1;
};

// One diagnostic code: the code, how many, and the first one's message; a
// press shows that first diagnostic in the code.
class CodeGroupButton final : public QAbstractButton {
  Q_OBJECT

 public:
  CodeGroupButton(QString code, std::size_t count, QString message, QWidget* parent = nullptr);
  QString code() const { return code_; }
  QString message() const { return message_; }
  std::size_t count() const { return count_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString code_;
  std::size_t count_;
  QString message_;
};

}  // namespace tonvel_ui::views
