/*
 * Shows a stereo vectorscope beside a panel of measures. A toolbar picker stores the window
 * length, in samples, in the settings. On each refresh the view asks the signal for a window of
 * that length and measures it. It keeps the left and right samples for the canvas painter and
 * fills the readouts, the correlation and balance gauges, and the note. A missing or silent window
 * clears the samples and shows nothing instead. CorrelationBar is a small gauge that repaints only
 * when its value changes.
 */
#include "tonvel_ui/views/wavelab/vectorscope_view.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "tonvel_bridge/analysis.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/wavelab/vectorscope.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

CorrelationBar::CorrelationBar(QWidget* parent) : QWidget(parent) { setFixedHeight(kHeight); }

void CorrelationBar::set_value(double value) {
  // An equal value returns early, so a measure that holds still costs no repaint.
  if (value == value_) return;
  value_ = value;
  update();
}

void CorrelationBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The whole picture comes from correlation_bar_display, sized to the widget and replayed onto
  // the painter.
  tw::replay(p, core::correlation_bar_display(value_, width(), height(), tw::appearance_of(*this)));
}

VectorscopeView::VectorscopeView(models::LabSignal& signal, models::LabRefresh& refresh,
                                 models::SettingsStore& settings, QWidget* parent)
    : LiveLabDisplay(signal, settings, parent) {
  auto* bar = new LabToolbar;
  // choice ties the combo to the kVectorFrames setting through controls_; each item added below
  // carries its sample count as data.
  picker_ = controls_.choice(lab_picker(tr("Window"), 130), core::settings::kVectorFrames);
  for (const std::int64_t n : core::kVectorscopeFrames) {
    picker_->addItem(tr("%1 samples").arg(n), QVariant::fromValue<qlonglong>(n));
  }
  bar->add(new LabOption(tr("Window"), picker_));
  bar->add(new TokenLabel(tr("Mid is vertical, side is horizontal: a mono signal is a vertical line, an "
                             "out-of-phase one a horizontal line."),
                          td::fonts::caption, td::ColorToken::textTertiary));

  auto* plot = new QWidget;
  auto* row = new QHBoxLayout(plot);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* canvas = new PlotCanvas(tr("Vectorscope"));
  // The painter reads left_ and right_ at paint time, so the canvas always draws whatever refresh
  // last stored.
  canvas->set_painter([this](double w, double h, td::Appearance appearance) {
    return core::vectorscope_display(left_, right_, w, h, appearance);
  });
  row->addWidget(canvas, 1);

  // The panel of measures beside the cloud, on the well colour.
  const auto [panel, measures] = well_panel(kPanelWidth, td::metrics::pad, 12);
  // Correlation and balance each above their gauge, then width, mid and side.
  for (const core::LabReadout& r : core::vectorscope_readouts(tonvel_bridge::StereoMeasurement{})) {
    readouts_.push_back(new tw::Readout(qt_text(r.caption), QString()));
  }
  correlation_ = new CorrelationBar;
  balance_ = new CorrelationBar;
  // The indices 0 and 1 decide where the two gauges sit, so the order of vectorscope_readouts
  // fixes which readout each gauge follows.
  for (std::size_t i = 0; i < readouts_.size(); ++i) {
    measures->addWidget(readouts_[i]);
    if (i == 0) measures->addWidget(correlation_);
    if (i == 1) measures->addWidget(balance_);
  }
  note_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textTertiary);
  note_->setWordWrap(true);
  measures->addWidget(note_);
  measures->addStretch(1);
  row->addWidget(panel);
  place(bar, plot, canvas);
  // The predicate passes on only the window-length setting key.
  follow(refresh, [](const QString& key) { return models::is_setting(key, core::settings::kVectorFrames); });
}

VectorscopeView::~VectorscopeView() = default;

std::int64_t VectorscopeView::frames() const {
  return static_cast<std::int64_t>(store_.read(core::settings::kVectorFrames));
}

void VectorscopeView::sync_controls() { controls_.mark_all(); }

void VectorscopeView::refresh() {
  const std::int64_t n = frames();
  std::optional<core::LabWindow> window = signal_.window(n);
  // A missing window and a silent one both leave the painter with no samples; show_nothing is told
  // whether a window existed, so it can tell the two cases apart.
  if (!window || window->is_silent()) {
    left_.clear();
    right_.clear();
    show_nothing(window.has_value());
    return;
  }
  // The measurement is taken before the samples are moved out of the window.
  const auto measured = tonvel_bridge::TonvelAnalysis::measure_stereo(window->left, window->right);
  left_ = std::move(window->left);
  right_ = std::move(window->right);
  show_measurement(measured);
  note_->set_full_text(qt_text(core::vectorscope_note(n, window->sample_rate)));
  show_drawn(qt_text(core::vectorscope_accessible_value(measured)));
}

void VectorscopeView::show_measurement(const std::optional<tonvel_bridge::StereoMeasurement>& m) {
  // Without a measure only the note stands.
  for (tw::Readout* r : readouts_) r->setVisible(m.has_value());
  correlation_->setVisible(m.has_value());
  balance_->setVisible(m.has_value());
  // With no measure, the readouts and gauges are hidden and keep their last values.
  if (!m) return;
  const std::vector<core::LabReadout> values = core::vectorscope_readouts(*m);
  // The loop is bounded by both sizes, so it never indexes past either list.
  for (std::size_t i = 0; i < readouts_.size() && i < values.size(); ++i) readouts_[i]->set_value(qt_text(values[i].value));
  correlation_->set_value(m->correlation);
  balance_->set_value(m->balance);
}

}  // namespace tonvel_ui::views
