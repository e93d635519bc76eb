#pragma once
// The wave lab's wave editor: a tool bar (load the signal source's audio,
// the edit buttons with their levels, the export depth and Export…), and
// either an empty state or the edited waveform with its info bar beside the
// list of edits. The waveform selects frames by dragging, pans with the
// wheel and zooms around the pointer with Alt or Ctrl held (or a pinch).
// Its state lives in its own WaveEditorModel and goes with the view.

#include <QWidget>
#include <optional>
#include <vector>

#include "tonvel_ui/views/plot_canvas.hpp"

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tonvel_design::widgets {
class EmptyState;
}
namespace tonvel_ui::models {
class LabSignal;
class PreviewExport;
class WaveEditorModel;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class TokenLabel;
class UiServices;

// The waveform: the model's edited signal drawn at its view position, one
// accessible element "Waveform editor" whose value gives the frames, the
// edits and the selection.
class WaveEditorCanvas final : public PlotCanvas {
  Q_OBJECT

 public:
  explicit WaveEditorCanvas(models::WaveEditorModel& model, QWidget* parent = nullptr);

  void sync_value();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  models::WaveEditorModel& model_;
  // Where the current drag began, in points; none between drags.
  std::optional<double> press_x_;
};

class WaveEditorView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kListWidth = 250;
  static constexpr int kInfoHeight = 26;

  // Loads from `signal`; follows the preview, whose renders it can load.
  WaveEditorView(models::LabSignal& signal, const models::PreviewExport& preview, UiServices& ui,
                 QWidget* parent = nullptr);
  ~WaveEditorView() override;

  models::WaveEditorModel& model() const { return *model_; }

  // Asks where to export (proposing "edited.wav") and writes there.
  void export_file();

  QPushButton* load_button() const { return load_; }
  QPushButton* button(const QString& title) const;
  QDoubleSpinBox* gain_stepper() const { return gain_; }
  QDoubleSpinBox* normalize_stepper() const { return normalize_; }
  QComboBox* depth_picker() const { return depth_; }
  QPushButton* export_button() const { return export_; }
  tonvel_design::widgets::EmptyState* empty_state() const { return empty_; }
  WaveEditorCanvas* canvas() const { return canvas_; }
  bool showing_waveform() const;
  TokenLabel* facts_label() const { return facts_; }
  TokenLabel* selection_label() const { return selection_; }
  TokenLabel* zoom_label() const { return zoom_; }
  TokenLabel* message_label() const { return message_; }
  QPushButton* select_none_button() const { return select_none_; }
  // The edit list's rows, in order, and their remove buttons.
  std::vector<QString> edit_rows() const;
  std::vector<QWidget*> remove_buttons() const;

 private:
  void sync_enabled();
  void sync_content();
  void sync_selection();
  void sync_message();
  void rebuild_rows();

  models::LabSignal& signal_;
  UiServices& ui_;
  models::WaveEditorModel* model_;
  QPushButton* load_;
  QWidget* edit_group_;
  QDoubleSpinBox* gain_;
  QDoubleSpinBox* normalize_;
  QComboBox* depth_;
  QPushButton* export_;
  QStackedWidget* body_;
  tonvel_design::widgets::EmptyState* empty_;
  WaveEditorCanvas* canvas_;
  TokenLabel* name_;
  TokenLabel* facts_;
  TokenLabel* no_selection_;
  TokenLabel* selection_;
  QPushButton* select_none_;
  TokenLabel* zoom_;
  TokenLabel* message_;
  TokenLabel* list_empty_;
  QVBoxLayout* rows_;
  std::vector<QWidget*> row_lines_;
  std::vector<TokenLabel*> row_labels_;
  std::vector<QWidget*> remove_buttons_;
  QPushButton* undo_;
  QPushButton* clear_;
};

}  // namespace tonvel_ui::views
