/*
 * Shows the loudness history lab: a toolbar with a caption and a reset button, a canvas drawing
 * the momentary and short-term histories with the integrated value, and a side panel of figures
 * whose first rows act as a legend, each led by a coloured swatch. A LoudnessHistoryModel owned by
 * the view supplies the data. Its changed signal updates the figures and the canvas. Its polled
 * signal chooses between the chart and the empty state by whether the model reports being in the
 * engine.
 */
#include "tonvel_ui/views/wavelab/loudness_history_view.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/wavelab/loudness_history.hpp"
#include "tonvel_ui/models/wavelab/loudness_history_model.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"

namespace tonvel_ui::views {

namespace loudness = core::loudness_history_text;

namespace {

// The colour of a line in the legend: a 14 × 3 bar with 1-point corners.
class LoudnessSwatch final : public QWidget {
 public:
  // The fixed size keeps the layout from stretching the swatch.
  explicit LoudnessSwatch(td::ColorToken color) : color_(color) { setFixedSize(14, 3); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    fill_rounded(p, QRectF(rect()), 1, tw::token_color(color_, *this));
  }

 private:
  td::ColorToken color_;
};

// The colours of the momentary, short-term and integrated lines.
constexpr std::array<td::ColorToken, core::kLoudnessLegendRows> kLoudnessLegendColors{
    td::ColorToken::wave, td::ColorToken::accent, td::ColorToken::bloom};

}  // namespace

LoudnessHistoryView::LoudnessHistoryView(models::LabSignal& signal, models::AudioPort& audio,
                                         models::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<models::LoudnessHistoryModel>(signal, audio, scheduler)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new LabToolbar;
  bar->add(new TokenLabel(tr(loudness::kCaption.data()), td::fonts::caption, td::ColorToken::textTertiary));
  reset_ = new QPushButton(tr(loudness::kReset.data()));
  reset_->setObjectName(QStringLiteral("loudness-reset"));
  reset_->setAccessibleName(tr(loudness::kResetName.data()));
  bar->add(reset_);
  column->addWidget(bar);

  canvas_ = new PlotCanvas(tr(loudness::kCanvasName.data()));
  canvas_->set_painter([this](double w, double h, td::Appearance appearance) {
    // The painter reads the model's current history at each paint, so a repaint alone shows new
    // data.
    const core::LoudnessHistory& history = model_->history();
    return core::loudness_chart_display(history.momentary, history.short_term, model_->latest().lufs_integrated, w,
                                        h, appearance);
  });

  const auto [panel, figures] = well_panel(kPanelWidth, td::metrics::pad, 10);
  // Captions are taken once from the model's first figures, and show_figures() later fills only
  // the values, so loudness_figures must keep its row order and give at least figures_.size()
  // rows.
  const std::vector<core::LabReadout> rows = core::loudness_figures(model_->latest());
  for (std::size_t i = 0; i < figures_.size(); ++i) {
    figures_[i] = new tw::Readout(tr(rows[i].caption.c_str()), QString());
    // The first kLoudnessLegendRows figures double as the legend, each beside a swatch of the
    // colour at the same index in kLoudnessLegendColors; the remaining figures are plain rows.
    if (i < core::kLoudnessLegendRows) {
      auto* legend = new QHBoxLayout;
      legend->setSpacing(tw::to_px(td::metrics::gap));
      legend->addWidget(new LoudnessSwatch(kLoudnessLegendColors[i]), 0, Qt::AlignVCenter);
      legend->addWidget(figures_[i], 1);
      figures->addLayout(legend);
    } else {
      figures->addWidget(figures_[i]);
    }
  }
  auto* note = new TokenLabel(tr(loudness::kNote.data()), td::fonts::caption, td::ColorToken::textTertiary);
  note->setWordWrap(true);
  figures->addWidget(note);
  // The stretch keeps the figures and note packed at the top of the panel.
  figures->addStretch(1);

  stack_ = new LabChartStack(canvas_, panel, tr(loudness::kEmptyTitle.data()), tr(loudness::kEmptyMessage.data()),
                             qt_text(loudness::kEmptySymbol));
  column->addWidget(stack_, 1);

  // Reset works whichever window holds the shared engine.
  connect(reset_, &QAbstractButton::clicked, model_.get(), &models::LoudnessHistoryModel::reset);
  connect(model_.get(), &models::LoudnessHistoryModel::changed, this, &LoudnessHistoryView::show_figures);
  // Who holds the engine is not announced: every poll looks again.
  connect(model_.get(), &models::LoudnessHistoryModel::polled, this, &LoudnessHistoryView::show_owner);
  // Both run once here so the values and the chart-or-empty choice are right before the model's
  // first signal.
  show_figures();
  show_owner();
}

LoudnessHistoryView::~LoudnessHistoryView() = default;

// The chart shows only while the model reports in_engine(); otherwise the stack shows its empty
// title, message and symbol.
void LoudnessHistoryView::show_owner() { stack_->show_chart(model_->in_engine()); }

void LoudnessHistoryView::show_figures() {
  const auto& latest = model_->latest();
  const std::vector<core::LabReadout> rows = core::loudness_figures(latest);
  for (std::size_t i = 0; i < figures_.size(); ++i) figures_[i]->set_value(qt_text(rows[i].value));
  // The canvas carries a text summary of the latest figures beside its painting, then repaints to
  // pick up the new history.
  canvas_->set_value(qt_text(core::loudness_accessible_value(latest)));
  canvas_->update();
}

}  // namespace tonvel_ui::views
