/*
 * Shared building blocks for the live lab displays. They include pickers and a check box added to
 * a LabToolbar, helpers that set a control's state with its signals blocked, a slider that maps a
 * double range onto integer steps, two stacked widgets that switch between content and an empty
 * state, and a row of read-outs reused across updates. Pickers keep their values as item data:
 * qlonglong for FFT sizes and windows, double for floors, a string for colour maps. mark_choice
 * must therefore be given a QVariant of the matching kind to find the item.
 */
#include "tonvel_ui/views/wavelab/lab_display.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_bridge/analysis.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/wavelab/color_map.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_empty_view.hpp"

namespace tonvel_ui::views {

QComboBox* lab_picker(const QString& name, int width) {
  auto* box = new QComboBox;
  box->setAccessibleName(name);
  box->setFixedWidth(width);
  return box;
}

// Signals are blocked so a change made in code does not look like a user's choice. findData
// returns -1 when no item matches, which leaves the box with no current item.
void mark_choice(QComboBox* box, const QVariant& value) {
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(box->findData(value));
}

// Wraps the value as qlonglong to match the data stored by add_fft_size_picker and
// add_fft_window_picker.
void mark_integer_choice(QComboBox* box, std::int64_t value) {
  mark_choice(box, QVariant::fromValue<qlonglong>(value));
}

void mark_check(QAbstractButton* button, bool on) {
  const QSignalBlocker quiet(button);
  button->setChecked(on);
}

QComboBox* add_fft_size_picker(LabToolbar& bar, std::span<const std::int64_t> sizes, int width) {
  QComboBox* box = lab_picker(QObject::tr("FFT size"), width);
  for (const std::int64_t n : sizes) box->addItem(QString::number(n), QVariant::fromValue<qlonglong>(n));
  bar.add(new LabOption(QObject::tr("FFT"), box));
  return box;
}

QComboBox* add_fft_window_picker(LabToolbar& bar, int width) {
  QComboBox* box = lab_picker(QObject::tr("Window"), width);
  for (const tonvel_bridge::FFTWindowInfo& w : tonvel_bridge::kFFTWindows)
    box->addItem(qt_text(w.title), QVariant::fromValue<qlonglong>(static_cast<std::int32_t>(w.window)));
  bar.add(new LabOption(QObject::tr("Window"), box));
  return box;
}

QComboBox* add_floor_picker(LabToolbar& bar, std::span<const double> floors) {
  QComboBox* box = lab_picker(QObject::tr("Floor"), 84);
  // Floor data is stored as a double; a floor of -90 is labelled "-90 dB".
  for (const double f : floors) box->addItem(QObject::tr("%1 dB").arg(f), f);
  bar.add(new LabOption(QObject::tr("Floor"), box));
  return box;
}

QComboBox* add_color_map_picker(LabToolbar& bar, int width) {
  QComboBox* box = lab_picker(QObject::tr("Colour map"), width);
  for (const core::ColorMap m : core::kColorMaps)
    box->addItem(qt_text(core::color_map_title(m)), qt_text(core::color_map_raw(m)));
  bar.add(new LabOption(QObject::tr("Colours"), box));
  return box;
}

QCheckBox* add_log_frequency_check(LabToolbar& bar) {
  auto* box = new QCheckBox(QObject::tr("Log frequency"));
  bar.add(box);
  return box;
}

// The integer range 0..kSteps stands for lo..hi. An arrow key moves 1% of the range and a page key
// 10%. Each value change emits moved() with the mapped number, except changes made through
// show_number().
LabSlider::LabSlider(double lo, double hi, int width, const QString& name, QWidget* parent)
    : ValueSlider(Qt::Horizontal, parent), lo_(lo), hi_(hi) {
  setRange(0, kSteps);
  setSingleStep(kSteps / 100);
  setPageStep(kSteps / 10);
  setFixedWidth(width);
  setAccessibleName(name);
  connect(this, &QSlider::valueChanged, this, [this] { emit moved(number()); });
}

// Keeps the shown number across a change of range: the number is read under the old range and then
// placed under the new one, clamped to its ends.
void LabSlider::set_range(double lo, double hi) {
  const double shown = number();
  lo_ = lo;
  hi_ = hi;
  show_number(shown);
}

double LabSlider::number() const { return number_at(value()); }

// Maps linearly: on the range 0 to 10, position kSteps/2 gives 5.
double LabSlider::number_at(int position) const {
  return lo_ + (hi_ - lo_) * static_cast<double>(position) / static_cast<double>(kSteps);
}

// An empty range or a NaN maps to position 0. Numbers outside the range clamp to the ends: on 0 to
// 10, the number 12 gives 1.2·kSteps, clamped to kSteps. The saturating cast keeps infinities from
// overflowing.
int LabSlider::position_of(double number) const {
  const double position = hi_ == lo_ ? 0.0 : (number - lo_) / (hi_ - lo_);
  const double steps = std::isnan(position) ? 0.0 : std::round(position * kSteps);
  return static_cast<int>(std::clamp<std::int64_t>(tonvel_base::saturating_cast<std::int64_t>(steps), 0, kSteps));
}

void LabSlider::show_number(double value) {
  const QSignalBlocker quiet(this);
  setValue(position_of(value));
}

// Page order is the plot, then the empty view, which is built from the same signal.
LabPlotStack::LabPlotStack(const models::LabSignal& signal, QWidget* plot, QWidget* parent)
    : QStackedWidget(parent), plot_(plot), empty_(new LabEmptyView(signal)) {
  addWidget(plot_);
  addWidget(empty_);
}

void LabPlotStack::show_plot() { setCurrentWidget(plot_); }

void LabPlotStack::show_empty(bool silent) {
  empty_->show_state(silent);
  setCurrentWidget(empty_);
}

bool LabPlotStack::showing_plot() const { return currentWidget() == plot_; }

LabChartStack::LabChartStack(QWidget* canvas, QWidget* side, const QString& title, const QString& message,
                             const QString& symbol, QWidget* parent)
    : QStackedWidget(parent), chart_(new QWidget), empty_(new tw::EmptyState(title, message, symbol)) {
  auto* row = new QHBoxLayout(chart_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(canvas, 1);
  row->addWidget(side);
  addWidget(chart_);
  addWidget(empty_);
}

// The page is switched only when it differs from the current one.
void LabChartStack::show_chart(bool shown) {
  QWidget* wanted = shown ? chart_ : static_cast<QWidget*>(empty_);
  if (currentWidget() != wanted) setCurrentWidget(wanted);
}

bool LabChartStack::showing_chart() const { return currentWidget() == chart_; }

// Keeps a stretch and then the caption at the end of the row. Read-outs are inserted at their own
// index, ahead of both.
LabReadoutRow::LabReadoutRow(int spacing, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(kPadding, 0, kPadding, 0);
  row_->setSpacing(spacing);
  row_->addStretch(1);
  caption_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textTertiary);
  caption_->set_elide(Qt::ElideRight);
  row_->addWidget(caption_, 0, Qt::AlignVCenter);
}

// Reuses a read-out when the caption at that position is unchanged. For example, shown A,B,C and
// then given A,D: A updates in place, B's read-out is deleted and replaced by a new one for D, and
// C is hidden but kept. shown_ stays parallel to readouts_.
void LabReadoutRow::set_readouts(const std::vector<core::LabReadout>& readouts) {
  for (std::size_t i = 0; i < readouts.size(); ++i) {
    const core::LabReadout& r = readouts[i];
    if (i < readouts_.size() && shown_[i].caption == r.caption) {
      readouts_[i]->set_value(qt_text(r.value));
      readouts_[i]->show();
      continue;
    }
    // A caption of its own: a read-out of its own.
    auto* readout = new tw::Readout(qt_text(r.caption), qt_text(r.value));
    if (i < readouts_.size()) {
      delete readouts_[i];
      readouts_[i] = readout;
      shown_[i] = r;
    } else {
      readouts_.push_back(readout);
      shown_.push_back(r);
    }
    // Inserting at index i keeps the layout order the same as the order of readouts_.
    row_->insertWidget(static_cast<int>(i), readout, 0, Qt::AlignVCenter);
  }
  for (std::size_t i = readouts.size(); i < readouts_.size(); ++i) readouts_[i]->hide();
}

void LabReadoutRow::set_caption(const QString& text) { caption_->set_full_text(text); }

// Returns only the visible read-outs, in row order.
std::vector<tw::Readout*> LabReadoutRow::readouts() const {
  std::vector<tw::Readout*> out;
  for (tw::Readout* r : readouts_)
    if (!r->isHidden()) out.push_back(r);
  return out;
}

void LabReadoutRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::well, *this));
}

}  // namespace tonvel_ui::views
