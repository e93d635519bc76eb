/*
 * Provides the instrument lab's main view: an engine browser on the left, and on the right a stack
 * that shows either an inspector beside an analysis panel and audition keyboard, or an empty state
 * when the lab has no engine. Construction resets the window's instrument lab and starts a new one
 * from the registry. The view keeps a pointer to that lab and passes it to each child panel.
 * Choosing a browser row selects that model on the lab. The lab's draftsChanged and activeChanged
 * signals call show_engine, which switches the stack page and re-selects the browser row that
 * matches the draft's model. Destruction resets the lab only while it is still the one this view
 * started.
 */
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/instrument_lab/engine_browser.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/instrument_lab/analysis_panel.hpp"
#include "tonvel_ui/views/instrument_lab/audition_keyboard_view.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_inspector.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/row_choice.hpp"

namespace tonvel_ui::views {

namespace {

// Roles of the browser's rows: a header row has no model name.
constexpr int kModelRole = Qt::UserRole;
// kModelRole holds an engine's model name; paint, sizeHint, the row handler and sync_browser all
// use an empty value there to tell header rows apart. kSubtitleRole carries the second line drawn
// under an engine's title, and headers never set it.
constexpr int kSubtitleRole = Qt::UserRole + 1;
// Heights in pixels that sizeHint returns for header rows and engine rows.
constexpr int kHeaderRowHeight = 24;
constexpr int kEngineRowHeight = 36;

// A family header, or an engine's two lines (its title, then its model name
// and presets) on a rounded accent tint when selected.
class EngineRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Header rows draw only their title, bottom-aligned in the label font, and return early, so they
  // never get a selection tint. Engine rows draw a medium-weight title and a caption line under
  // it, each elided to the width of the text rect.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const td::Appearance appearance = tw::appearance_of(*option.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF row = side_choice_row(option);
    const QString title = index.data(Qt::DisplayRole).toString();
    if (index.data(kModelRole).toString().isEmpty()) {
      p->setFont(tw::to_qfont(td::fonts::label));
      p->setPen(tw::to_qcolor(td::color(td::ColorToken::textSecondary, appearance)));
      p->drawText(row.adjusted(6, 0, 0, -2), Qt::AlignLeft | Qt::AlignBottom, title);
      p->restore();
      return;
    }
    if (option.state & QStyle::State_Selected) paint_side_choice_tint(*p, option, row);
    // The text box sits 10 pixels in from the left, 6 from the right, and 3 from the top and
    // bottom of the row rect.
    const QRectF text = row.adjusted(10, 3, -6, -3);
    p->setFont(tw::to_qfont(td::fonts::weighted(td::fonts::body, td::FontWeight::medium)));
    p->setPen(tw::to_qcolor(td::color(td::ColorToken::text, appearance)));
    // The subtitle starts one pixel below the title font's line height, so its position follows
    // the title font rather than a fixed offset.
    const int title_height = p->fontMetrics().height();
    p->drawText(QRectF(text.left(), text.top(), text.width(), title_height), Qt::AlignLeft | Qt::AlignTop,
                p->fontMetrics().elidedText(title, Qt::ElideRight, static_cast<int>(text.width())));
    p->setFont(tw::to_qfont(td::fonts::caption));
    p->setPen(tw::to_qcolor(td::color(td::ColorToken::textTertiary, appearance)));
    p->drawText(QRectF(text.left(), text.top() + title_height + 1, text.width(), text.height() - title_height - 1),
                Qt::AlignLeft | Qt::AlignTop,
                p->fontMetrics().elidedText(index.data(kSubtitleRole).toString(), Qt::ElideRight,
                                            static_cast<int>(text.width())));
    p->restore();
  }

  // Keeps the base width but fixes the height by row kind, so headers pack tighter than two-line
  // engine rows.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool header = index.data(kModelRole).toString().isEmpty();
    return {QStyledItemDelegate::sizeHint(option, index).width(), header ? kHeaderRowHeight : kEngineRowHeight};
  }
};

}  // namespace

InstrumentLabSpace::InstrumentLabSpace(const WindowParts& parts, const core::LabRegistry& registry, QWidget* parent)
    : QWidget(parent), parts_(parts) {
  // Each visit starts from fresh drafts.
  parts.instrument_lab.reset();
  // lab_ points at the workspace's current lab; the destructor compares against it to learn
  // whether this view's lab is still the live one.
  lab_ = &parts.instrument_lab.start(registry);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  browser_ = side_choice_list(QStringLiteral("instrument-browser"), tr("Instrument engines"), kBrowserWidth);
  browser_->setItemDelegate(new EngineRowDelegate(browser_));
  for (const core::EngineFamily& family : core::engine_families(registry)) {
    auto* header = new QListWidgetItem(qt_text(core::engine_family_title(family.name)));
    // Enabled but not selectable, so a family header can be clicked but never becomes the selected
    // row.
    header->setFlags(Qt::ItemIsEnabled);
    browser_->addItem(header);
    for (const core::LabEngine* engine : family.engines) {
      auto* item = new QListWidgetItem(qt_text(engine->title));
      const QString subtitle = qt_text(core::engine_row_subtitle(*engine));
      item->setData(kModelRole, qt_text(engine->model));
      item->setData(kSubtitleRole, subtitle);
      // Screen readers hear the title and subtitle joined, because the painted second line exists
      // only in kSubtitleRole.
      item->setData(Qt::AccessibleTextRole, qt_text(engine->title) + QStringLiteral(", ") + subtitle);
      browser_->addItem(item);
    }
  }
  row->addWidget(browser_);
  row->addWidget(new Hairline(Qt::Vertical));

  stack_ = new QStackedWidget;
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setChildrenCollapsible(false);
  inspector_ = new InstrumentInspector(*lab_, parts_);
  splitter->addWidget(inspector_);
  auto* right = new TokenBand(td::ColorToken::panel);
  right->setMinimumWidth(380);
  auto* right_column = new QVBoxLayout(right);
  right_column->setContentsMargins(0, 0, 0, 0);
  right_column->setSpacing(0);
  analysis_ = new AnalysisPanel(*lab_, parts_.settings);
  right_column->addWidget(analysis_, 1);
  right_column->addWidget(new Hairline);
  auto* keys_band = new TokenBand(td::ColorToken::well);
  keys_band->setFixedHeight(96 + 16);
  auto* keys_layout = new QVBoxLayout(keys_band);
  keys_layout->setContentsMargins(tw::to_margins(td::metrics::gap));
  keyboard_ = new AuditionKeyboardView(*lab_, parts_.settings);
  keys_layout->addWidget(keyboard_);
  right_column->addWidget(keys_band);
  splitter->addWidget(right);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  // The inspector starts at its ideal width; the stretch factors give any extra width to the right
  // column.
  splitter->setSizes({InstrumentInspector::kIdealWidth, 480});
  split_ = splitter;
  stack_->addWidget(split_);
  no_engine_ = new tw::EmptyState(qt_text(core::lab_text::kNoEngineTitle), qt_text(core::lab_text::kNoEngineMessage),
                                  QStringLiteral("pianokeys"));
  stack_->addWidget(no_engine_);
  row->addWidget(stack_, 1);

  // A header row has no model, so clicking it changes nothing on the lab. sync_browser then moves
  // the selection back to the draft's engine row, or clears it.
  on_row_chosen(*browser_, [this](const QModelIndex& row) {
    const QString model = row.data(kModelRole).toString();
    if (!model.isEmpty()) lab_->select_model(model.toStdString());
    sync_browser();
  });
  // Either signal can change whether an engine exists, so both go to show_engine; the direct call
  // below sets the first page.
  connect(lab_, &models::InstrumentLabModel::draftsChanged, this, &InstrumentLabSpace::show_engine);
  connect(lab_, &models::InstrumentLabModel::activeChanged, this, &InstrumentLabSpace::show_engine);
  show_engine();
}

InstrumentLabSpace::~InstrumentLabSpace() {
  // The visit ends with its view: the document gets its engine back. A
  // later visit has ended this lab already.
  if (parts_.instrument_lab.lab() == lab_) parts_.instrument_lab.reset();
}

// True when the stack shows the inspector split rather than the empty state.
bool InstrumentLabSpace::showing_engine() const { return stack_->currentWidget() == split_; }

void InstrumentLabSpace::show_engine() {
  // With no engine the empty state is shown; the browser is re-synced in both cases.
  stack_->setCurrentWidget(lab_->engine() ? split_ : no_engine_);
  sync_browser();
}

void InstrumentLabSpace::sync_browser() {
  // Signals from the list are blocked while the selection is set here, so a programmatic selection
  // does not reach the row handler as a choice.
  const QSignalBlocker quiet(browser_);
  const QString model = qt_text(lab_->draft().model);
  for (int i = 0; i < browser_->count(); ++i) {
    QListWidgetItem* item = browser_->item(i);
    // Header rows also hold an empty model, so the isEmpty check keeps an empty draft model from
    // making a header current.
    if (item->data(kModelRole).toString() == model && !model.isEmpty()) {
      browser_->setCurrentItem(item);
      return;
    }
  }
  // No engine row matches the draft, for example when its model is empty, so nothing stays
  // highlighted.
  browser_->clearSelection();
}

void InstrumentLabSpace::showEvent(QShowEvent* event) {
  // The lab refreshes only on non-spontaneous show events, the ones the application itself causes.
  QWidget::showEvent(event);
  // A window coming back from the dock shows again without anything new.
  if (!event->spontaneous()) lab_->refresh();
}

void InstrumentLabSpace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The whole view is filled with the canvas colour, behind the browser and the stack.
  p.fillRect(rect(), tw::token_color(td::ColorToken::canvas, *this));
}

QWidget* make_instrument_lab(const WindowParts& parts) {
  // Builds the view against the shared lab registry.
  return new InstrumentLabSpace(parts, core::LabRegistry::shared());
}

std::unique_ptr<models::InstrumentLabWorkspace> make_instrument_lab_workspace(models::DocumentModel& model,
                                                                              models::SettingsStore& settings,
                                                                              models::WindowServices& services) {
  // The lambda captures model, settings and services by reference, so all three must outlive the
  // workspace and every lab model it builds.
  return std::make_unique<models::InstrumentLabWorkspace>([&model, &settings, &services](
                                                              const core::LabRegistry& registry) {
    return std::make_unique<models::InstrumentLabModel>(models::InstrumentLabModel::Services{
        model, registry, settings, model.scheduler(), model.executor(), services});
  });
}

}  // namespace tonvel_ui::views
