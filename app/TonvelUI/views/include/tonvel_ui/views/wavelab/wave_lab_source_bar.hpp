#pragma once
// The row above the wave lab's tool: the tool's title, and for the tools
// that read the shared signal the source menu (built each time it opens,
// so it offers what exists then), where an offline source is read (the
// file's slider or the playhead) and Hold, and while a file is being
// imported a busy badge naming it; then the refresh rate of the live
// displays. It keeps no state: everything comes from the workspace, the
// signal and the document's parts it is given.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace tonvel_design::widgets {
class StatusBadge;
}
namespace tonvel_ui::models {
class CompileCycle;
class PreviewExport;
class Transport;
class WaveLabWorkspace;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class LabSlider;
class TokenLabel;

class WaveLabSourceBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 34;
  static constexpr int kSourceWidth = 300;

  // Asks for one audio file to import; none when cancelled.
  using OpenFile = std::function<std::optional<std::filesystem::path>()>;

  // What the menu offers and where the playhead is.
  struct Document {
    // The compiled tracks and buses.
    const models::CompileCycle& cycle;
    const models::Transport& transport;
    // The rendered stems.
    const models::PreviewExport& preview;
  };

  WaveLabSourceBar(models::WaveLabWorkspace& workspace, Document document, OpenFile open_file,
                   QWidget* parent = nullptr);
  ~WaveLabSourceBar() override;

  // The File menu's import: the chosen file goes to the signal, which
  // decodes it in the background; a cancel changes nothing.
  void import_file();

  TokenLabel* title_label() const { return title_; }
  QToolButton* source_button() const { return source_; }
  QMenu* source_menu() const { return menu_; }
  LabSlider* position_slider() const { return position_; }
  TokenLabel* position_text() const { return position_text_; }
  QToolButton* hold_button() const { return hold_; }
  QComboBox* rate_picker() const { return rate_; }
  // Shown while a file is being imported.
  tonvel_design::widgets::StatusBadge* import_badge() const { return importing_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void build_menu();
  void sync();
  void sync_position();
  void sync_icons();

  models::WaveLabWorkspace& workspace_;
  Document document_;
  OpenFile open_file_;
  QLabel* icon_;
  TokenLabel* title_;
  QToolButton* source_;
  QMenu* menu_;
  QWidget* position_box_;
  LabSlider* position_;
  TokenLabel* position_text_;
  QToolButton* hold_;
  tonvel_design::widgets::StatusBadge* importing_;
  QComboBox* rate_;
};

}  // namespace tonvel_ui::views
