#include "tonvel_ui/views/wavelab/spectrum_view.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>

#include "tonvel_bridge/analysis.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/wavelab/spectrum_picture.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

namespace td = tonvel_design::core;

namespace {

namespace ts = core::settings;

bool is_spectrum_setting(const QString& key) {
  using models::is_setting;
  return is_setting(key, ts::kFftSize) || is_setting(key, ts::kFftWindow) || is_setting(key, ts::kFftLog) ||
         is_setting(key, ts::kFftHold) || is_setting(key, ts::kFftAverage) || is_setting(key, ts::kFftFloor) ||
         is_setting(key, ts::kFftChannel);
}

QComboBox* spectrum_picker(const QString& name, int width) {
  auto* box = new QComboBox;
  box->setAccessibleName(name);
  box->setFixedWidth(width);
  return box;
}

// Marks the entry of `value`; none for a value the picker does not offer.
void mark_choice(QComboBox* box, const QVariant& value) {
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(box->findData(value));
}

}  // namespace

SpectrumView::SpectrumView(models::LabSignal& signal, models::LabRefresh& refresh, models::SettingsStore& settings,
                           QWidget* parent)
    : QWidget(parent), signal_(signal), store_(settings) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new LabToolbar;
  size_ = spectrum_picker(tr("FFT size"), 84);
  for (const std::int64_t n : tonvel_bridge::TonvelAnalysis::kFFTSizes)
    size_->addItem(QString::number(n), QVariant::fromValue<qlonglong>(n));
  bar->add(new LabOption(tr("FFT"), size_));
  window_ = spectrum_picker(tr("Window"), 140);
  for (const tonvel_bridge::FFTWindowInfo& w : tonvel_bridge::kFFTWindows)
    window_->addItem(qt_text(w.title), QVariant::fromValue<qlonglong>(static_cast<std::int32_t>(w.window)));
  bar->add(new LabOption(tr("Window"), window_));
  channel_ = spectrum_picker(tr("Channel"), 74);
  channel_->addItem(tr("L+R"), QVariant::fromValue<qlonglong>(0));
  channel_->addItem(tr("Left"), QVariant::fromValue<qlonglong>(1));
  channel_->addItem(tr("Right"), QVariant::fromValue<qlonglong>(2));
  bar->add(new LabOption(tr("Channel"), channel_));
  log_ = new QCheckBox(tr("Log frequency"));
  bar->add(log_);
  averaging_ = new LabSlider(0, core::kSpectrumAveragingMax, 80, tr("Averaging"));
  bar->add(new LabOption(tr("Averaging"), averaging_));
  hold_ = new QCheckBox(tr("Peak hold"));
  bar->add(hold_);
  reset_ = new QPushButton(tr("Reset hold"));
  bar->add(reset_);
  floor_ = spectrum_picker(tr("Floor"), 84);
  for (const double f : core::kSpectrumFloors) floor_->addItem(tr("%1 dB").arg(f), f);
  bar->add(new LabOption(tr("Floor"), floor_));
  column->addWidget(bar);

  auto* plot = new QWidget;
  auto* plot_column = new QVBoxLayout(plot);
  plot_column->setContentsMargins(0, 0, 0, 0);
  plot_column->setSpacing(0);
  canvas_ = new PlotCanvas(tr("Spectrum"));
  canvas_->set_painter([this](double w, double h, td::Appearance appearance) {
    if (!frame_) return td::DisplayList{};
    return core::spectrum_display(*frame_, drawn_, w, h, appearance);
  });
  plot_column->addWidget(canvas_, 1);
  readouts_ = new LabReadoutRow(20);
  plot_column->addWidget(readouts_);
  body_ = new LabPlotStack(signal_, plot);
  column->addWidget(body_, 1);

  // The controls write the settings; the view follows the store.
  const auto store_choice = [this](QComboBox* box, const core::NumberSetting& row) {
    connect(box, &QComboBox::activated, this,
            [this, box, &row](int index) { store_.write(row, box->itemData(index).toDouble()); });
  };
  store_choice(size_, ts::kFftSize);
  store_choice(window_, ts::kFftWindow);
  store_choice(channel_, ts::kFftChannel);
  store_choice(floor_, ts::kFftFloor);
  connect(log_, &QCheckBox::toggled, this, [this](bool on) { store_.write(ts::kFftLog, on); });
  connect(hold_, &QCheckBox::toggled, this, [this](bool on) { store_.write(ts::kFftHold, on); });
  connect(averaging_, &LabSlider::moved, this, [this](double a) { store_.write(ts::kFftAverage, a); });
  connect(reset_, &QPushButton::clicked, this, [this] {
    accumulator_.reset_hold();
    if (frame_) frame_->hold = accumulator_.hold();
    canvas_->update();
  });
  connect(&store_, &models::SettingsStore::valueChanged, this, [this](const QString& key) {
    if (!is_spectrum_setting(key)) return;
    sync_controls();
    this->refresh();
  });
  connect(&refresh, &models::LabRefresh::tick, this, &SpectrumView::refresh);
  sync_controls();
  this->refresh();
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
  const core::SpectrumSettings s = settings();
  mark_choice(size_, QVariant::fromValue<qlonglong>(s.size));
  mark_choice(window_, QVariant::fromValue<qlonglong>(s.window_raw));
  mark_choice(channel_, QVariant::fromValue<qlonglong>(s.channel));
  mark_choice(floor_, s.floor_db);
  {
    const QSignalBlocker quiet(log_);
    log_->setChecked(s.log_axis);
  }
  {
    const QSignalBlocker quiet(hold_);
    hold_->setChecked(s.peak_hold);
  }
  reset_->setEnabled(s.peak_hold);
  averaging_->show_number(s.averaging);
  averaging_->set_value_text(qt_text(core::spectrum_averaging_spoken(s.averaging)));
}

void SpectrumView::refresh() {
  const core::SpectrumSettings s = settings();
  core::SpectrumTick tick = core::spectrum_tick(signal_.window(s.size), s, signal_.title(), accumulator_);
  if (!tick.frame) {
    frame_.reset();
    canvas_->set_value(QString());
    body_->show_empty(tick.silent);
    return;
  }
  frame_ = std::move(tick.frame);
  drawn_ = s;
  readouts_->set_readouts(core::spectrum_readouts(*frame_));
  readouts_->set_caption(qt_text(core::spectrum_analysis_line(*frame_, s)));
  canvas_->set_value(qt_text(core::spectrum_accessible_value(*frame_)));
  body_->show_plot();
  canvas_->update();
}

}  // namespace tonvel_ui::views
