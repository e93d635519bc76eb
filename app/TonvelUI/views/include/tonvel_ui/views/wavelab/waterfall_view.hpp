#pragma once
// The wave lab's 3D waterfall: the recent spectra of the shared signal as a
// stack of coloured lines (frequency across, level up, time from back to
// front), with a tool bar of settings above and a three-line read-out over
// the picture. Live, it feeds its spectrogram engine at every tick of the
// live displays' clock; with the audio of an offline source and the
// document stopped (or the imported file chosen) it analyses the whole
// file once instead, again whenever the source, the FFT size, the slice
// count, playback or the preview changes. Its tool bar edits the stored
// settings ("wfSize", "wfSlices", "wfLog", "wfFloor", "wfMap"); the clip
// and the selected slice live with the view.
//
// Without OpenGL the picture is never built: the view says so in its place
// and the tool bar stays usable.

#include <QWidget>
#include <memory>
#include <string>

#include "tonvel_ui/core/wavelab/spectrogram_engine.hpp"
#include "tonvel_ui/core/wavelab/waterfall_tool.hpp"
#include "tonvel_ui/views/wavelab/setting_controls.hpp"

class QCheckBox;
class QComboBox;
class QLabel;

namespace tonvel_design::widgets {
class EmptyState;
}
namespace tonvel_ui::models {
class LabRefresh;
class LabSignal;
class PreviewExport;
class Scheduler;
class SettingsStore;
class Transport;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class LabPlotStack;
class LabSlider;
class TokenLabel;
class WaterfallGLWidget;

class WaterfallView : public QWidget {
  Q_OBJECT

 public:
  // `gl`: whether the machine offers OpenGL (waterfall_gl_available()).
  // The picture is drawn on the window's clock; a render is analysed whole
  // while the transport is stopped, following the preview's renders.
  struct Window {
    models::Scheduler& scheduler;
    const models::Transport& transport;
    const models::PreviewExport& preview;
  };

  WaterfallView(models::LabSignal& signal, models::LabRefresh& refresh, models::SettingsStore& settings,
                Window window, bool gl, QWidget* parent = nullptr);
  ~WaterfallView() override;

  // The settings as stored, each within what its control offers.
  core::WaterfallSettings settings() const;
  // One redraw: feed the live engine, build the levels, show them.
  void refresh();

  const core::SpectrogramEngine& engine() const { return *engine_; }
  bool whole() const { return whole_; }

  QComboBox* size_picker() const { return size_; }
  QComboBox* slices_picker() const { return slices_; }
  QCheckBox* log_box() const { return log_; }
  QComboBox* floor_picker() const { return floor_; }
  LabSlider* low_clip_slider() const { return clip_low_slider_; }
  LabSlider* high_clip_slider() const { return clip_high_slider_; }
  TokenLabel* range_label() const { return range_; }
  LabSlider* slice_slider() const { return slice_; }
  QComboBox* map_picker() const { return map_; }
  // Null without OpenGL.
  WaterfallGLWidget* picture() const { return picture_; }
  LabPlotStack* body() const { return body_; }
  // Non-null only without OpenGL.
  tonvel_design::widgets::EmptyState* no_gl_state() const { return no_gl_; }
  QLabel* axes_line() const { return axes_line_; }
  QLabel* slice_line() const { return slice_line_; }
  QLabel* timing_line() const { return timing_line_; }

 private:
  void sync_controls();
  void show_clips();
  // Runs the whole-file switch when its key changed.
  void follow_source();
  void show_timing();

  models::LabSignal& signal_;
  models::LabRefresh& refresh_;
  models::SettingsStore& store_;
  SettingControls controls_;
  Window window_;
  std::unique_ptr<core::SpectrogramEngine> engine_;
  double selected_ = -1;
  double clip_low_ = 0;
  double clip_high_ = 1;
  bool whole_ = false;
  std::string whole_key_;
  std::size_t rows_ = 0;
  // The renderer's last report, ms.
  double frame_ms_ = 0;
  double encode_ms_ = 0;

  QComboBox* size_;
  QComboBox* slices_;
  QCheckBox* log_;
  QComboBox* floor_;
  LabSlider* clip_low_slider_;
  LabSlider* clip_high_slider_;
  TokenLabel* range_;
  LabSlider* slice_;
  QComboBox* map_;
  WaterfallGLWidget* picture_ = nullptr;
  LabPlotStack* body_ = nullptr;
  tonvel_design::widgets::EmptyState* no_gl_ = nullptr;
  QLabel* axes_line_ = nullptr;
  QLabel* slice_line_ = nullptr;
  QLabel* timing_line_ = nullptr;
};

}  // namespace tonvel_ui::views
