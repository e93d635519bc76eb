#pragma once
// What the wave lab's live displays (oscilloscope, spectrum, vectorscope)
// share: a tool bar over a body that shows the plot or, in its place, the
// lab's empty state; controls that write the stored settings while the view
// follows the store (SettingControls), so that every window shows the same
// settings; and a redraw at every tick of the live displays' clock.

#include <QWidget>

#include "tonvel_ui/views/wavelab/setting_controls.hpp"

class QVBoxLayout;

namespace tonvel_ui::models {
class LabRefresh;
class LabSignal;
class SettingsStore;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class LabPlotStack;
class LabReadoutRow;
class PlotCanvas;

class LiveLabDisplay : public QWidget {
  Q_OBJECT

 public:
  ~LiveLabDisplay() override;

  // One redraw from the signal's newest window.
  virtual void refresh() = 0;

  PlotCanvas* canvas() const { return canvas_; }
  LabPlotStack* body() const { return body_; }

 protected:
  using SettingFilter = bool (*)(const QString& key);

  LiveLabDisplay(models::LabSignal& signal, models::SettingsStore& settings, QWidget* parent);

  // Sets the tool bar above `plot`, which holds `canvas`; the body shows the
  // plot or the empty state in its place.
  void place(QWidget* bar, QWidget* plot, PlotCanvas* canvas);
  // The same with a plot of `canvas` over the strip of `readouts`.
  void place(QWidget* bar, PlotCanvas* canvas, LabReadoutRow* readouts);
  // A change of a setting `own` names brings the controls up to date and
  // redraws; so does every tick of `refresh`. Starts with both.
  void follow(models::LabRefresh& refresh, SettingFilter own);
  // Shows the stored settings on the controls without writing them back.
  virtual void sync_controls() = 0;

  // Nothing to draw: the empty state, for a silent signal or none.
  void show_nothing(bool silent);
  // A new picture, read to assistive technologies as `value`.
  void show_drawn(const QString& value);

  models::LabSignal& signal_;
  models::SettingsStore& store_;
  // The tool bar's pickers and check boxes bound to their settings;
  // sync_controls marks them with mark_all.
  SettingControls controls_;

 private:
  QVBoxLayout* column_;
  PlotCanvas* canvas_ = nullptr;
  LabPlotStack* body_ = nullptr;
};

}  // namespace tonvel_ui::views
