/*
 * Shows the console under the editor: a header with error and warning counts and build stats, a
 * banner for the last compile error, and a list of override conflicts and diagnostics, or
 * placeholder text when there are none. CompileCycle signals drive two refreshes: refill for the
 * list's contents and sync_header for everything else, and refill ends by calling sync_header.
 * Choosing a diagnostic reveals it in the sources and stores its id in selection_, so a refill can
 * choose the same diagnostic again. Fix buttons are painted by DiagnosticRow. A real button laid
 * over the chosen row serves the keys, and an event filter sends pointer clicks on painted buttons
 * to apply_fix.
 */
#include "tonvel_ui/views/code/console_view.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/code/console_texts.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/views/code/diagnostic_row.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/symbol_widgets.hpp"

namespace tonvel_ui::views {

namespace {

// The console's measures, points.
constexpr int kConsoleHeaderHeight = 26;
constexpr int kConsoleHeaderSpacing = 10;
constexpr int kCountSymbol = 11;
constexpr int kCountSpacing = 3;
constexpr int kErrorSymbol = 13;

// The pointer's clicks on a row's fix button belong to the button: the row
// is not chosen by them.
class FixButtonClicks final : public QObject {
 public:
  // Parented to the list, so the filter is destroyed along with it.
  FixButtonClicks(QListView& list, DiagnosticRow& rows) : QObject(&list), list_(list), rows_(rows) {}

 protected:
  // Handles left-button presses, releases and double-clicks that land inside the fix button's
  // rectangle, and returns true so the list never sees them and the selection stays put. The fix
  // runs only on release. All other events and buttons pass through.
  bool eventFilter(QObject*, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
      return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    const QModelIndex index = list_.indexAt(at);
    // Conflict rows and diagnostics without a fix get an empty rectangle, so clicks on them reach
    // the list as usual.
    const QRect button = index.isValid() ? rows_.fix_button_rect(list_.visualRect(index), index) : QRect();
    if (button.isEmpty() || !button.contains(at)) return false;
    if (type == QEvent::MouseButtonRelease) rows_.apply_fix(index);
    return true;
  }

 private:
  QListView& list_;
  DiagnosticRow& rows_;
};

}  // namespace

// The diagnostics list. The chosen row's fix is a real button laid over the
// one the row paints and next after the list in the tab order, so the keys
// reach it (Tab, then Space or Return) and assistive technology sees it as a
// button named after the fix. It follows the chosen row as the list scrolls,
// refills or resizes, and hides when that row offers no fix.
class DiagnosticList final : public QListView {
 public:
  // The button lives in the viewport, so its geometry is in the same coordinates as visualRect.
  DiagnosticList(DiagnosticRow& rows, QWidget* parent) : QListView(parent), rows_(rows) {
    fix_ = new QPushButton(viewport());
    fix_->setObjectName(QStringLiteral("diagnostic-fix"));
    fix_->setFont(DiagnosticRow::fix_font());
    // TabFocus lets the keys reach the button but keeps a pointer click from focusing it. That
    // makes hasFocus in the click handler a test of how the button was pressed.
    fix_->setFocusPolicy(Qt::TabFocus);
    // Return presses it as Space does.
    fix_->setAutoDefault(true);
    fix_->hide();
    QObject::connect(fix_, &QPushButton::clicked, this, [this] {
      const bool keys = fix_->hasFocus();
      rows_.apply_fix(currentIndex(), keys ? DiagnosticRow::FixBy::keys : DiagnosticRow::FixBy::click);
      // The keys go back to the list, to go on to the next row.
      if (keys) setFocus(Qt::OtherFocusReason);
    });
  }

  // Whether the list is handling a key press: a row chosen by the keys.
  bool choosing_by_keys() const { return by_keys_; }
  QPushButton* fix_button() const { return fix_; }

  // Hides the button when no row is both current and selected, when the row offers no fix, or when
  // the button would stick out of the viewport, for example a row half scrolled out of view.
  void place_fix() {
    const QModelIndex index = currentIndex();
    const bool chosen = index.isValid() && selectionModel()->isSelected(index);
    const QString title = chosen ? rows_.fix_title(index) : QString();
    const QRect place = title.isEmpty() ? QRect() : rows_.fix_button_rect(visualRect(index), index);
    if (place.isEmpty() || !viewport()->rect().contains(place)) {
      fix_->hide();
      return;
    }
    fix_->setText(title);
    // Describes the button with the row's accessible text, so assistive technology says which
    // diagnostic the fix belongs to.
    fix_->setAccessibleDescription(index.data(Qt::AccessibleTextRole).toString());
    fix_->setGeometry(place);
    fix_->show();
  }

 protected:
  // The flag is true only during the base handler, so selection changes that a key press triggers
  // synchronously read it as true.
  void keyPressEvent(QKeyEvent* event) override {
    by_keys_ = true;
    QListView::keyPressEvent(event);
    by_keys_ = false;
  }
  // Each of these overrides runs the base behaviour first, then moves the fix button, because each
  // one can shift or change the chosen row.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QListView::currentChanged(current, previous);
    place_fix();
  }
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
    QListView::selectionChanged(selected, deselected);
    place_fix();
  }
  void scrollContentsBy(int dx, int dy) override {
    QListView::scrollContentsBy(dx, dy);
    place_fix();
  }
  void updateGeometries() override {
    QListView::updateGeometries();
    place_fix();
  }

 private:
  DiagnosticRow& rows_;
  QPushButton* fix_;
  bool by_keys_ = false;
};

// Builds the header, the error banner, the list and the placeholder, then connects the signals and
// fills everything once.
ConsoleView::ConsoleView(models::DocumentModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("console"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new TokenBand(td::ColorToken::well, this);
  header->setFixedHeight(kConsoleHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(kConsoleHeaderSpacing);
  row->addWidget(new TokenLabel(tr("Console").toUpper(), td::fonts::label, td::ColorToken::textSecondary, header));
  auto* summary = new QHBoxLayout;
  summary->setSpacing(tw::to_px(td::metrics::gap));
  // The lambda captures by reference and runs at once, while summary and header are still in
  // scope. It stores each icon and label through the pointer references it is given.
  auto count = [&](const char* symbol, SymbolLabel*& icon, TokenLabel*& label, const char* name) {
    auto* pair = new QHBoxLayout;
    pair->setSpacing(kCountSpacing);
    icon = new SymbolLabel(symbol, td::ColorToken::textTertiary, kCountSymbol, header);
    label = new TokenLabel(QStringLiteral("0"), td::fonts::value, td::ColorToken::textTertiary, header);
    label->setObjectName(QString::fromLatin1(name));
    pair->addWidget(icon);
    pair->addWidget(label);
    summary->addLayout(pair);
  };
  count("xmark.octagon.fill", errors_symbol_, errors_, "console-errors");
  count("exclamationmark.triangle.fill", warnings_symbol_, warnings_, "console-warnings");
  row->addLayout(summary);
  row->addStretch(1);
  stats_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textSecondary, header);
  stats_->setObjectName(QStringLiteral("console-stats"));
  stats_->set_elide(Qt::ElideRight);
  stats_->setMinimumWidth(0);
  // An ignored horizontal size policy and a zero minimum width keep a long stats line from
  // widening the header; the text is elided instead.
  stats_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  stats_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(stats_, 2);
  column->addWidget(header);
  column->addWidget(new Hairline(this));

  last_error_ = new QWidget(this);
  last_error_->setObjectName(QStringLiteral("console-last-error"));
  auto* error_row = new QHBoxLayout(last_error_);
  error_row->setContentsMargins(tw::to_margins(td::metrics::inset));
  error_row->setSpacing(tw::to_px(td::metrics::gap));
  error_row->addWidget(new SymbolLabel("exclamationmark.octagon.fill", td::ColorToken::danger, kErrorSymbol, this),
                       0, Qt::AlignTop);
  last_error_text_ = new TokenLabel(QString(), td::fonts::body, td::ColorToken::danger, last_error_);
  last_error_text_->setWordWrap(true);
  last_error_text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  error_row->addWidget(last_error_text_, 1);
  column->addWidget(last_error_);

  rows_ = new DiagnosticListModel(this);
  delegate_ = new DiagnosticRow(model.project(), model.sources(), this);
  list_ = new DiagnosticList(*delegate_, this);
  list_->setObjectName(QStringLiteral("diagnostics-list"));
  list_->setAccessibleName(tr("Diagnostics"));
  list_->setModel(rows_);
  list_->setItemDelegate(delegate_);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  list_->viewport()->installEventFilter(new FixButtonClicks(*list_, *delegate_));
  column->addWidget(list_, 1);
  // Puts the fix button straight after the list in the tab order, so Tab from the list lands on
  // it.
  setTabOrder(list_, list_->fix_button());

  empty_ = new TokenLabel(QString(), td::fonts::body, td::ColorToken::textTertiary, this);
  empty_->setObjectName(QStringLiteral("console-empty"));
  empty_->setAlignment(Qt::AlignCenter);
  column->addWidget(empty_, 1);

  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ConsoleView::selection_changed);
  connect(list_, &QAbstractItemView::doubleClicked, this, &ConsoleView::reveal_row);

  auto& cycle = model_.compile_cycle();
  using C = models::CompileCycle;
  // Loops over member-function pointers so each signal gets the same slot.
  for (auto signal : {&C::diagnosticsChanged, &C::conflictsChanged}) connect(&cycle, signal, this, &ConsoleView::refill);
  for (auto signal : {&C::statsChanged, &C::compiledRevisionChanged, &C::lastCompileSucceededChanged,
                      &C::lastErrorChanged}) {
    connect(&cycle, signal, this, &ConsoleView::sync_header);
  }
  // The fix buttons show only for files of the project.
  connect(&model_.project(), &models::DocumentProject::bundleChanged, list_->viewport(),
          qOverload<>(&QWidget::update));
  connect(&model_.project(), &models::DocumentProject::bundleChanged, list_, &DiagnosticList::place_fix);
  // A lone file saved under another name shows that name.
  connect(&model_.project(), &models::DocumentProject::fileUrlChanged, this, &ConsoleView::refill);
  refill();
}

QListView& ConsoleView::list() const { return *list_; }

void ConsoleView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::panel, *this));
}

// Rebuilds the rows and chooses the stored diagnostic again by id. The row number can change,
// because conflicts come first.
void ConsoleView::refill() {
  const auto& cycle = model_.compile_cycle();
  {
    // The refill is not the user's choice: it keeps the chosen row chosen
    // and reveals nothing.
    const QSignalBlocker blocker(list_->selectionModel());
    rows_->refill(cycle.conflicts(), cycle.diagnostics(), model_.project().shown_source_names());
    if (selection_) {
      // If the diagnostic is gone, nothing is chosen, but selection_ keeps its id, so the row is
      // chosen again if a later refill brings it back.
      const int row = rows_->row_of(*selection_);
      if (row >= 0) {
        list_->selectionModel()->setCurrentIndex(rows_->index(row), QItemSelectionModel::ClearAndSelect);
      }
    }
  }
  list_->viewport()->update();
  list_->place_fix();
  sync_header();
}

// An empty count is drawn in the tertiary tone; a non-zero one takes the danger or warning colour,
// on both the number and its icon.
void ConsoleView::sync_header() {
  const auto& cycle = model_.compile_cycle();
  const core::ConsoleSummary summary = core::console_summary(cycle.diagnostics());
  auto show_count = [](TokenLabel* label, SymbolLabel* icon, std::int64_t count, td::ColorToken on,
                       const std::string& name) {
    const td::ColorToken token = count > 0 ? on : td::ColorToken::textTertiary;
    label->set_full_text(QString::number(count));
    label->set_token(token);
    label->setAccessibleName(qt_text(name));
    icon->set_token(token);
  };
  show_count(errors_, errors_symbol_, summary.errors, td::ColorToken::danger,
             core::errors_accessible_name(summary.errors));
  show_count(warnings_, warnings_symbol_, summary.warnings, td::ColorToken::warning,
             core::warnings_accessible_name(summary.warnings));

  // Stats show only after a successful compile, and the banner only while there is a last error.
  stats_->setVisible(cycle.last_compile_succeeded());
  stats_->set_full_text(cycle.last_compile_succeeded() ? qt_text(core::stats_line(cycle.stats())) : QString());

  const auto& error = cycle.last_error();
  last_error_->setVisible(error.has_value());
  last_error_text_->set_full_text(error ? qt_text(*error) : QString());

  // Exactly one of the list and the placeholder is visible, depending on whether there are any
  // rows, conflicts included.
  const bool listing = rows_->rowCount() > 0;
  list_->setVisible(listing);
  empty_->setVisible(!listing);
  empty_->set_full_text(
      tr(core::console_empty_text(cycle.compiled_revision(), cycle.last_compile_succeeded()).data()));
}

// Conflict rows cannot be selected, so a non-empty selection always holds a diagnostic's id. The
// same id twice in a row does nothing, so a refill that restores the choice reveals nothing.
void ConsoleView::selection_changed() {
  const QModelIndexList chosen = list_->selectionModel()->selectedIndexes();
  const std::optional<std::string> id =
      chosen.isEmpty() ? std::nullopt
                       : std::optional<std::string>(chosen.front().data(DiagnosticListModel::kIdRole).toString().toStdString());
  if (id == selection_) return;
  selection_ = id;
  if (!id) return;
  for (const auto& d : model_.compile_cycle().diagnostics()) {
    if (d.id() == *id) {
      // The reveal gets a copy rather than a reference into the cycle's list.
      const tonvel_bridge::TonvelDiagnostic target = d;
      const bool keys = list_->choosing_by_keys();
      model_.sources().reveal(target);
      // The editor takes the keys on a reveal; a row chosen with the arrow
      // keys keeps them in the list, to go on walking it.
      if (keys) list_->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// A double-click reveals again even on the row already chosen, which selection_changed skips.
// Conflict rows have no diagnostic and do nothing.
void ConsoleView::reveal_row(const QModelIndex& index) {
  if (const auto* d = rows_->diagnostic(index)) {
    const tonvel_bridge::TonvelDiagnostic target = *d;
    model_.sources().reveal(target);
  }
}

}  // namespace tonvel_ui::views
