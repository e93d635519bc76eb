/*
 * Shows a harmonic analysis of the lab signal: a chart of the latest measurement beside a panel of
 * read-outs and one text line per partial. A HarmonicLabModel built from the signal, scheduler and
 * executor does the measuring, and the view tells it whenever it is shown or hidden. On changed,
 * the view rewrites the result and then picks a page. ticked and the signal's sourceChanged only
 * pick a page. The stack shows the empty view when the signal gives an empty reason or the lab is
 * silent. It shows the result for a steady tone and the no-pitch state otherwise.
 */
#include "tonvel_ui/views/wavelab/harmonic_lab_view.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/instrument_lab/analysis_texts.hpp"
#include "tonvel_ui/core/wavelab/harmonic_lab_picture.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_empty_view.hpp"

namespace tonvel_ui::views {

namespace {

namespace ht = core::harmonic_lab_text;

constexpr int kHarmonicPanelWidth = 300;

// Text is translated under the "HarmonicLab" context. The copy into std::string supplies the
// terminating NUL that c_str() needs, which a string_view need not end with.
QString harmonic_text(std::string_view text) {
  return QCoreApplication::translate("HarmonicLab", std::string(text).c_str());
}

}  // namespace

HarmonicLabView::HarmonicLabView(models::LabSignal& signal, models::Scheduler& scheduler, models::Executor& executor,
                                 QWidget* parent)
    : QWidget(parent), signal_(signal), lab_(signal, scheduler, executor) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new LabToolbar;
  bar->add(new TokenLabel(harmonic_text(ht::kExplanation), td::fonts::caption, td::ColorToken::textTertiary));
  column->addWidget(bar);

  content_ = new QStackedWidget;
  empty_ = new LabEmptyView(signal_);
  no_pitch_ = new tw::EmptyState(harmonic_text(ht::kNoPitchTitle), harmonic_text(ht::kNoPitchMessage),
                                 qt_text(ht::kNoPitchSymbol));

  result_ = new QWidget;
  auto* row = new QHBoxLayout(result_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  chart_ = new PlotCanvas(harmonic_text(ht::kChartName));
  // The painter reads the measurement at paint time, so chart_->update() is enough to redraw it.
  // With no measurement it draws an empty display list.
  chart_->set_painter([this](double w, double h, td::Appearance appearance) {
    const auto& m = lab_.measurement();
    return m ? core::harmonic_lab_chart(*m, w, h, appearance) : td::DisplayList{};
  });
  row->addWidget(chart_, 1);

  const auto [panel, figures] = well_panel(kHarmonicPanelWidth, td::metrics::pad, tw::to_px(td::metrics::gap));
  // The captions are fixed; a result fills in the values.
  tonvel_bridge::Measurement blank;
  blank.fundamental_hz = 0;
  for (const core::ReadoutText& r : core::harmonic_lab_readouts(blank)) {
    auto* readout = new tw::Readout(harmonic_text(r.caption), QString());
    figures->addWidget(readout);
    readouts_.push_back(readout);
  }
  figures->addWidget(new Hairline);
  auto* list = new QWidget;
  lines_ = new QVBoxLayout(list);
  lines_->setContentsMargins(0, 0, 0, 0);
  lines_->setSpacing(1);
  // The stretch stays below the partial lines, because each new label is inserted at index
  // line_labels_.size(), just above the stretch.
  lines_->addStretch(1);
  QScrollArea* scroll = upright_scroll(list);
  scroll->viewport()->setAutoFillBackground(false);
  list->setAutoFillBackground(false);
  figures->addWidget(scroll, 1);
  note_ = new TokenLabel(QString(), td::fonts::caption, td::ColorToken::textTertiary);
  note_->setWordWrap(true);
  figures->addWidget(note_);
  row->addWidget(panel);

  content_->addWidget(empty_);
  content_->addWidget(no_pitch_);
  content_->addWidget(result_);
  column->addWidget(content_, 1);

  // show_result() runs before choose_content(), so the result page is already current when it
  // becomes visible.
  connect(&lab_, &models::HarmonicLabModel::changed, this, [this] {
    show_result();
    choose_content();
  });
  connect(&lab_, &models::HarmonicLabModel::ticked, this, &HarmonicLabView::choose_content);
  connect(&signal_, &models::LabSignal::sourceChanged, this, &HarmonicLabView::choose_content);
  choose_content();
}

HarmonicLabView::~HarmonicLabView() = default;

QWidget* HarmonicLabView::current_content() const { return content_->currentWidget(); }

// Returns only the labels that are not hidden, that is, the partials of the shown result.
std::vector<TokenLabel*> HarmonicLabView::partial_lines() const {
  std::vector<TokenLabel*> shown;
  for (TokenLabel* label : line_labels_)
    if (!label->isHidden()) shown.push_back(label);
  return shown;
}

void HarmonicLabView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The model is told when the view is shown or hidden; it receives true here and false in
  // hideEvent.
  lab_.set_shown(true);
}

void HarmonicLabView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  lab_.set_shown(false);
}

// With an empty reason, the empty view shows the non-silent state. With no reason but a silent
// lab, it shows the silent state. Either way the measurement is not consulted.
void HarmonicLabView::choose_content() {
  const std::optional<std::string> reason = signal_.empty_reason();
  if (reason || lab_.silent()) {
    empty_->show_state(lab_.silent() && !reason);
    content_->setCurrentWidget(empty_);
    return;
  }
  const auto& m = lab_.measurement();
  // The cast gives both branches of the conditional one pointer type.
  content_->setCurrentWidget(m && core::harmonic_lab_steady_tone(*m) ? result_ : static_cast<QWidget*>(no_pitch_));
}

void HarmonicLabView::show_result() {
  const auto& m = lab_.measurement();
  // When there is no steady tone, the read-outs, lines and note keep their previous text.
  if (!m || !core::harmonic_lab_steady_tone(*m)) return;
  const std::vector<core::ReadoutText> figures = core::harmonic_lab_readouts(*m);
  for (std::size_t i = 0; i < figures.size() && i < readouts_.size(); ++i)
    readouts_[i]->set_value(qt_text(figures[i].value));
  // One line per partial; labels are kept and reused from one result to the
  // next.
  while (line_labels_.size() < m->harmonics.size()) {
    auto* label = new TokenLabel(QString(), td::fonts::code(10), td::ColorToken::textSecondary);
    lines_->insertWidget(static_cast<int>(line_labels_.size()), label);
    line_labels_.push_back(label);
  }
  for (std::size_t i = 0; i < line_labels_.size(); ++i) {
    TokenLabel* label = line_labels_[i];
    label->setHidden(i >= m->harmonics.size());
    if (i < m->harmonics.size())
      label->set_full_text(qt_text(core::harmonic_line(m->harmonics[i], *m->fundamental_hz, true)));
  }
  note_->set_full_text(qt_text(core::harmonic_lab_note(lab_.frames(), lab_.rate())));
  // chart_ is given a text form of the measurement, and update() repaints the chart from the
  // current measurement.
  chart_->set_value(qt_text(core::harmonic_lab_spoken(*m)));
  chart_->update();
}

}  // namespace tonvel_ui::views
