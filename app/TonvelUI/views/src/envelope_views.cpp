/*
 * Shows an envelope measurement as a plot and as a column of readouts. EnvelopePlot sets a value
 * text and a painter that recomputes the display from the captured measurement, gate-off time and
 * optional theory at each width, height and appearance. EnvelopeReadouts rebuilds its column on
 * every set_envelope: a measured heading with its rows, a hairline, a theory heading with its
 * rows, then two captions. All texts come from core's envelope formatting.
 */
#include "tonvel_ui/views/envelope_views.hpp"

#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/envelope_readouts.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// Headings are made without a parent; the column takes them on when they are added.
TokenLabel* heading(const char* text, td::ColorToken color) {
  return new TokenLabel(qt_text(text).toUpper(), td::fonts::label, color);
}

TokenLabel* caption(const std::string& text) {
  auto* label = new TokenLabel(qt_text(text), td::fonts::caption, td::ColorToken::textTertiary);
  // Captions take as many lines as they need, never cut.
  label->setWordWrap(true);
  return label;
}

// One readout per row, in the given order; an empty list adds nothing.
void add_readouts(QVBoxLayout* column, const std::vector<core::ReadoutText>& rows) {
  for (const core::ReadoutText& row : rows) {
    auto* readout = new tw::Readout(qt_text(row.caption), qt_text(row.value));
    // A figure is never squeezed below its caption and value.
    readout->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(readout);
  }
}

}  // namespace

EnvelopePlot::EnvelopePlot(QWidget* parent) : PlotCanvas(QStringLiteral("Envelope"), parent) {}

void EnvelopePlot::set_envelope(const tonvel_bridge::EnvelopeMeasurement& measurement, double gate_off,
                                const std::optional<core::ADSRSpec>& theory) {
  set_value(qt_text(core::envelope_plot_value(measurement)));
  // The measurement and theory are copied into the painter, so later repaints do not depend on the
  // caller's objects.
  set_painter([measurement, gate_off, theory](double width, double height, td::Appearance appearance) {
    return core::envelope_plot_display(measurement, gate_off, theory, width, height, appearance);
  });
}

EnvelopeReadouts::EnvelopeReadouts(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(tw::to_px(td::metrics::gap));
  column_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void EnvelopeReadouts::set_envelope(const tonvel_bridge::EnvelopeMeasurement& measurement,
                                    const std::optional<core::ADSRSpec>& theory) {
  // Rebuilt whole: the rows differ with and without a theory.
  while (QLayoutItem* item = column_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const core::EnvelopeReadoutTexts texts = core::envelope_readout_texts(measurement, theory);
  column_->addWidget(heading(core::EnvelopeReadoutTexts::kMeasuredHeading, td::ColorToken::accent));
  add_readouts(column_, texts.measured);
  column_->addWidget(new Hairline);
  column_->addWidget(heading(core::EnvelopeReadoutTexts::kTheoryHeading, td::ColorToken::wave));
  add_readouts(column_, texts.theoretical);
  column_->addWidget(caption(texts.theory_caption));
  column_->addWidget(caption(texts.footer));
}

}  // namespace tonvel_ui::views
