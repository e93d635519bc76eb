#pragma once
// The instrument lab's analysis of the test note: a header (the view
// picker, the test note's stepper, a busy mark) over the chosen view of the
// lab's last analysis (waveform, spectrum, harmonics or envelope) and the
// summary line of how the note was made. The chosen view is the stored
// "instrumentLabAnalysis"; the panel computes only its read-outs' formulas.

#include <QWidget>
#include <array>
#include <memory>

class QAbstractButton;
class QLabel;
class QSpinBox;
class QStackedLayout;

namespace tonvel_ui::core {
class StaticSpectrum;
}
namespace tonvel_ui::models {
class InstrumentLabModel;
class SettingsStore;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class TokenLabel;

class AnalysisPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinimumHeight = 220;

  AnalysisPanel(models::InstrumentLabModel& lab, models::SettingsStore& settings, QWidget* parent = nullptr);
  ~AnalysisPanel() override;

  // Waveform, Spectrum, Harmonics, Envelope.
  QAbstractButton* tab_button(int index) const { return tabs_[static_cast<std::size_t>(index)]; }
  QSpinBox* note_stepper() const { return note_; }
  QWidget* busy_mark() const { return busy_; }
  // What the body shows now.
  QWidget* body() const { return body_; }
  TokenLabel* summary_label() const { return summary_; }

 private:
  void show_tab();
  void show_body();
  void show_note();
  QWidget* make_harmonics();
  QWidget* make_envelope();

  models::InstrumentLabModel& lab_;
  models::SettingsStore& settings_;
  std::array<QAbstractButton*, 4> tabs_{};
  QLabel* note_label_;
  QSpinBox* note_;
  QWidget* busy_;
  QWidget* holder_;
  QWidget* body_ = nullptr;
  TokenLabel* summary_;
  // The spectrum of the analysis shown, its peaks found once.
  std::shared_ptr<const core::StaticSpectrum> spectrum_;
};

}  // namespace tonvel_ui::views
