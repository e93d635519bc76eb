#pragma once
// The mixer's panel of master loudness and engine timing, read from the
// document model's statistics (refreshed every tenth tick while playing),
// with a "Reset" button that clears the shared engine's statistics whoever
// owns it.

#include <QWidget>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace tonvel_design::widgets {
class Readout;
}

namespace tonvel_ui::models {
class AudioPort;
class Transport;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class LoudnessPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 210;

  LoudnessPanel(const models::Transport& transport, models::AudioPort& audio, QWidget* parent = nullptr);

  // The readouts shown, top to bottom.
  std::vector<tonvel_design::widgets::Readout*> readouts() const;
  QAbstractButton* reset_button() const { return reset_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  const models::Transport& transport_;
  models::AudioPort& audio_;
  std::vector<tonvel_design::widgets::Readout*> loudness_;
  QVBoxLayout* engine_rows_;
  std::vector<tonvel_design::widgets::Readout*> engine_;
  QAbstractButton* reset_;
};

}  // namespace tonvel_ui::views
