#pragma once
// The engine's measured load beside the graph table, 250 points wide on the
// well colour: under the header "ENGINE (MEASURED)", the callback counts
// and times, missed deadlines, voices and sample clean-ups of the latest
// statistics record, when the shared engine plays this document's program
// and a callback has run; otherwise a line asking to press Play. It only
// reads, and redraws whenever the document's statistics are refreshed.

#include <QWidget>
#include <vector>

namespace tonvel_design::widgets {
class Readout;
}

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class TokenLabel;

class GraphEngineLoadPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 250;

  explicit GraphEngineLoadPanel(models::DocumentModel& model, QWidget* parent = nullptr);

  // Reads the statistics and the engine's owner again.
  void refresh();

  // The readouts in order; hidden while the idle line shows.
  const std::vector<tonvel_design::widgets::Readout*>& readouts() const { return readouts_; }
  TokenLabel* idle_line() const { return idle_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  models::DocumentModel& model_;
  std::vector<tonvel_design::widgets::Readout*> readouts_;
  TokenLabel* note_ = nullptr;
  TokenLabel* idle_ = nullptr;
};

}  // namespace tonvel_ui::views
