/*
 * Lists a compiled mixing graph as a table of nodes beside the engine load panel, or shows an
 * empty state when there is no graph. A GraphLoader built from the given parts holds an optional
 * summary. Each summaryChanged calls show_summary(), which switches between the body and the empty
 * state, sets the toolbar caption, and refills or clears the table. Column titles, widths and
 * alignment come from core::kGraphColumns, and cell texts from core::graph_row_cells. The table's
 * column count therefore follows kGraphColumnCount.
 */
#include "tonvel_ui/views/wavelab/graph_inspector_view.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/core/wavelab/graph_summary.hpp"
#include "tonvel_ui/core/wavelab/wave_lab_tool.hpp"
#include "tonvel_ui/models/wavelab/graph_loader.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/lab_toolbar.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/wavelab/graph_engine_load_panel.hpp"

namespace tonvel_ui::views {

namespace {

// Builds a read-only table with no row header that selects one whole row at a time. The last
// column stretches to take the remaining width.
QTableWidget* graph_make_table() {
  auto* table = new QTableWidget(0, static_cast<int>(core::kGraphColumnCount));
  table->setObjectName(QStringLiteral("graph-table"));
  table->setAccessibleName(QObject::tr("Mixing graph"));
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  table->setTextElideMode(Qt::ElideRight);
  table->setShowGrid(false);
  table->setAlternatingRowColors(true);
  table->setFrameShape(QFrame::NoFrame);
  table->verticalHeader()->hide();
  QHeaderView* header = table->horizontalHeader();
  header->setHighlightSections(false);
  header->setStretchLastSection(true);
  header->setMinimumSectionSize(30);
  QStringList titles;
  // A column with an ideal_width of 0 or less keeps Qt's default width. Titles are set in
  // kGraphColumns order.
  for (int c = 0; c < static_cast<int>(core::kGraphColumnCount); ++c) {
    const core::GraphColumn& column = core::kGraphColumns[static_cast<std::size_t>(c)];
    titles << qt_text(column.title);
    if (column.ideal_width > 0) table->setColumnWidth(c, column.ideal_width);
  }
  table->setHorizontalHeaderLabels(titles);
  return table;
}

// Refills every row from the summary. setRowCount adds or drops rows to match the node count, and
// setItem replaces the item left from the previous fill.
void graph_fill_table(QTableWidget& table, const core::GraphSummary& summary) {
  // A new graph starts unselected: the selection named a node of the old one.
  table.clearSelection();
  table.setRowCount(static_cast<int>(summary.nodes.size()));
  for (int r = 0; r < table.rowCount(); ++r) {
    const auto cells = core::graph_row_cells(summary.nodes[static_cast<std::size_t>(r)]);
    // Cells are placed by position, so cell c takes the title and alignment of kGraphColumns[c].
    // Columns flagged as figures are right-aligned.
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
      const core::GraphColumn& column = core::kGraphColumns[static_cast<std::size_t>(c)];
      auto* item = new QTableWidgetItem(qt_text(cells[static_cast<std::size_t>(c)]));
      if (column.figures) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table.setItem(r, c, item);
    }
    // The parameters may be cut to the column: the help tag holds them whole.
    QTableWidgetItem* parameters = table.item(r, static_cast<int>(core::kGraphColumnCount) - 1);
    parameters->setToolTip(parameters->text());
  }
}

}  // namespace

// Lays out a toolbar with the graph caption, then a body row (the table with stretch 1 beside the
// load panel), then the empty state. The body and the empty state both take stretch 1, and
// show_summary() keeps exactly one of them visible.
GraphInspectorView::GraphInspectorView(models::GraphLoader::Parts graph, const models::Transport& transport,
                                       QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new LabToolbar;
  caption_ = new TokenLabel({}, td::fonts::caption, td::ColorToken::textSecondary);
  caption_->setObjectName(QStringLiteral("graph-caption"));
  bar->add(caption_);
  column->addWidget(bar);

  body_ = new QWidget;
  auto* row = new QHBoxLayout(body_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  table_ = graph_make_table();
  row->addWidget(table_, 1);
  load_ = new GraphEngineLoadPanel(transport);
  row->addWidget(load_);
  column->addWidget(body_, 1);

  const core::WaveLabToolRow& tool = core::wave_lab_tool_row(core::WaveLabTool::graph);
  empty_ = new tw::EmptyState(
      tr("No graph"), tr("Compile the composition: its mixing graph is listed here with the latency of every node."),
      qt_text(tool.symbol));
  column->addWidget(empty_, 1);

  // The loader is created after every widget, so the show_summary() call that follows can reach
  // all of them.
  loader_ = new models::GraphLoader(graph, this);
  connect(loader_, &models::GraphLoader::summaryChanged, this, &GraphInspectorView::show_summary);
  show_summary();
}

GraphInspectorView::~GraphInspectorView() = default;

// With no summary, the body is hidden, the empty state is shown, the caption is cleared and the
// table drops to zero rows. Otherwise the caption and table are rebuilt from the summary.
void GraphInspectorView::show_summary() {
  const auto& summary = loader_->summary();
  body_->setVisible(summary.has_value());
  empty_->setVisible(!summary);
  caption_->set_full_text(summary ? qt_text(core::graph_caption(*summary)) : QString());
  if (summary) {
    graph_fill_table(*table_, *summary);
  } else {
    table_->setRowCount(0);
  }
}

}  // namespace tonvel_ui::views
