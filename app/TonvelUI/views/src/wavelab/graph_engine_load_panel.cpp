/*
 * A fixed-width side panel that shows the mixing engine's load: a title, one read-out per caption
 * in core::kEngineLoadCaptions, a note, and an idle caption. refresh() hands
 * core::engine_load_readouts whether the transport owns the engine, together with its stats. A
 * result shows the read-outs and the note; no result shows only the idle caption. Refresh runs at
 * construction, on every engineStatsChanged and on every show, because a change of owner sends no
 * signal.
 */
#include "tonvel_ui/views/wavelab/graph_engine_load_panel.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/wavelab/graph_engine_load.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// Word wrap lets long captions break inside the panel's fixed width instead of widening it.
TokenLabel* graph_load_caption(std::string_view text) {
  auto* label = new TokenLabel(qt_text(text), td::fonts::caption, td::ColorToken::textTertiary);
  label->setWordWrap(true);
  return label;
}

}  // namespace

GraphEngineLoadPanel::GraphEngineLoadPanel(const models::Transport& transport, QWidget* parent)
    : QWidget(parent), transport_(transport) {
  setObjectName(QStringLiteral("graph-engine-load"));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(tw::to_margins(td::metrics::pad));
  column->setSpacing(9);
  column->addWidget(new TokenLabel(qt_text(core::kEngineLoadTitle).toUpper(), td::fonts::label,
                                   td::ColorToken::textSecondary));
  // readouts_ keeps the order of kEngineLoadCaptions, and refresh() indexes the rows by the same
  // position, so every result must have at least as many rows as there are captions.
  for (const std::string_view caption : core::kEngineLoadCaptions) {
    auto* readout = new tw::Readout(qt_text(caption), {});
    readouts_.push_back(readout);
    column->addWidget(readout);
  }
  note_ = graph_load_caption(core::kEngineLoadNote);
  column->addWidget(note_);
  idle_ = graph_load_caption(core::kEngineLoadIdle);
  column->addWidget(idle_);
  column->addStretch(1);

  connect(&transport_, &models::Transport::engineStatsChanged, this, &GraphEngineLoadPanel::refresh);
  // The first refresh sets which widgets are visible before any stats signal arrives.
  refresh();
}

void GraphEngineLoadPanel::refresh() {
  // The holder is not announced when it changes: read it at every refresh.
  const auto rows = core::engine_load_readouts(transport_.owns_engine(), transport_.engine_stats());
  for (std::size_t i = 0; i < readouts_.size(); ++i) {
    // Every read-out shares one visibility. Values are written only when a result exists, so
    // hidden read-outs keep their last text.
    readouts_[i]->setVisible(rows.has_value());
    if (rows) readouts_[i]->set_value(qt_text((*rows)[i].value));
  }
  note_->setVisible(rows.has_value());
  idle_->setVisible(!rows);
}

void GraphEngineLoadPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The whole panel is filled with the well colour; child widgets paint over it.
  p.fillRect(rect(), tw::token_color(td::ColorToken::well, *this));
}

void GraphEngineLoadPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

}  // namespace tonvel_ui::views
