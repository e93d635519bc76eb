#pragma once
// The wave lab's spectrum: the averaged magnitude spectrum of the shared
// signal with an optional peak hold and its strongest peaks named as notes,
// redrawn at every tick of the live displays' clock. The average and the
// hold live with the view: a new view starts them afresh. Its tool bar
// edits the stored settings ("fftSize", "fftWindow", "fftStereo", "fftLog",
// "fftAverage", "fftHold", "fftFloor"), shared by every window.

#include <optional>

#include "tonvel_ui/core/wavelab/spectrum_accumulator.hpp"
#include "tonvel_ui/core/wavelab/spectrum_tick.hpp"
#include "tonvel_ui/views/wavelab/live_lab_display.hpp"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace tonvel_ui::views {

class LabSlider;

class SpectrumView final : public LiveLabDisplay {
  Q_OBJECT

 public:
  SpectrumView(models::LabSignal& signal, models::LabRefresh& refresh, models::SettingsStore& settings,
               QWidget* parent = nullptr);
  ~SpectrumView() override;

  // The settings as stored, each within what its control offers.
  core::SpectrumSettings settings() const;
  void refresh() override;
  const core::SpectrumAccumulator& accumulator() const { return accumulator_; }

  QComboBox* size_picker() const { return size_; }
  QComboBox* window_picker() const { return window_; }
  QComboBox* channel_picker() const { return channel_; }
  QCheckBox* log_box() const { return log_; }
  LabSlider* averaging_slider() const { return averaging_; }
  QCheckBox* hold_box() const { return hold_; }
  QPushButton* reset_hold_button() const { return reset_; }
  QComboBox* floor_picker() const { return floor_; }
  LabReadoutRow* readout_row() const { return readouts_; }

 private:
  void sync_controls() override;

  core::SpectrumAccumulator accumulator_;
  QComboBox* size_;
  QComboBox* window_;
  QComboBox* channel_;
  QCheckBox* log_;
  LabSlider* averaging_;
  QCheckBox* hold_;
  QPushButton* reset_;
  QComboBox* floor_;
  LabReadoutRow* readouts_;
  // The last spectrum drawn, with the settings it was drawn with.
  std::optional<core::SpectrumFrame> frame_;
  core::SpectrumSettings drawn_;
};

}  // namespace tonvel_ui::views
