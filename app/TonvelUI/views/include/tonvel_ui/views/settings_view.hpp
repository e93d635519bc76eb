#pragma once
// The settings window: one non-modal, 520-wide dialog of four sections,
// without a menu bar. "Editor": the syntax theme, the font size and the
// master waveform (stored settings every window follows at once); "Audio":
// the output and the monitor level of the shared audio service; "MIDI": the
// keyboard input's switch, its sources and its last failure; "Privacy": a
// fixed statement. Every control takes effect at once; controls updated
// from the settings or the services never write their rounded values back.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSlider;
class QToolButton;

namespace tonvel_ui::models {
class AudioPort;
class MidiInput;
class SettingsStore;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class TokenLabel;

class SettingsView final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 520;

  SettingsView(models::SettingsStore& settings, models::AudioPort& audio, models::MidiInput& midi,
               QWidget* parent = nullptr);

  QComboBox& theme_picker() const { return *theme_; }
  TokenLabel& font_size_label() const { return *font_size_; }
  QToolButton& smaller_button() const { return *smaller_; }
  QToolButton& larger_button() const { return *larger_; }
  QCheckBox& waveform_toggle() const { return *waveform_; }
  TokenLabel& output_label() const { return *output_; }
  QSlider& monitor_slider() const { return *monitor_; }
  TokenLabel& monitor_readout() const { return *readout_; }
  QCheckBox& midi_toggle() const { return *midi_toggle_; }
  TokenLabel& sources_label() const { return *sources_; }
  TokenLabel& midi_error_label() const { return *midi_error_; }

 private:
  void sync_setting(const QString& key);
  void sync_editor();
  void sync_audio();
  void sync_midi();
  void step_font_size(int step);
  void fit_height();

  models::SettingsStore& settings_;
  models::AudioPort& audio_;
  models::MidiInput& midi_;
  QComboBox* theme_;
  TokenLabel* font_size_;
  QToolButton* smaller_;
  QToolButton* larger_;
  QCheckBox* waveform_;
  TokenLabel* output_;
  QSlider* monitor_;
  TokenLabel* readout_;
  QCheckBox* midi_toggle_;
  TokenLabel* sources_;
  TokenLabel* midi_error_;
};

}  // namespace tonvel_ui::views
