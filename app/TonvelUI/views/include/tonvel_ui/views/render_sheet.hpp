#pragma once
// The render sheet: a window-modal dialog over a RenderSheetModel. The form
// is disabled while rendering, when only "Cancel Render" shows and the sheet
// refuses to close (Escape and the close box included). The result and the
// failure are shown as plain text.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>

#include "tonvel_ui/models/render_sheet_model.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QWidget;

namespace tonvel_ui::views {

struct RenderSheetServices {
  // The save dialog: the suggested file name and the format's name filter;
  // the chosen path, or none when cancelled.
  std::function<std::optional<std::filesystem::path>(const QString& name, const QString& filter)> save_path;
  // Shows a folder in the file manager.
  std::function<void(const std::filesystem::path&)> show_folder;
};

class RenderSheet final : public QDialog {
  Q_OBJECT

 public:
  RenderSheet(models::RenderSheetModel& model, RenderSheetServices services, QWidget* parent = nullptr);

  // "Render…": asks for the path, then starts the render.
  void choose();

  QComboBox* format_picker() const { return format_; }
  QComboBox* depth_picker() const { return depth_; }
  QComboBox* rate_picker() const { return rate_; }
  QComboBox* normalize_picker() const { return normalize_; }
  QCheckBox* dither_toggle() const { return dither_; }
  QCheckBox* stems_toggle() const { return stems_; }
  QWidget* target_row() const { return target_row_; }

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void sync();

  models::RenderSheetModel& model_;
  RenderSheetServices services_;
  QWidget* form_;
  QComboBox* format_;
  QComboBox* depth_;
  QComboBox* rate_;
  QCheckBox* tail_;
  QCheckBox* dither_;
  QComboBox* normalize_;
  QWidget* target_row_;
  QLabel* target_label_;
  QSlider* target_;
  QLabel* target_readout_;
  QCheckBox* stems_;
  QProgressBar* progress_;
  QWidget* result_;
  QLabel* result_title_;
  QLabel* result_line_;
  QPushButton* show_;
  QLabel* failure_;
  QPushButton* close_;
  QPushButton* render_;
  QPushButton* cancel_;
};

}  // namespace tonvel_ui::views
