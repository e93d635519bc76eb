/*
 * Shows a CompileCycle's last compilation as a scrolling page: a status badge, one row per
 * compiler phase with a bar and time, a total, counters, a diagnostics summary, and one
 * CodeGroupButton per diagnostic code. The constructor builds the page once and keeps pointers to
 * every widget whose content changes. refresh rewrites their texts and colours, repaints the bars,
 * and rebuilds the code rows from scratch. Every CompileCycle change signal and every project
 * revision change runs refresh. The bars read the current stats at paint time through their
 * painters. Clicking a code row asks SourceEdits to reveal the first diagnostic of that code.
 */
#include "tonvel_ui/views/pipeline_view.hpp"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_hidden.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/pipeline_page.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/symbol_widgets.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"

namespace tonvel_ui::views {

using tonvel_bridge::DiagnosticSeverity;

namespace {

// The space between the page's sections.
constexpr int kSectionSpacing = 18;
// A phase row: the name's and time's columns, the description's width, the
// bar's height, and the space between items.
constexpr int kNameWidth = 80;
// The phase time column, right-aligned.
constexpr int kPipelineTimeWidth = 70;
// The phase description column, which wraps to at most two lines.
constexpr int kDescriptionWidth = 330;
// The fixed height of each phase bar.
constexpr int kPipelineBarHeight = 12;
// Spacing between grid columns and between header items.
constexpr int kItemSpacing = 10;
// Counters: the least column width and the space between rows.
constexpr int kCounterWidth = 150;
// The vertical gap between AdaptiveGrid rows. Columns touch, with no horizontal gap.
constexpr int kCounterSpacing = 14;
// The diagnostics summary's spacing and symbol size.
constexpr int kSummarySpacing = 14;
// The symbol size of the error, warning and conflict items.
constexpr int kPipelineSymbolSize = 12;
// A code row: the code's and count's columns.
constexpr int kCodeWidth = 60;
constexpr int kCountWidth = 40;
// The fixed height of every code row, as returned by CodeGroupButton::sizeHint.
constexpr int kCodeRowHeight = 22;

// Readouts in as many columns of at least 150 pt as the width holds.
class AdaptiveGrid final : public QWidget {
 public:
  // Height-for-width lets the parent layout ask how tall the grid is at a given width, so items
  // wrap into more rows as the page narrows.
  explicit AdaptiveGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  // Items are positioned by place, not by a layout, so each one is reparented here and everything
  // is laid out again.
  void add(QWidget* w) {
    w->setParent(this);
    items_.push_back(w);
    place();
  }
  bool hasHeightForWidth() const override { return true; }
  // Rows are the ceiling of items over columns. For example, 7 items at width 500 give 3 columns
  // and 3 rows, so 3 × row height + 2 × 14.
  int heightForWidth(int width) const override {
    const int columns = columns_for(width);
    const int rows = (static_cast<int>(items_.size()) + columns - 1) / columns;
    return rows == 0 ? 0 : rows * row_height() + (rows - 1) * kCounterSpacing;
  }
  // Prefers four columns and allows as few as one.
  QSize sizeHint() const override { return {kCounterWidth * 4, heightForWidth(kCounterWidth * 4)}; }
  QSize minimumSizeHint() const override { return {kCounterWidth, heightForWidth(kCounterWidth)}; }

 protected:
  // Lays the items out again for the new width.
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  // Whole 150 pt columns, at least one. For example, width 449 gives 2 columns and width 100 gives
  // 1.
  static int columns_for(int width) { return std::max(1, width / kCounterWidth); }
  // Every row takes the first item's preferred height.
  int row_height() const { return items_.empty() ? 0 : items_.front()->sizeHint().height(); }
  void place() {
    const int columns = columns_for(width());
    // Splits the width evenly and drops the remainder. For example, 449 / 2 = 224, leaving 1 px
    // unused.
    const int w = width() / columns;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const int r = static_cast<int>(i) / columns;
      const int c = static_cast<int>(i) % columns;
      items_[i]->setGeometry(c * w, r * (row_height() + kCounterSpacing), w, row_height());
    }
  }
  std::vector<QWidget*> items_;
};

// A symbol before a text, both in one token's colour.
class SymbolText final : public QWidget {
 public:
  // Both parts start in the tertiary colour until set is called.
  SymbolText(const char* symbol, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tw::to_px(td::metrics::gapSmall));
    icon_ = new SymbolLabel(symbol, td::ColorToken::textTertiary, kPipelineSymbolSize, this);
    text_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textTertiary, this);
    row->addWidget(icon_);
    row->addWidget(text_);
  }
  // The icon and text always share the token. The accessible name repeats the text, so the pair is
  // read as one item.
  void set(const QString& text, td::ColorToken token) {
    text_->set_full_text(text);
    text_->set_token(token);
    icon_->set_token(token);
    setAccessibleName(text);
  }

 private:
  SymbolLabel* icon_;
  TokenLabel* text_;
};

// Always adds vertical centring to the given horizontal alignment.
TokenLabel* fixed_label(const QString& text, const td::FontSpec& font, td::ColorToken token, int width,
                        Qt::Alignment align, QWidget* parent) {
  auto* label = new TokenLabel(text, font, token, parent);
  label->setFixedWidth(width);
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

}  // namespace

// The accessible name is the code, "×", the count, a colon and the message: the same three parts
// the row paints.
CodeGroupButton::CodeGroupButton(QString code, std::size_t count, QString message, QWidget* parent)
    : QAbstractButton(parent), code_(std::move(code)), count_(count), message_(std::move(message)) {
  setToolTip(tr("Show the first one in the code"));
  setAccessibleName(code_ + QStringLiteral(" \u00D7 ") + QString::number(count_) + QStringLiteral(": ") + message_);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// 60 + 40 + 300 = 400 px preferred. The Expanding policy lets it grow to the page width.
QSize CodeGroupButton::sizeHint() const { return {kCodeWidth + kCountWidth + 300, kCodeRowHeight}; }

// Fills the row at 10 % accent when focused and 20 % when pressed. It then draws three single-line
// columns: the code in the code font, the count, and the message elided to fit.
void CodeGroupButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const td::Appearance ap = tw::appearance_of(*this);
  if (hasFocus() || isDown()) {
    p.fillRect(rect(), tw::to_qcolor(td::with_opacity(td::color(td::ColorToken::accent, ap), isDown() ? 0.2 : 0.1)));
  }
  const QRect r = rect();
  p.setPen(tw::to_qcolor(td::color(td::ColorToken::text, ap)));
  p.setFont(tw::to_qfont(td::fonts::code(11)));
  p.drawText(QRect(0, 0, kCodeWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, code_);
  p.setFont(tw::to_qfont(td::fonts::value));
  p.drawText(QRect(kCodeWidth, 0, kCountWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QStringLiteral("\u00D7 ") + QString::number(count_));
  p.setFont(tw::to_qfont(td::fonts::body));
  // Starts 6 px after the count column and is clamped at 0. For example, a 400 px row leaves 294
  // px for the message.
  const QRect message(kCodeWidth + kCountWidth + 6, 0, std::max(r.width() - kCodeWidth - kCountWidth - 6, 0), r.height());
  p.drawText(message, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             p.fontMetrics().elidedText(message_, Qt::ElideRight, message.width()));
}

// Keeps the cycle, the project and the sources. Only sources is written to, when a code row is
// clicked.
PipelineView::PipelineView(const models::CompileCycle& cycle, const models::DocumentProject& project,
                           models::SourceEdits& sources, QWidget* parent)
    : QWidget(parent), cycle_(cycle), project_(project), sources_(sources) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // With the scroll bar always on, the page width does not change when the content grows taller
  // than the view.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  // The page scrolls from the keyboard, so it takes the focus: it is named
  // for the listener who lands on it.
  scroll_->setAccessibleName(tr("Pipeline page"));
  outer->addWidget(scroll_);
  auto* page = new QWidget;
  page->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(tw::to_margins(td::metrics::padSheet));
  column->setSpacing(kSectionSpacing);

  // 1. The header.
  auto* header = new QHBoxLayout;
  header->setSpacing(kItemSpacing);
  header->addWidget(new TokenLabel(tr("Last compilation"), td::fonts::heading, td::ColorToken::text, page));
  // Starts empty in a light colour; refresh sets the real text and a colour for the current
  // appearance.
  badge_ = new tw::StatusBadge(QString(), td::color(td::ColorToken::textTertiary, td::Appearance::light), false, page);
  // The text is fixed; refresh only shows or hides the badge by stats.cache_hit.
  cache_badge_ = new tw::StatusBadge(tr("Cache hit"), td::color(td::ColorToken::wave, td::Appearance::light), false, page);
  header->addWidget(badge_);
  header->addWidget(cache_badge_);
  header->addStretch(1);
  column->addLayout(header);

  // 2. The pipeline in one line.
  auto* pipeline = new TokenLabel(tr("source → tokens → AST → symbols and types → Musical IR → DSP IR → execution plan "
                                     "(interpreted by the runtime; no machine code is generated)"),
                                  td::fonts::detail, td::ColorToken::textSecondary, page);
  pipeline->setWordWrap(true);
  column->addWidget(pipeline);

  // 3. The phases and the total.
  auto* phases = new QGridLayout;
  phases->setHorizontalSpacing(kItemSpacing);
  phases->setVerticalSpacing(tw::to_px(td::metrics::gap));
  // The number of phases at construction fixes the rows. phase_bars_ and phase_times_ are indexed
  // by i in the order refresh reads core::phases.
  const auto rows = core::phases(cycle_.stats());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i);
    // A row is one element for assistive technologies, its bar, named by
    // the phase and its time and described by the phase's description; the
    // row's texts say nothing more.
    auto* name = fixed_label(tr(rows[i].name.data()), td::fonts::label, td::ColorToken::text, kNameWidth,
                             Qt::AlignLeft, page);
    tw::hide_from_accessibility(*name);
    phases->addWidget(name, r, 0);
    auto* bar = new PlotCanvas(qt_text(rows[i].name), page);
    bar->setAccessibleDescription(tr(rows[i].description.data()));
    bar->setFixedHeight(kPipelineBarHeight);
    bar->setMinimumWidth(40);
    // Captures only the index and reads the stats on every paint, so update() after refresh draws
    // new times. Every bar uses the scale of the phase sum, so the bars are comparable.
    bar->set_painter([this, i](double w, double h, td::Appearance ap) {
      const auto& stats = cycle_.stats();
      return core::phase_bar(core::phases(stats)[i].us, core::bar_scale(core::phase_sum(stats)), w, h, ap);
    });
    phase_bars_[i] = bar;
    phases->addWidget(bar, r, 1);
    phase_times_[i] = fixed_label(QString(), td::fonts::value, td::ColorToken::text, kPipelineTimeWidth, Qt::AlignRight, page);
    tw::hide_from_accessibility(*phase_times_[i]);
    phases->addWidget(phase_times_[i], r, 2);
    auto* description = fixed_label(tr(rows[i].description.data()), td::fonts::caption, td::ColorToken::textTertiary,
                                     kDescriptionWidth, Qt::AlignLeft, page);
    tw::hide_from_accessibility(*description);
    description->setWordWrap(true);
    // Caps the description at two lines plus 2 px.
    description->setMaximumHeight(2 * description->fontMetrics().lineSpacing() + 2);
    phases->addWidget(description, r, 3);
  }
  // Only the bar column takes extra width.
  phases->setColumnStretch(1, 1);
  const int total_row = static_cast<int>(rows.size());
  phases->addWidget(fixed_label(tr("Total"), td::fonts::label, td::ColorToken::text, kNameWidth, Qt::AlignLeft, page),
                    total_row, 0);
  total_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textSecondary, page);
  // The total spans the bar, time and description columns.
  phases->addWidget(total_, total_row, 1, 1, 3);
  column->addLayout(phases);

  // 4. The counters.
  auto* counters = new AdaptiveGrid(page);
  counters->setObjectName(QStringLiteral("compiler-counters"));
  counters->setAccessibleName(tr("Counters"));
  // The captions taken here fix the counters; refresh fills their values in the same order.
  const auto captions = core::pipeline_counters(cycle_.stats());
  for (std::size_t i = 0; i < captions.size(); ++i) {
    counters_[i] = new tw::Readout(tr(captions[i].first.data()), QString(), counters);
    counters->add(counters_[i]);
  }
  column->addWidget(counters);

  // 5. What the figures mean.
  auto* note = new TokenLabel(tr("Times are measured by the compiler on this machine for this compilation; they are "
                                 "not averages. The memory figure is an estimate of the runtime working set (events, "
                                 "voices, buffers), not a measurement."),
                              td::fonts::caption, td::ColorToken::textTertiary, page);
  note->setWordWrap(true);
  column->addWidget(note);

  // 6, 7. The diagnostics summary.
  column->addWidget(new Hairline(page));
  auto* summary = new QHBoxLayout;
  summary->setSpacing(kSummarySpacing);
  summary->addWidget(new TokenLabel(tr("Diagnostics"), td::fonts::title, td::ColorToken::text, page));
  errors_ = new SymbolText("xmark.octagon.fill", page);
  warnings_ = new SymbolText("exclamationmark.triangle.fill", page);
  conflicts_ = new SymbolText("arrow.triangle.branch", page);
  summary->addWidget(errors_);
  summary->addWidget(warnings_);
  summary->addWidget(conflicts_);
  summary->addStretch(1);
  column->addLayout(summary);

  // 8. One row per code.
  code_list_ = new QVBoxLayout;
  code_list_->setSpacing(2);
  column->addLayout(code_list_);
  column->addStretch(1);
  // Set after the page's layout is complete.
  scroll_->setWidget(page);
  // The scroll area fills its widget with the window colour: the page lies
  // on the workspace's panel.
  page->setAutoFillBackground(false);

  // Each of these signals, and the project's revision change below, triggers a full refresh.
  for (auto signal : {&models::CompileCycle::statsChanged, &models::CompileCycle::diagnosticsChanged,
                      &models::CompileCycle::conflictsChanged, &models::CompileCycle::compiledRevisionChanged,
                      &models::CompileCycle::lastCompileSucceededChanged}) {
    connect(&cycle_, signal, this, &PipelineView::refresh);
  }
  connect(&project_, &models::DocumentProject::revisionChanged, this, &PipelineView::refresh);
  refresh();
}

// refresh keeps the badge's accessible name equal to its text, so the text is read back from
// there.
QString PipelineView::badge_text() const { return badge_->accessibleName(); }
QString PipelineView::total_text() const { return total_->full_text(); }

void PipelineView::refresh() {
  const auto& stats = cycle_.stats();
  const td::Appearance ap = tw::appearance_of(*this);
  // Chosen from the compiled revision against the project's revision, and from whether the last
  // compile succeeded.
  const core::PipelineBadge badge =
      core::pipeline_badge(cycle_.compiled_revision(), project_.revision(), cycle_.last_compile_succeeded());
  badge_->set_text(tr(badge.text.data()));
  // Resolved against the current appearance, replacing the light colour set at construction.
  badge_->set_color(td::color(badge.color, ap));
  badge_->setAccessibleName(tr(badge.text.data()));
  cache_badge_->setVisible(stats.cache_hit);

  const auto rows = core::phases(stats);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString time = qt_text(td::format::micros(rows[i].us));
    phase_times_[i]->set_full_text(time);
    // The bar's accessible name carries the phase name and its time. update() repaints it through
    // its painter.
    phase_bars_[i]->setAccessibleName(tr(rows[i].name.data()) + QStringLiteral(": ") + time);
    phase_bars_[i]->update();
  }
  total_->set_full_text(qt_text(core::total_text(stats)));
  const auto counters = core::pipeline_counters(stats);
  for (std::size_t i = 0; i < counters.size(); ++i) counters_[i]->set_value(qt_text(counters[i].second));

  const auto& diagnostics = cycle_.diagnostics();
  const std::size_t errors = core::count_of(diagnostics, DiagnosticSeverity::Error);
  const std::size_t warnings = core::count_of(diagnostics, DiagnosticSeverity::Warning);
  // errors_, warnings_ and conflicts_ were created as SymbolText in the constructor, which makes
  // these casts hold.
  static_cast<SymbolText*>(errors_)->set(tr("%1 errors").arg(errors),
                                         errors > 0 ? td::ColorToken::danger : td::ColorToken::textTertiary);
  static_cast<SymbolText*>(warnings_)->set(tr("%1 warnings").arg(warnings),
                                           warnings > 0 ? td::ColorToken::warning : td::ColorToken::textTertiary);
  const std::size_t skipped = cycle_.conflicts().size();
  // The conflict text is updated even while it is hidden.
  conflicts_->setVisible(skipped > 0);
  static_cast<SymbolText*>(conflicts_)->set(tr("%1 studio edits skipped").arg(skipped), td::ColorToken::warning);

  // The old rows are deleted rather than reused; deleting a widget also takes it out of
  // code_list_.
  for (CodeGroupButton* row : code_rows_) delete row;
  code_rows_.clear();
  for (const core::CodeGroup& g : core::code_groups(diagnostics)) {
    // Parented to the page inside the scroll area.
    auto* row = new CodeGroupButton(qt_text(g.code), g.count, qt_text(g.first->message), scroll_->widget());
    // The diagnostic is copied, so the click handler keeps its own file and range instead of the
    // pointer into diagnostics.
    const tonvel_bridge::TonvelDiagnostic first = *g.first;
    connect(row, &CodeGroupButton::clicked, this,
            [this, first] { sources_.reveal(first.file, first.start, first.end); });
    code_list_->addWidget(row);
    code_rows_.push_back(row);
  }
}

}  // namespace tonvel_ui::views
