#pragma once
// The wave lab's spectrogram: a time-frequency picture of the shared signal
// that scrolls left at every tick of the live displays' clock, or, for a
// rendered stem, the preview or an imported file, the whole signal at once
// (while the document is stopped, and always for a file). Its tool bar edits
// the stored settings ("stftSize", "stftOverlap", "stftWindow", "stftLog",
// "stftFloor", "stftMap"), shared by every window; the history, the mode and
// the last export's message live with the view. The pointer over the plot
// reads out time, frequency, note and level; the picture saves as a
// captioned PNG or as CSV of dBFS.

#include <QWidget>
#include <optional>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_engine.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_picture.hpp"
#include "tonvel_ui/views/wavelab/setting_controls.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tonvel_ui::models {
class LabRefresh;
class LabSignal;
class PreviewExport;
class SettingsStore;
class Transport;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class LabPlotStack;
class PlotCanvas;
class TokenLabel;
class UiServices;

class SpectrogramView : public QWidget {
  Q_OBJECT

 public:
  // Analyses a render whole while the transport is stopped, following the
  // preview's renders.
  SpectrogramView(models::LabSignal& signal, models::LabRefresh& refresh, models::SettingsStore& settings,
                  UiServices& ui, const models::Transport& transport, const models::PreviewExport& preview,
                  QWidget* parent = nullptr);
  ~SpectrogramView() override;

  // The settings as stored, each within what its control offers.
  core::SpectrogramSettings settings() const;
  // One evaluation of the plot: feeds the engine unless the whole signal
  // is shown, then shows the picture or the empty state.
  void refresh();
  // Shows the whole rendered signal while the document is stopped (a file
  // always), else follows the live signal.
  void auto_whole_file();
  void export_png();
  void export_csv();

  const core::SpectrogramEngine& engine() const { return engine_; }
  bool whole_file() const { return whole_file_; }
  const std::optional<QString>& export_message() const { return export_message_; }
  // The read-out under the pointer; none while the pointer is off the plot.
  std::optional<QString> hover_text() const;

  QComboBox* size_picker() const { return size_; }
  QComboBox* hop_picker() const { return hop_; }
  QComboBox* window_picker() const { return window_; }
  QCheckBox* log_box() const { return log_; }
  QComboBox* floor_picker() const { return floor_; }
  QComboBox* map_picker() const { return map_; }
  QPushButton* whole_file_button() const { return whole_; }
  QPushButton* clear_button() const { return clear_; }
  QPushButton* png_button() const { return png_; }
  QPushButton* csv_button() const { return csv_; }
  PlotCanvas* canvas() const { return canvas_; }
  LabPlotStack* body() const { return body_; }
  TokenLabel* status_line() const { return status_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sync_status();
  void set_whole_file(bool on);
  void set_export_message(const QString& text);
  void show_hover();
  tonvel_design::core::DisplayList paint_plot(double width, double height,
                                              tonvel_design::core::Appearance appearance) const;

  models::LabSignal& signal_;
  models::SettingsStore& store_;
  SettingControls controls_;
  UiServices& ui_;
  const models::Transport& transport_;
  core::SpectrogramEngine engine_{core::kSpectrogramCapacity};
  bool whole_file_ = false;
  std::optional<QString> export_message_;
  // The pointer over the canvas, in its coordinates.
  std::optional<tonvel_design::core::PointF> hover_;
  QComboBox* size_;
  QComboBox* hop_;
  QComboBox* window_;
  QCheckBox* log_;
  QComboBox* floor_;
  QComboBox* map_;
  QPushButton* whole_;
  QPushButton* clear_;
  QPushButton* png_;
  QPushButton* csv_;
  PlotCanvas* canvas_;
  QLabel* readout_;
  LabPlotStack* body_;
  TokenLabel* mode_;
  TokenLabel* status_;
  TokenLabel* message_;
};

}  // namespace tonvel_ui::views
