#pragma once
// The instrument lab's audition keyboard: a column of controls (octave,
// live velocity, "Play Scale") beside two octaves of drawn keys played with
// the pointer, or as one octave with the computer keys A W S E D F T G Y H
// U J K while the keys hold focus. Every note goes to the lab, which plays
// it and keeps which notes sound; the keys are drawn lit from that set.

#include <QWidget>
#include <cstdint>
#include <optional>

#include "tonvel_ui/core/instrument_lab/audition_player.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"

class QPushButton;
class QSpinBox;

namespace tonvel_ui::models {
class InstrumentLabModel;
class SettingsStore;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class LabSlider;

// The drawn keys: one accessible element, "Audition keyboard", whose value
// names the octave. A press or drag takes focus and plays the key under the
// pointer, ending the last one; a computer key plays while focused and
// repeats of a held key are ignored. The notes its own keys and pointer
// started end when it loses focus or is hidden, since their releases would
// otherwise go elsewhere and leave them sounding.
class AuditionKeyboardArea : public PlotCanvas {
  Q_OBJECT

 public:
  static constexpr int kMinimumHeight = 56;

  explicit AuditionKeyboardArea(models::InstrumentLabModel& lab, QWidget* parent = nullptr);

  int octave() const { return octave_; }
  void set_octave(int octave);
  // The note the pointer holds.
  std::optional<std::int64_t> pointer_note() const { return player_.pressed(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void play_at(const QPointF& point);
  void send(const core::AuditionPlayer::Notes& notes);
  // A computer key's press or release: false for a key that plays nothing.
  bool key(QKeyEvent* event, bool down);

  models::InstrumentLabModel& lab_;
  int octave_;
  core::AuditionPlayer player_;
};

class AuditionKeyboardView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kControlsWidth = 150;

  // The octave is the stored "instrumentLabOctave", followed in every window.
  AuditionKeyboardView(models::InstrumentLabModel& lab, models::SettingsStore& settings, QWidget* parent = nullptr);

  AuditionKeyboardArea* area() const { return area_; }
  QSpinBox* octave_stepper() const { return octave_; }
  LabSlider* velocity_slider() const { return velocity_; }
  QPushButton* scale_button() const { return scale_; }

 private:
  void show_octave();
  void show_velocity();

  models::InstrumentLabModel& lab_;
  models::SettingsStore& settings_;
  QSpinBox* octave_;
  LabSlider* velocity_;
  QPushButton* scale_;
  AuditionKeyboardArea* area_;
};

}  // namespace tonvel_ui::views
