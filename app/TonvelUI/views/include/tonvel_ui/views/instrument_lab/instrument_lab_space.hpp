#pragma once
// The instrument lab workspace of a document window: the engines by family
// on the left ("instrument-browser"); the inspector of the active draft's
// engine in the middle; the test note's analysis above the audition
// keyboard on the right. It shows the lab the window keeps for this visit:
// the view starts a fresh one as it is made, the lab refreshes when the
// workspace comes on screen and gives the document its engine back when the
// view goes. An engine the registry lacks (or an empty registry) shows
// "No engine" beside a browser that stays usable.

#include <QWidget>
#include <memory>

#include "tonvel_ui/views/window_parts.hpp"

class QListWidget;
class QStackedWidget;

namespace tonvel_ui::core {
struct LabRegistry;
}
namespace tonvel_ui::models {
class DocumentModel;
class InstrumentLabModel;
class InstrumentLabWorkspace;
class SettingsStore;
class WindowServices;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class AnalysisPanel;
class AuditionKeyboardView;
class InstrumentInspector;

class InstrumentLabSpace : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBrowserWidth = 200;

  // The registry outlives the workspace (the process's shared one).
  InstrumentLabSpace(const WindowParts& parts, const core::LabRegistry& registry, QWidget* parent = nullptr);
  ~InstrumentLabSpace() override;

  models::InstrumentLabModel& lab() const { return *lab_; }
  QListWidget* browser() const { return browser_; }
  InstrumentInspector* inspector() const { return inspector_; }
  AnalysisPanel* analysis_panel() const { return analysis_; }
  AuditionKeyboardView* keyboard() const { return keyboard_; }
  // The empty state shown while there is no engine.
  QWidget* no_engine_view() const { return no_engine_; }
  bool showing_engine() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void sync_browser();
  void show_engine();

  WindowParts parts_;
  // This visit's lab, kept by the window. A later visit may have ended it;
  // it is deleted only after this view.
  models::InstrumentLabModel* lab_ = nullptr;
  QListWidget* browser_;
  QStackedWidget* stack_;
  QWidget* split_;
  QWidget* no_engine_;
  InstrumentInspector* inspector_;
  AnalysisPanel* analysis_;
  AuditionKeyboardView* keyboard_;
};

// The workspace factory's entry: the lab over the process's registry.
QWidget* make_instrument_lab(const WindowParts& parts);

// The instrument lab's state for a window over `model`, as the window and
// the tests make it.
std::unique_ptr<models::InstrumentLabWorkspace> make_instrument_lab_workspace(models::DocumentModel& model,
                                                                              models::SettingsStore& settings,
                                                                              models::WindowServices& services);

}  // namespace tonvel_ui::views
