#pragma once
// The studio workspace of a document window: a tool bar row (dock picker,
// "Detach Mixer", snap picker, "Fit", the zoom slider and its readout)
// above a split of the timeline and the dock. It owns the studio's time
// axis, fits the whole composition into view once per visit (when a
// compiled piece with a duration and the real width are both there),
// pages along with the playhead during playback, and plays or pauses on
// Space.
//
// Seams for the application shell and the studio's other panels:
// - `fitRequested` is emitted by "Fit"; the studio's workspace factory
//   posts it on the application's hub ("studioFit") and calls `refit` on
//   every studio workspace on screen, in every window.
// - `detachMixerRequested` is emitted by "Detach Mixer"; the factory runs
//   the window's Detach Mixer command for it.
// - The dock is a slot: `set_dock_content` puts the panel chosen by the
//   dock picker (`dock_panel`, which follows the "studioDock" setting) into
//   it; until one is given it shows an empty state. `dockChanged` tells
//   when the choice changes, in this window's picker or in another's: the
//   setting is shared by every open window. The piano roll takes `axis()` and
//   `snap_mode()`.

#include <QPointer>
#include <QWidget>
#include <string_view>

#include "tonvel_ui/core/settings_table.hpp"
#include "tonvel_ui/core/studio/snap_mode.hpp"
#include "tonvel_ui/core/studio/studio_view.hpp"

class QAbstractButton;
class QComboBox;
class QSlider;
class QSplitter;
class QVBoxLayout;

namespace tonvel_ui::models {
class DocumentModel;
class SettingsStore;
class SharedSetting;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class StudioAxis;
class StudioTimelineView;
class TokenLabel;

// The notice the "Fit" button posts for every studio workspace.
inline constexpr std::string_view kStudioFitNotice = "studioFit";

class StudioSpace final : public QWidget {
  Q_OBJECT

 public:
  // The docked panels, as stored under "studioDock".
  static constexpr std::string_view kDockRoll = core::settings::kDockRoll;
  static constexpr std::string_view kDockMixer = core::settings::kDockMixer;

  StudioSpace(models::DocumentModel& model, models::SettingsStore& settings, QWidget* parent = nullptr);
  ~StudioSpace() override;

  StudioAxis& axis() { return *axis_; }
  const core::StudioView& view() const { return view_; }
  StudioTimelineView& timeline() { return *timeline_; }
  // "roll" or "mixer": any other stored value shows the mixer.
  QString dock_panel() const;
  // The stored snap mode, `quarter` for anything unknown.
  core::SnapMode snap_mode() const;
  // Replaces what the dock shows (the space takes ownership); null brings
  // back the empty state.
  void set_dock_content(QWidget* content);
  QWidget* dock_content() const { return dock_content_; }

  // A forced fit, as the "studioFit" notice asks.
  void refit();

 signals:
  void fitRequested();
  void detachMixerRequested();
  void dockChanged(const QString& panel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void try_fit(bool force);
  void set_view_axis();
  void axis_changed();
  void zoom_moved(int value);
  void followed();
  void show_dock();
  void toggle_play();
  std::optional<double> duration() const;

  models::DocumentModel& model_;
  models::SettingsStore& settings_;
  models::SharedSetting* dock_setting_;
  StudioAxis* axis_;
  core::StudioView view_;
  std::optional<double> last_duration_;
  bool laid_out_ = false;
  QWidget* dock_picker_;
  QAbstractButton* mixer_button_;
  QAbstractButton* roll_button_;
  QComboBox* snap_;
  QSlider* zoom_;
  TokenLabel* readout_;
  QSplitter* split_;
  StudioTimelineView* timeline_;
  QWidget* dock_;
  QVBoxLayout* dock_layout_;
  QPointer<QWidget> dock_content_;
  QPointer<QWidget> dock_empty_;
};

}  // namespace tonvel_ui::views
