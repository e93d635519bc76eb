#pragma once
// The wave lab's vectorscope: the newest window of the shared signal as a
// cloud of mid (up) against side (across), beside its stereo measures with
// the correlation and balance gauges, redrawn at every tick of the live
// displays' clock. Its tool bar picks the window's length, stored as
// "vectorFrames".

#include <optional>
#include <vector>

#include "tonvel_bridge/measurement.hpp"
#include "tonvel_ui/views/wavelab/live_lab_display.hpp"

class QComboBox;

namespace tonvel_design::widgets {
class Readout;
}

namespace tonvel_ui::views {

class TokenLabel;

// A gauge of a value in -1 … +1 filling from the centre; drawing only.
class CorrelationBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 12;

  explicit CorrelationBar(QWidget* parent = nullptr);
  void set_value(double value);
  double value() const { return value_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double value_ = 0;
};

class VectorscopeView final : public LiveLabDisplay {
  Q_OBJECT

 public:
  static constexpr int kPanelWidth = 230;

  VectorscopeView(models::LabSignal& signal, models::LabRefresh& refresh, models::SettingsStore& settings,
                  QWidget* parent = nullptr);
  ~VectorscopeView() override;

  // The stored window length, or the default for one not offered.
  std::int64_t frames() const;
  void refresh() override;

  QComboBox* frames_picker() const { return picker_; }
  const std::vector<tonvel_design::widgets::Readout*>& readouts() const { return readouts_; }
  CorrelationBar* correlation_bar() const { return correlation_; }
  CorrelationBar* balance_bar() const { return balance_; }
  TokenLabel* note() const { return note_; }

 private:
  void sync_controls() override;
  void show_measurement(const std::optional<tonvel_bridge::StereoMeasurement>& m);

  QComboBox* picker_;
  std::vector<tonvel_design::widgets::Readout*> readouts_;
  CorrelationBar* correlation_;
  CorrelationBar* balance_;
  TokenLabel* note_;
  std::vector<float> left_;
  std::vector<float> right_;
};

}  // namespace tonvel_ui::views
