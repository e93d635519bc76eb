/*
 * Shows a live spectrum on the LiveLabDisplay base, with pickers for FFT size, window, channel and
 * floor, checks for log axis and peak hold, an averaging slider and a hold reset. Each refresh
 * reads a window of FFT-size frames from the signal and passes it, with the settings, to
 * spectrum_tick, which also uses the accumulator the view keeps across ticks. A frame yields the
 * drawing, read-outs and caption; no frame clears the picture. The painter draws from frame_
 * together with drawn_, the settings that frame was made with.
 */
#include "tonvel_ui/views/wavelab/spectrum_view.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <array>

#include "tonvel_bridge/analysis.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/wavelab/spectrum_picture.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

namespace {

namespace ts = core::settings;

bool is_spectrum_setting(const QString& key) {
  return models::is_any_setting(key, ts::kFftSize, ts::kFftWindow, ts::kFftLog, ts::kFftHold, ts::kFftAverage,
                                ts::kFftFloor, ts::kFftChannel);
}

}  // namespace

SpectrumView::SpectrumView(models::LabSignal& signal, models::LabRefresh& refresh, models::SettingsStore& settings,
                           QWidget* parent)
    : LiveLabDisplay(signal, settings, parent) {
  auto* bar = new LabToolbar;
  size_ = controls_.choice(add_fft_size_picker(*bar, tonvel_bridge::TonvelAnalysis::kFFTSizes, 84), ts::kFftSize);
  window_ = controls_.choice(add_fft_window_picker(*bar, 140), ts::kFftWindow);
  channel_ = controls_.choice(lab_picker(tr("Channel"), 74), ts::kFftChannel);
  // Item data 0, 1 and 2 is what the channel setting stores for L+R, left and right.
  channel_->addItem(tr("L+R"), QVariant::fromValue<qlonglong>(0));
  channel_->addItem(tr("Left"), QVariant::fromValue<qlonglong>(1));
  channel_->addItem(tr("Right"), QVariant::fromValue<qlonglong>(2));
  bar->add(new LabOption(tr("Channel"), channel_));
  log_ = controls_.check(add_log_frequency_check(*bar), ts::kFftLog);
  averaging_ = new LabSlider(0, core::kSpectrumAveragingMax, 80, tr("Averaging"));
  bar->add(new LabOption(tr("Averaging"), averaging_));
  hold_ = controls_.check(new QCheckBox(tr("Peak hold")), ts::kFftHold);
  bar->add(hold_);
  reset_ = new QPushButton(tr("Reset hold"));
  bar->add(reset_);
  floor_ = controls_.choice(add_floor_picker(*bar, core::kSpectrumFloors), ts::kFftFloor);

  auto* canvas = new PlotCanvas(tr("Spectrum"));
  canvas->set_painter([this](double w, double h, td::Appearance appearance) {
    if (!frame_) return td::DisplayList{};
    return core::spectrum_display(*frame_, drawn_, w, h, appearance);
  });
  readouts_ = new LabReadoutRow(20);
  place(bar, canvas, readouts_);

  // The slider writes its setting; the view follows the store.
  connect(averaging_, &LabSlider::moved, this, [this](double a) { store_.write(ts::kFftAverage, a); });
  connect(reset_, &QPushButton::clicked, this, [this] {
    // Resetting clears the accumulator's hold and copies the cleared hold into the shown frame, so
    // the repaint shows it without waiting for the next tick.
    accumulator_.reset_hold();
    if (frame_) frame_->hold = accumulator_.hold();
    this->canvas()->update();
  });
  follow(refresh, is_spectrum_setting);
}

SpectrumView::~SpectrumView() = default;

core::SpectrumSettings SpectrumView::settings() const {
  core::SpectrumSettings s;
  s.size = static_cast<std::int64_t>(store_.read(ts::kFftSize));
  s.window_raw = static_cast<std::int32_t>(store_.read(ts::kFftWindow));
  s.log_axis = store_.read(ts::kFftLog);
  s.peak_hold = store_.read(ts::kFftHold);
  s.averaging = store_.read(ts::kFftAverage);
  s.floor_db = store_.read(ts::kFftFloor);
  s.channel = static_cast<std::int64_t>(store_.read(ts::kFftChannel));
  return s;
}

void SpectrumView::sync_controls() {
  // Pickers and checkboxes are marked first; the reset button is then enabled only while peak hold
  // is on.
  controls_.mark_all();
  const core::SpectrumSettings s = settings();
  reset_->setEnabled(s.peak_hold);
  averaging_->show_number(s.averaging);
  averaging_->set_value_text(qt_text(core::spectrum_averaging_spoken(s.averaging)));
}

void SpectrumView::refresh() {
  const core::SpectrumSettings s = settings();
  core::SpectrumTick tick = core::spectrum_tick(signal_.window(s.size), s, signal_.title(), accumulator_);
  // With no frame, tick.silent picks which empty state the plot stack shows.
  if (!tick.frame) {
    frame_.reset();
    show_nothing(tick.silent);
    return;
  }
  frame_ = std::move(tick.frame);
  // drawn_ records the settings this frame was made with, so the painter keeps using them even if
  // the store changes before the next refresh.
  drawn_ = s;
  readouts_->set_readouts(core::spectrum_readouts(*frame_));
  readouts_->set_caption(qt_text(core::spectrum_analysis_line(*frame_, s)));
  show_drawn(qt_text(core::spectrum_accessible_value(*frame_)));
}

}  // namespace tonvel_ui::views
