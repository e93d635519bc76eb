#pragma once
// The strip along the bottom of a document window: the output device, the
// engine's callback time and voices while it runs (and its overruns), a
// summary of the compiled piece, and the monitor level, which the slider
// sets at once (in tenths of a dB; a stored value is never written back
// rounded).

#include <QWidget>

class QLabel;
class QSlider;

namespace tonvel_ui::models {
class AudioPort;
class CompileCycle;
class Transport;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class StatusBar : public QWidget {
  Q_OBJECT

 public:
  StatusBar(const models::Transport& transport, const models::CompileCycle& cycle, models::AudioPort& audio,
            QWidget* parent = nullptr);

  QLabel* output_label() const { return output_; }
  QLabel* engine_label() const { return engine_; }
  QLabel* overruns_label() const { return overruns_; }
  QLabel* summary_label() const { return summary_; }
  QSlider* monitor_slider() const { return slider_; }
  QLabel* monitor_label() const { return gain_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void sync_output();
  void sync_engine();
  void sync_summary();
  void sync_monitor();

  const models::Transport& transport_;
  const models::CompileCycle& cycle_;
  models::AudioPort& audio_;
  QWidget* output_icon_;
  QLabel* output_;
  QLabel* engine_;
  QLabel* overruns_;
  QLabel* summary_;
  QWidget* monitor_icon_;
  QSlider* slider_;
  QLabel* gain_;
};

}  // namespace tonvel_ui::views
