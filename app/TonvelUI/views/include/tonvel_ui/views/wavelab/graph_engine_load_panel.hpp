#pragma once
// The engine's measured load beside the graph table, 250 points wide on the
// well colour: under the header "ENGINE (MEASURED)", the callback counts
// and times, missed deadlines, voices and sample clean-ups of the latest
// statistics record, when the shared engine plays this document's program
// and a callback has run; otherwise a line asking to press Play. It only
// reads the document's transport, and redraws whenever its statistics are
// refreshed.

#include <QWidget>
#include <vector>

namespace tonvel_design::widgets {
class Readout;
}

namespace tonvel_ui::models {
class Transport;
}

namespace tonvel_ui::views {

class TokenLabel;

class GraphEngineLoadPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 250;

  explicit GraphEngineLoadPanel(const models::Transport& transport, QWidget* parent = nullptr);

  // Reads the statistics and whether the transport holds the engine again.
  void refresh();

  // The readouts in order; hidden while the idle line shows.
  const std::vector<tonvel_design::widgets::Readout*>& readouts() const { return readouts_; }
  TokenLabel* idle_line() const { return idle_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  const models::Transport& transport_;
  std::vector<tonvel_design::widgets::Readout*> readouts_;
  TokenLabel* note_ = nullptr;
  TokenLabel* idle_ = nullptr;
};

}  // namespace tonvel_ui::views
