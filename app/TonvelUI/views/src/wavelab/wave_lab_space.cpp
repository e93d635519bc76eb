/*
 * Builds a two-pane space: a tool list on the left, and the source bar above the chosen tool's
 * view on the right. Constructing it starts a fresh wave lab workspace in the window's parts.
 * Destroying it resets that workspace, unless a later space has already replaced it. A row choice
 * asks the workspace for the tool; the workspace's toolChanged then reselects the row and rebuilds
 * the tool view. So the workspace alone decides which tool is current.
 */
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/row_choice.hpp"
#include "tonvel_ui/views/ui_services.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_source_bar.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_tools.hpp"

namespace tonvel_ui::views {

namespace {

// Fixed row height in points, returned by sizeHint for every row.
constexpr int kToolRowHeight = 28;
constexpr int kToolIconSize = 16;

// A row of the tool list: the tool's symbol in the accent colour and its
// title; the selected row on a rounded accent tint.
class ToolRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Paints the whole row itself rather than through the base delegate: tint if selected, accent
  // symbol, then elided title.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const td::Appearance appearance = tw::appearance_of(*option.widget);
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF row = side_choice_row(option);
    if (selected) paint_side_choice_tint(*p, option, row);
    // UserRole holds the tool's enum value, used here as an index into kWaveLabTools.
    const int tool = index.data(Qt::UserRole).toInt();
    const core::WaveLabToolRow& info = core::kWaveLabTools[static_cast<std::size_t>(tool)];
    const QRectF icon(row.left() + 8, row.center().y() - kToolIconSize / 2.0, kToolIconSize, kToolIconSize);
    tw::paint_symbol(*p, icon, info.symbol, tw::to_qcolor(td::color(td::ColorToken::accent, appearance)));
    p->setFont(tw::to_qfont(selected ? td::fonts::weighted(td::fonts::body, td::FontWeight::medium) : td::fonts::body));
    p->setPen(tw::to_qcolor(td::color(td::ColorToken::text, appearance)));
    // The text starts past the icon with 8 points on each side: 8 + 16 + 8 = 32 in from the row's
    // left, 6 in from its right.
    const QRectF text = row.adjusted(8 + kToolIconSize + 8, 0, -6, 0);
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                            static_cast<int>(text.width())));
    p->restore();
  }

  // Keeps the base width but fixes each row to kToolRowHeight.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kToolRowHeight};
  }
};

// Translates the tool's title in the "WaveLab" context.
QString tool_title(const core::WaveLabToolRow& row) {
  return QCoreApplication::translate("WaveLab", std::string(row.title).c_str());
}

}  // namespace

WaveLabSpace::WaveLabSpace(const WindowParts& parts, bool reduce_motion, QWidget* parent)
    : QWidget(parent), parts_(parts) {
  // Each visit starts fresh: on the master, with nothing imported.
  parts.wave_lab.reset();
  workspace_ = &parts.wave_lab.start(reduce_motion);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  list_ = side_choice_list(QStringLiteral("wavelab-tools"), tr("Tools"), kListWidth);
  list_->setItemDelegate(new ToolRowDelegate(list_));
  for (const core::WaveLabToolRow& tool : core::kWaveLabTools) {
    auto* item = new QListWidgetItem(tool_title(tool));
    // The enum as int, read back by the delegate and by the row-chosen handler.
    item->setData(Qt::UserRole, static_cast<int>(tool.tool));
    item->setData(Qt::AccessibleTextRole, tool_title(tool));
    list_->addItem(item);
  }
  row->addWidget(list_);
  row->addWidget(new Hairline(Qt::Vertical));

  auto* right = new QWidget;
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  UiServices& ui = parts.ui;
  models::DocumentModel& model = parts.model;
  const WaveLabSourceBar::Document document{model.compile_cycle(), model.transport(), model.preview_export()};
  // The opener runs the window's file dialog, restricted to the listed audio extensions.
  bar_ = new WaveLabSourceBar(*workspace_, document, [this, &ui] {
    return ui.open_file(window(), tr("Import Audio File"), tr("Audio files (*.wav *.wave *.aif *.aiff *.aifc *.flac)"));
  });
  column->addWidget(bar_);
  column->addWidget(new Hairline);
  content_ = new TokenBand(td::ColorToken::panel);
  auto* content_layout = new QVBoxLayout(content_);
  content_layout->setContentsMargins(0, 0, 0, 0);
  content_layout->setSpacing(0);
  column->addWidget(content_, 1);
  row->addWidget(right, 1);

  on_row_chosen(*list_, [this](const QModelIndex& row) {
    workspace_->choose_tool(static_cast<core::WaveLabTool>(row.data(Qt::UserRole).toInt()));
    // A choice of the tool already selected changes nothing stored that
    // the list would hear.
    sync_list();
  });
  // Sync the list first so the row matches the tool, then build the tool's view.
  connect(workspace_, &models::WaveLabWorkspace::toolChanged, this, [this] {
    sync_list();
    show_tool();
  });
  // The refresh period is worked out again for every tool built; the live
  // displays follow a new rate through their clock.
  sync_list();
  show_tool();
}

WaveLabSpace::~WaveLabSpace() {
  // The visit ends with its view. A later visit has ended this workspace
  // already.
  if (parts_.wave_lab.workspace() == workspace_) parts_.wave_lab.reset();
}

void WaveLabSpace::show_tool() {
  // The previous view is destroyed before the next is built, so content_ holds one tool view at a
  // time.
  delete tool_view_;
  const WaveLabToolParts tool_parts{workspace_->signal(), workspace_->refresh(), parts_};
  tool_view_ = make_wave_lab_tool(workspace_->tool(), tool_parts);
  content_->layout()->addWidget(tool_view_);
}

void WaveLabSpace::sync_list() {
  // Blocks the list's signals so that this reselection is not taken for a user choice.
  const QSignalBlocker quiet(list_);
  list_->setCurrentRow(static_cast<int>(workspace_->tool()));
}

void WaveLabSpace::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The workspace hears shown only on the first show, not when the space is shown again.
  if (shown_once_) return;
  shown_once_ = true;
  workspace_->shown();
}

void WaveLabSpace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::canvas, *this));
}

void WaveLabSpace::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The delegate reads its colours at paint time, so a repaint of the viewport is enough.
  if (event->type() == QEvent::PaletteChange) list_->viewport()->update();
}

}  // namespace tonvel_ui::views
