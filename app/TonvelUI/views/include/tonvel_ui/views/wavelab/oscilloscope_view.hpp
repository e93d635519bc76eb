#pragma once
// The wave lab's oscilloscope: a trace of the shared signal started on a
// rising crossing of the trigger level, with its read-outs, redrawn at every
// tick of the live displays' clock. Its tool bar edits the five stored
// settings ("scopeSpanMs", "scopeGain", "scopeTrigger", "scopeLevel",
// "scopeStereo"), shared by every window.

#include <optional>
#include <vector>

#include "tonvel_ui/core/wavelab/oscilloscope.hpp"
#include "tonvel_ui/views/wavelab/live_lab_display.hpp"

class QCheckBox;

namespace tonvel_ui::views {

class LabSlider;
class TokenLabel;

class OscilloscopeView final : public LiveLabDisplay {
  Q_OBJECT

 public:
  OscilloscopeView(models::LabSignal& signal, models::LabRefresh& refresh, models::SettingsStore& settings,
                   QWidget* parent = nullptr);
  ~OscilloscopeView() override;

  // The settings as stored, each within what its control offers.
  core::ScopeSettings settings() const;
  // One redraw: a window of twice the span, the trigger, the measures.
  void refresh() override;

  LabSlider* span_slider() const { return span_; }
  LabSlider* gain_slider() const { return gain_; }
  LabSlider* level_slider() const { return level_; }
  QCheckBox* trigger_box() const { return trigger_; }
  QCheckBox* stereo_box() const { return stereo_; }
  LabReadoutRow* readout_row() const { return readouts_; }

 private:
  void sync_controls() override;

  LabSlider* span_;
  TokenLabel* span_text_;
  LabSlider* gain_;
  TokenLabel* gain_text_;
  QCheckBox* trigger_;
  LabSlider* level_;
  TokenLabel* level_text_;
  QCheckBox* stereo_;
  LabReadoutRow* readouts_;

  // The last window drawn and what was found in it.
  struct Shown {
    std::vector<float> mono;
    std::vector<float> left;
    std::vector<float> right;
    std::int64_t span = 0;
    core::ScopeTrace trace;
    core::ScopeSettings settings;
  };
  std::optional<Shown> shown_;
};

}  // namespace tonvel_ui::views
