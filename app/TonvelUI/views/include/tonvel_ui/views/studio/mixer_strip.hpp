#pragma once
// One strip of the mixer (a track, a bus or the master): colour bar, name,
// subtitle, the first effects, pan, mute and solo chips, fader and level
// meter, gain readout, peak hold, and "Reset to code" or the output line.
// Every control writes through the window's studio edits: each
// fader or pan value, each chip flip is one change of its own.
//
// The mixer keeps one strip per `StripID` and hands it each new set of
// values with `set_values`: the strip updates its child widgets in place,
// so a drag on its fader or pan control survives the timeline patch that
// every edit brings. Meters are pushed with `set_meter`, which repaints the
// meter and the peak hold only.

#include <QWidget>

#include "tonvel_design/core/meter_level.hpp"
#include "tonvel_ui/core/studio/mixer_strips.hpp"

class QAbstractButton;
class QVBoxLayout;

namespace tonvel_design::widgets {
class Fader;
class LevelMeter;
class PanControl;
class ToggleChip;
}  // namespace tonvel_design::widgets

namespace tonvel_ui::models {
class StudioEdits;
}

namespace tonvel_ui::views {

class TokenLabel;

class MixerStrip final : public QWidget {
  Q_OBJECT

 public:
  // The strip's width and its outline's corner radius, points.
  static constexpr int kWidth = 92;
  static constexpr double kCorner = 5;

  MixerStrip(models::StudioEdits& edits, const core::StripValues& values, QWidget* parent = nullptr);

  const core::StripValues& values() const { return values_; }
  // New values for the same strip (its texts, controls and effects follow).
  void set_values(const core::StripValues& values);
  // The strip's meter entry, none for a silent strip.
  void set_meter(const tonvel_design::core::MeterLevel* level);
  // The selection or the studio's overrides changed: outline and footer.
  void refresh();

  tonvel_design::widgets::Fader* fader() const { return fader_; }
  tonvel_design::widgets::PanControl* pan() const { return pan_; }
  tonvel_design::widgets::ToggleChip* mute() const { return mute_; }
  tonvel_design::widgets::ToggleChip* solo() const { return solo_; }
  tonvel_design::widgets::LevelMeter* meter() const { return meter_; }
  QAbstractButton* reset_button() const { return reset_; }
  QString peak_hold_text() const;
  QString output_line() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool selected() const;
  void sync_controls();
  void set_effects(const std::vector<tonvel_bridge::TimelineEffect>& effects);

  models::StudioEdits& edits_;
  core::StripValues values_;
  bool shown_ = false;
  bool outlined_ = false;
  std::optional<tonvel_design::core::MeterLevel> meter_level_;
  TokenLabel* name_;
  TokenLabel* subtitle_;
  QWidget* effects_box_;
  QVBoxLayout* effects_rows_;
  QWidget* pan_block_;
  tonvel_design::widgets::PanControl* pan_;
  TokenLabel* pan_text_;
  QWidget* pan_spacer_;
  tonvel_design::widgets::ToggleChip* mute_;
  tonvel_design::widgets::ToggleChip* solo_;
  tonvel_design::widgets::Fader* fader_;
  tonvel_design::widgets::LevelMeter* meter_;
  TokenLabel* gain_;
  TokenLabel* peak_;
  QAbstractButton* reset_;
  // The output line's row; the line itself is hidden while blank, so that
  // assistive technologies meet no empty text.
  QWidget* output_row_;
  TokenLabel* output_;
};

}  // namespace tonvel_ui::views
