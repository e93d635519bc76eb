/*
 * Builds the oscilloscope on the LiveLabDisplay base: sliders for time span, amplitude and trigger
 * level, plus trigger and stereo checkboxes, all backed by the settings store. Slider moves only
 * write the store. follow() then calls sync_controls(), which moves the controls to the stored
 * values, and refresh() to redraw, and the refresh clock also calls refresh(). refresh() reads a
 * window from the signal, keeps it with a computed trace in shown_, and the canvas painter draws
 * from shown_, so the painting matches the last refresh.
 */
#include "tonvel_ui/views/wavelab/oscilloscope_view.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <cmath>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

namespace {

namespace ts = core::settings;

// The sliders move over log10 of the span and log2 of the gain.
constexpr double kSpanLogMin = -0.7;
// With these bounds the span slider runs from 10^-0.7, about 0.2 ms, to 10^3 = 1000 ms, and the
// gain slider from 2^0 = 1 to 2^8 = 256.
constexpr double kSpanLogMax = 3.0;
constexpr double kGainLogMax = 8.0;

// A control with its value beside it, right-aligned in a fixed width.
QWidget* with_value(QWidget* control, TokenLabel* value, int width) {
  // The fixed label width keeps the control from shifting as the value text grows or shrinks.
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  row->addWidget(control, 0, Qt::AlignVCenter);
  value->setFixedWidth(width);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(value, 0, Qt::AlignVCenter);
  return box;
}

TokenLabel* value_label() { return new TokenLabel(QString(), td::fonts::value, td::ColorToken::text); }

// The filter handed to follow(): only these five keys make the view resync and redraw.
bool is_scope_setting(const QString& key) {
  return models::is_any_setting(key, ts::kScopeSpanMs, ts::kScopeGain, ts::kScopeTrigger, ts::kScopeLevel,
                                ts::kScopeStereo);
}

}  // namespace

OscilloscopeView::OscilloscopeView(models::LabSignal& signal, models::LabRefresh& refresh,
                                   models::SettingsStore& settings, QWidget* parent)
    : LiveLabDisplay(signal, settings, parent) {
  auto* bar = new LabToolbar;
  span_ = new LabSlider(kSpanLogMin, kSpanLogMax, 110, tr("Time span"));
  span_text_ = value_label();
  bar->add(new LabOption(tr("Time span"), with_value(span_, span_text_, 58)));
  gain_ = new LabSlider(0, kGainLogMax, 90, tr("Amplitude zoom"));
  gain_text_ = value_label();
  bar->add(new LabOption(tr("Amplitude"), with_value(gain_, gain_text_, 44)));
  // controls_.check wires the box to its flag setting and records how to set it back from the
  // store.
  trigger_ = controls_.check(new QCheckBox(tr("Trigger \u2191")), ts::kScopeTrigger);
  trigger_->setToolTip(tr("Start the trace on a rising crossing of the trigger level"));
  bar->add(trigger_);
  // The level slider is linear: its position is the stored level itself.
  level_ = new LabSlider(core::kScopeLevelMin, core::kScopeLevelMax, 80, tr("Trigger level"));
  level_text_ = value_label();
  bar->add(new LabOption(tr("Level"), with_value(level_, level_text_, 40)));
  stereo_ = controls_.check(new QCheckBox(tr("Stereo")), ts::kScopeStereo);
  bar->add(stereo_);

  auto* canvas = new PlotCanvas(tr("Oscilloscope"));
  canvas->set_painter([this](double w, double h, td::Appearance appearance) {
    // Before anything is drawn, or after silence or a missing window, shown_ is empty and the
    // painter returns an empty list.
    if (!shown_) return td::DisplayList{};
    return core::scope_display({shown_->mono, shown_->left, shown_->right}, shown_->span, shown_->trace,
                               shown_->settings, w, h, appearance);
  });
  readouts_ = new LabReadoutRow(22);
  place(bar, canvas, readouts_);

  // The sliders write their settings; the view follows the store.
  connect(span_, &LabSlider::moved, this, [this](double x) { store_.write(ts::kScopeSpanMs, std::pow(10.0, x)); });
  connect(gain_, &LabSlider::moved, this, [this](double x) { store_.write(ts::kScopeGain, std::exp2(x)); });
  connect(level_, &LabSlider::moved, this, [this](double x) { store_.write(ts::kScopeLevel, x); });
  follow(refresh, is_scope_setting);
}

OscilloscopeView::~OscilloscopeView() = default;

core::ScopeSettings OscilloscopeView::settings() const {
  core::ScopeSettings s;
  s.span_ms = store_.read(ts::kScopeSpanMs);
  s.gain = store_.read(ts::kScopeGain);
  s.trigger = store_.read(ts::kScopeTrigger);
  s.level = store_.read(ts::kScopeLevel);
  s.stereo = store_.read(ts::kScopeStereo);
  return s;
}

void OscilloscopeView::sync_controls() {
  const core::ScopeSettings s = settings();
  // Stored values go back to slider positions through the inverse logs, e.g. 10 ms shows at 1.0
  // and a gain of 8 at 3.
  span_->show_number(std::log10(s.span_ms));
  span_->set_value_text(qt_text(core::scope_span_spoken(s.span_ms)));
  span_text_->set_full_text(qt_text(core::scope_span_text(s.span_ms)));
  gain_->show_number(std::log2(s.gain));
  gain_->set_value_text(qt_text(core::scope_gain_spoken(s.gain)));
  gain_text_->set_full_text(qt_text(core::scope_gain_text(s.gain)));
  level_->show_number(s.level);
  level_->set_value_text(qt_text(core::scope_level_spoken(s.level)));
  level_text_->set_full_text(qt_text(core::scope_level_text(s.level)));
  // The level slider is enabled only while triggering is on.
  level_->setEnabled(s.trigger);
  // The two checkboxes are set from the store through the marks recorded by controls_.
  controls_.mark_all();
}

void OscilloscopeView::refresh() {
  const core::ScopeSettings s = settings();
  const double rate = signal_.sample_rate();
  const std::int64_t span = core::scope_span_frames(rate, s.span_ms);
  // Twice the span in frames is requested; the trace is then computed from that window's mono
  // signal with span as its length.
  std::optional<core::LabWindow> window = signal_.window(2 * span);
  // A missing window and a silent one both clear the picture, and show_nothing is told silent
  // exactly when a window came back, so the two cases reach the empty state apart.
  if (!window || window->is_silent()) {
    shown_.reset();
    show_nothing(window.has_value());
    return;
  }
  Shown now;
  // mono() is read before the left and right channels are moved out of the window.
  now.mono = window->mono();
  now.left = std::move(window->left);
  now.right = std::move(window->right);
  now.span = span;
  now.trace = core::scope_trace(now.mono, span, s);
  now.settings = s;
  readouts_->set_readouts(core::scope_readouts(now.trace, s, rate));
  readouts_->set_caption(qt_text(core::scope_caption(span, rate)));
  // shown_ is replaced only after the read-outs are set, and show_drawn then repaints from it.
  shown_ = std::move(now);
  show_drawn(qt_text(core::scope_accessible_value(shown_->trace, rate)));
}

}  // namespace tonvel_ui::views
