#include "tonvel_ui/views/documentation/chapter_view.hpp"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <map>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_role.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/documentation/docs_texts.hpp"
#include "tonvel_ui/core/documentation/inline_text.hpp"
#include "tonvel_ui/core/manual/doc_code_tag.hpp"
#include "tonvel_ui/models/manual/doc_runner.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/documentation/code_block_view.hpp"
#include "tonvel_ui/views/documentation/doc_text_block.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

using core::MarkdownBlock;

namespace {

// Heading sizes above the base size, by level 1 to 6, and the space above.
constexpr double kHeadingGrowth[] = {13, 7, 3, 1, 0, 0};
// The text column's padding: left and right, above and below.
constexpr int kChapterPadX = 28;
constexpr int kChapterPadY = 20;
// A table cell's padding above and below, in the header row and the others.
constexpr int kHeaderCellPadY = 6;
constexpr int kBodyCellPadY = 5;

// A quote: its text, indented, with the accent bar at the leading edge.
class QuoteBox final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRectF(0, 0, 3, height()), tw::token_color(td::ColorToken::accent, *this, 0.6));
  }
};

// A table: header tinted, every second body row tinted lighter, inside a
// rounded hairline border.
class TableBox final : public QWidget {
 public:
  TableBox(QWidget* parent, std::size_t rows) : QWidget(parent), rows_(rows) {}
  QGridLayout* grid = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setClipPath(shape);
    for (int r = 0; r <= static_cast<int>(rows_); ++r) {
      const double opacity = r == 0 ? 1.0 : (r % 2 == 0 ? 0.35 : 0.0);
      if (opacity == 0) continue;
      const QRect band = grid->cellRect(r, 0).united(grid->cellRect(r, std::max(grid->columnCount() - 1, 0)));
      p.fillRect(QRect(0, band.top(), width(), band.height()), tw::token_color(td::ColorToken::well, *this, opacity));
    }
    p.setClipping(false);
    p.setPen(QPen(tw::token_color(td::ColorToken::hairline, *this), 1));
    p.drawPath(shape);
  }

 private:
  std::size_t rows_;
};

// A table at its own width: when it is wider than the column it scrolls
// sideways instead of being cut; it is as tall as the table, plus the
// scroll bar when one shows.
class TableScroller final : public QScrollArea {
 public:
  explicit TableScroller(QWidget* table) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // The table is read as a group; its scrolling takes no keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setWidget(table);
    // Not Fixed: its height comes from heightForWidth, which adds the bar
    // beyond the size hint when the table is wider than the column.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    fit();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cells' text changes size once styled: the table follows.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) fit();
    return QScrollArea::eventFilter(watched, event);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const int bar = widget()->width() > width ? horizontalScrollBar()->sizeHint().height() : 0;
    return widget()->height() + bar;
  }
  QSize sizeHint() const override { return {widget()->width(), widget()->height()}; }
  QSize minimumSizeHint() const override { return {0, widget()->height()}; }

 private:
  // The table at its natural size, which no screen bounds.
  void fit() {
    QWidget* table = widget();
    const int w = table->sizeHint().width();
    const int h = table->hasHeightForWidth() ? table->heightForWidth(w) : table->sizeHint().height();
    if (table->size() == QSize(w, h)) return;
    table->resize(w, h);
    updateGeometry();
  }

 protected:
  // Wheel turns that are not sideways scroll the page.
  void wheelEvent(QWheelEvent* event) override {
    if (event->angleDelta().x() == 0) {
      event->ignore();
      return;
    }
    QScrollArea::wheelEvent(event);
  }
};

// The page's column: the panel colour under everything.
class ChapterPage final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), tw::token_color(td::ColorToken::panel, *this));
  }
};

}  // namespace

ChapterView::ChapterView(Setup setup, QWidget* parent) : QScrollArea(parent), setup_(std::move(setup)) {
  setObjectName(QStringLiteral("docs-chapter"));
  // The page scrolls from the keyboard, so it takes the focus: it is named
  // for the listener who lands on it (its first heading has the title).
  setAccessibleName(QStringLiteral("Chapter: ") + qt_text(setup_.chapter.title));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  load();
}

ChapterView::~ChapterView() {
  scroll_timer_.reset();
  if (setup_.runner) setup_.runner->cleanUp();
}

void ChapterView::load() {
  auto text = setup_.manual.text(setup_.chapter);
  if (text) {
    blocks_ = core::markdown::parse(*text);
  } else {
    refusal_ = core::docs_texts::chapter_refusal(text.error());
  }
  // Modules the chapter's examples import; a later block of the same name
  // replaces an earlier one.
  std::map<std::string, std::string> modules;
  for (const MarkdownBlock& b : blocks_) {
    if (b.kind != MarkdownBlock::Kind::code) continue;
    const auto tag = core::DocCodeTag::parse(b.info);
    if (tag && tag->kind == core::DocCodeTag::Kind::module && !tag->value.empty()) modules[tag->value] = b.text;
  }
  setup_.runner->set_modules(std::move(modules));
  build();
  apply_launch_action();
}

void ChapterView::build() {
  auto* page = new ChapterPage;
  auto* outer = new QHBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* column = new QWidget(page);
  column->setMaximumWidth(kMaxColumnWidth);
  column_ = new QVBoxLayout(column);
  column_->setContentsMargins(kChapterPadX, kChapterPadY, kChapterPadX, kChapterPadY);
  column_->setSpacing(12);
  if (refusal_) {
    // A chapter that is not shown says why, in place of its text.
    auto* note = new TokenLabel(qt_text(*refusal_), {setup_.font_size + 1, td::FontWeight::regular},
                                td::ColorToken::textSecondary, column);
    note->setObjectName(QStringLiteral("docs-chapter-refused"));
    note->setWordWrap(true);
    column_->addWidget(note);
  }
  // The blocks go in above these, a few at a time (fill).
  column_->addSpacing(24);
  column_->addStretch(1);
  outer->addWidget(column, 1);
  outer->addStretch(0);
  setWidget(page);
  // A scroll builds a few views at a time, so that each frame of it stays
  // short; the page stays kFillScreens ahead of what is shown.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(kScrollBatch); });
}

void ChapterView::build_until(std::size_t count) {
  count = std::min(count, blocks_.size());
  for (; built_ < count; ++built_) {
    QWidget* view = view_for(blocks_[built_], static_cast<int>(built_));
    column_->insertWidget(static_cast<int>(built_), view);
    // Shown now, not on the next pass of the event loop: a layout counts
    // no hidden widget, and fill measures the column straight away.
    view->show();
  }
}

void ChapterView::fill(std::size_t most) {
  const int screen = std::max(viewport()->height(), kFillGuess);
  fill_to(verticalScrollBar()->value() + kFillScreens * screen, most);
}

void ChapterView::fill_to(int target, std::size_t most) {
  if (built_ >= blocks_.size() || !column_) return;
  // Before the first layout the viewport has no real size yet; a window's
  // worth is a fair guess.
  const int width = std::min(viewport()->width() > 1 ? viewport()->width() : kMaxColumnWidth, kMaxColumnWidth);
  const QMargins margins = column_->contentsMargins();
  if (width != measured_width_) {
    measured_width_ = width;
    measured_ = 0;
    measured_height_ = margins.top() + margins.bottom();
  }
  // The height of the built views, summed view by view as they come (a
  // new width measures them again): asking the column would lay out every
  // view for each one added.
  auto measure = [&] {
    const int inner = width - margins.left() - margins.right();
    for (; measured_ < built_; ++measured_) {
      QLayoutItem* item = column_->itemAt(static_cast<int>(measured_));
      measured_height_ += column_->spacing() +
                          (item->hasHeightForWidth() ? item->heightForWidth(inner) : item->sizeHint().height());
    }
  };
  measure();
  for (std::size_t made = 0; made < most && built_ < blocks_.size() && measured_height_ < target; ++made) {
    build_until(built_ + 1);
    measure();
  }
}

void ChapterView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fill();
}

DocTextBlock* ChapterView::text_view(const core::MarkdownRuns& runs, double size, td::FontWeight weight,
                                    double line_spacing) {
  auto* text = new DocTextBlock(core::InlineText::pieces(runs, size, weight), line_spacing);
  connect(text, &DocTextBlock::linkActivated, this, [this](const QString& address) {
    // Only the chapter's own addresses are followed; anything else is dropped.
    if (auto target = core::InlineText::target(address.toStdString())) {
      if (setup_.follow) setup_.follow(*target);
    }
  });
  return text;
}

QWidget* ChapterView::view_for(const MarkdownBlock& block, int index) {
  const double base = setup_.font_size;
  switch (block.kind) {
    case MarkdownBlock::Kind::heading: {
      const int level = std::max(block.level, 1);
      const double size = base + kHeadingGrowth[std::min(level, 6) - 1];
      auto* text = text_view(block.inlines, size, level <= 2 ? td::FontWeight::bold : td::FontWeight::semibold, 0);
      text->setObjectName(QStringLiteral("anchor-") + qt_text(block.anchor));
      text->set_heading_level(std::min(level, 3));
      const int above = level == 1 ? 0 : level == 2 ? 14 : 6;
      if (above == 0) return text;
      auto* box = new QWidget;
      auto* l = new QVBoxLayout(box);
      l->setContentsMargins(0, above, 0, 0);
      l->addWidget(text);
      return box;
    }
    case MarkdownBlock::Kind::paragraph: return text_view(block.inlines, base + 1, td::FontWeight::regular, 3);
    case MarkdownBlock::Kind::list: return list_view(block);
    case MarkdownBlock::Kind::table: return table_view(block);
    case MarkdownBlock::Kind::quote: {
      auto* box = new QuoteBox;
      auto* l = new QVBoxLayout(box);
      l->setContentsMargins(tw::to_px(td::metrics::pad), 0, 0, 0);
      DocTextBlock* text = text_view(block.inlines, base + 1, td::FontWeight::regular, 0);
      text->set_base_color(td::ColorToken::textSecondary);
      l->addWidget(text);
      return box;
    }
    case MarkdownBlock::Kind::code:
      return new CodeBlockView(index, block.info, block.text, base, *setup_.runner, setup_.chapter.title,
                               setup_.open_folder);
    case MarkdownBlock::Kind::rule: {
      auto* rule = new QFrame;
      rule->setFrameShape(QFrame::HLine);
      rule->setFrameShadow(QFrame::Plain);
      tw::present_in_role(*rule, QAccessible::Separator);
      return rule;
    }
  }
  return new QWidget;
}

QWidget* ChapterView::list_view(const MarkdownBlock& block) {
  const double base = setup_.font_size;
  auto* box = new QWidget;
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(5);
  auto add_row = [&](const std::string& marker, const core::MarkdownRuns& runs, int indent) {
    auto* row = new QWidget(box);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(indent, 0, 0, 0);
    l->setSpacing(tw::to_px(td::metrics::gap));
    auto* m = new TokenLabel(qt_text(marker), {base + 1, td::FontWeight::regular}, td::ColorToken::textSecondary, row);
    m->setMinimumWidth(14);
    m->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m->setAccessibleName({});
    m->setObjectName(QStringLiteral("docs-list-marker"));
    l->addWidget(m, 0, Qt::AlignTop);
    l->addWidget(text_view(runs, base + 1, td::FontWeight::regular, 3), 1);
    col->addWidget(row);
  };
  for (std::size_t i = 0; i < block.items.size(); ++i) {
    add_row(core::doc_list_marker(block.ordered, i), block.items[i].inlines, 0);
    for (const auto& child : block.items[i].children) add_row(std::string(core::kDocChildMarker), child.inlines, 20);
  }
  return box;
}

QWidget* ChapterView::table_view(const MarkdownBlock& block) {
  const double base = setup_.font_size;
  auto* box = new TableBox(nullptr, block.rows.size());
  auto* grid = new QGridLayout(box);
  box->grid = grid;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  auto add_cell = [&](const core::MarkdownRuns& runs, int r, int c, bool header) {
    auto* cell = new QWidget(box);
    auto* l = new QVBoxLayout(cell);
    l->setContentsMargins(tw::to_margins(td::metrics::inset, header ? kHeaderCellPadY : kBodyCellPadY));
    DocTextBlock* text = text_view(runs, base, header ? td::FontWeight::semibold : td::FontWeight::regular, 0);
    text->set_max_text_width(380);
    text->setMaximumWidth(380);
    l->addWidget(text);
    grid->addWidget(cell, r, c, Qt::AlignTop | Qt::AlignLeft);
  };
  for (std::size_t c = 0; c < block.header.size(); ++c) add_cell(block.header[c], 0, static_cast<int>(c), true);
  for (std::size_t r = 0; r < block.rows.size(); ++r) {
    for (std::size_t c = 0; c < block.rows[r].size(); ++c) {
      add_cell(block.rows[r][c], static_cast<int>(r + 1), static_cast<int>(c), false);
    }
  }
  box->setAccessibleName(QStringLiteral("Table, %1 rows").arg(block.rows.size()));
  tw::present_in_role(*box, QAccessible::Grouping);
  box->setObjectName(QStringLiteral("docs-table"));
  return new TableScroller(box);
}

void ChapterView::set_anchor(const std::optional<std::string>& anchor) {
  scroll_timer_.reset();
  if (!anchor || anchor->empty()) return;
  scroll_timer_ = setup_.scheduler.after(kAnchorDelay, [this, a = *anchor] { scroll_to(a); });
}

void ChapterView::scroll_to(const std::string& anchor) {
  const auto heading = std::find_if(blocks_.begin(), blocks_.end(), [&](const MarkdownBlock& b) {
    return b.kind == MarkdownBlock::Kind::heading && b.anchor == anchor;
  });
  if (heading == blocks_.end()) return;
  // The page is built down to the heading and laid out at once, so that the
  // heading has its place before the scroll.
  build_until(static_cast<std::size_t>(heading - blocks_.begin()) + 1);
  QWidget* view = widget()->findChild<QWidget*>(QStringLiteral("anchor-") + qt_text(anchor));
  if (!view) return;
  lay_out_page();
  // Then on to a screen's worth below it (as far as the chapter goes): a
  // page that ended at the heading could only scroll it to the bottom edge.
  const int top = view->mapTo(widget(), QPoint(0, 0)).y();
  fill_to(top + kFillScreens * std::max(viewport()->height(), kFillGuess));
  lay_out_page();
  verticalScrollBar()->setValue(view->mapTo(widget(), QPoint(0, 0)).y());
  fill();
}

void ChapterView::lay_out_page() {
  const int width = viewport()->width();
  widget()->resize(width, std::max(viewport()->height(), widget()->heightForWidth(width)));
  widget()->layout()->activate();
}

void ChapterView::apply_launch_action() {
  if (!setup_.launch_action) return;
  const auto example = core::doc_launch_example(blocks_);
  if (!example) return;
  const std::string& text = blocks_[example->index].text;
  const int index = static_cast<int>(example->index);
  switch (*setup_.launch_action) {
    case core::DocLaunchAction::run: setup_.runner->run(index, example->tag, text); return;
    case core::DocLaunchAction::listen: setup_.runner->listen(index, example->tag, text); return;
    case core::DocLaunchAction::open:
      setup_.runner->open(example->tag, text, setup_.chapter.title, setup_.open_folder);
      return;
  }
}

}  // namespace tonvel_ui::views
