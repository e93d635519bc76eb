#pragma once
// The content of one document window, over the parts the window lends it
// (its model, undo history and command runner): the workspace the model's
// space selects (built anew from the workspace table at every switch)
// under the toolbar and above the status bar, with the master waveform
// under the code and compiler workspaces while "showMasterWaveform" is on.
// On first show it shows the warnings of opening and compiles once without
// loading. It answers the render-sheet and palette requests meant for its
// own model (the one way either opens), and shows the render sheet and the
// command palette while their state asks for them.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ui/views/window_parts.hpp"

namespace tonvel_ui::core {
enum class PaletteMode;
}
namespace tonvel_ui::models {
class AudioPort;
class CompilerPort;
class DocumentPaletteTarget;
class DocumentRenderPort;
class Executor;
class Scheduler;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class MasterStrip;
class PaletteHost;
class PaletteView;
class RenderSheet;
class StatusBar;
class WindowToolbar;

// What the application lends every window.
struct ShellServices {
  models::AudioPort& audio;
  models::Scheduler& scheduler;
  models::Executor& executor;
  models::SettingsStore& settings;
  models::NotificationHub& hub;
  UiServices& ui;
  // Opens a compiler session: each window's own, and each one its
  // workspaces ask for.
  std::function<std::unique_ptr<models::CompilerPort>()> compiler;
};

class RootView : public QWidget {
  Q_OBJECT

 public:
  // The parts outlive the view. `open_warnings` are shown on first show.
  RootView(const WindowParts& parts, std::vector<std::string> open_warnings, QWidget* parent = nullptr);
  ~RootView() override;

  models::DocumentModel& model() { return parts_.model; }
  models::UndoManager& undo_manager() { return parts_.undo; }
  const WindowParts& parts() const { return parts_; }

  QWidget* workspace() const { return workspace_; }
  WindowToolbar* toolbar() const { return toolbar_; }
  MasterStrip* master_strip() const { return strip_; }
  StatusBar* status_bar() const { return status_; }
  // The palette shown, if any.
  PaletteHost* palette_host() const { return palette_host_; }
  // The render sheet shown, if any.
  RenderSheet* render_sheet() const;

  // The sheets' state; the sheets themselves watch these.
  bool render_sheet_open() const { return render_sheet_; }
  void set_render_sheet_open(bool open);
  // "commands", "open" or "search"; none while the palette is closed.
  const std::optional<QString>& palette_mode() const { return palette_; }
  void set_palette_mode(std::optional<QString> mode);

 signals:
  void renderSheetOpenChanged();
  void paletteModeChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void first_show();
  void show_workspace();
  void sync_strip();
  void sync_render_sheet();
  void sync_palette();
  PaletteView* make_palette(core::PaletteMode mode, QWidget* parent);
  void request(const QString& name, models::DocumentModel* model, const QVariantMap& info);

  WindowParts parts_;
  std::vector<std::string> open_warnings_;
  WindowToolbar* toolbar_;
  QWidget* host_;
  QPointer<QWidget> workspace_;
  QWidget* strip_divider_;
  MasterStrip* strip_;
  StatusBar* status_;
  bool shown_once_ = false;
  bool render_sheet_ = false;
  std::optional<QString> palette_;
  std::unique_ptr<models::DocumentPaletteTarget> palette_target_;
  PaletteHost* palette_host_;
  std::unique_ptr<models::DocumentRenderPort> render_port_;
  QPointer<RenderSheet> render_view_;
};

}  // namespace tonvel_ui::views
