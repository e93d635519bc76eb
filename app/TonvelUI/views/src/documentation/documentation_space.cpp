/*
 * Shows the bundled manual as a workspace: a stacked page holds either an empty state or a
 * splitter with a sidebar and a chapter pane. The sidebar switches between a contents list, an
 * indexing notice, a no-result label and a list of search hits. The pane has a navigation toolbar
 * above a host for the current ChapterView. Navigation state lives in the documentation model.
 * Each move asks the model first, then rebuilds or re-anchors the chapter, then calls
 * refresh_toolbar to bring the buttons, title and contents selection in line. The manual opens in
 * load at the first successful show, and shown_ stays false until then.
 */
#include "tonvel_ui/views/documentation/documentation_space.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPainter>
#include <QSplitter>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <utility>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/core/bundled_examples.hpp"
#include "tonvel_ui/core/commands.hpp"
#include "tonvel_ui/core/documentation/docs_texts.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/documentation/chapter_view.hpp"
#include "tonvel_ui/views/documentation/doc_snippet.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/row_choice.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"
#include "tonvel_ui/views/ui_services.hpp"

namespace tonvel_ui::views {

namespace {

// Every string of the workspace is translated in the one "DocumentationSpace" context.
QString docs_tr(const char* text) { return QCoreApplication::translate("DocumentationSpace", text); }

// A hit's snippet shows at most this many lines.
constexpr int kSnippetLines = 3;

// Item data roles sit above Qt::UserRole so they never clash with Qt's own roles. The chapter id
// is set on contents rows and on search hits alike, while the anchor is set only on hits.
constexpr int kChapterRole = Qt::UserRole + 1;
constexpr int kAnchorRole = Qt::UserRole + 2;
// A chapter's language badge ("DE"), empty for English.
constexpr int kBadgeRole = Qt::UserRole + 3;

// A row of the contents: the title, and after it the chapter's language
// badge on a capsule. The badge is drawn in the title's cell, so that each
// row is one element that assistive technologies choose by its title.
class ContentsRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // A row without a badge paints as usual. With one, the capsule is the badge's text width plus 6
  // and the title's rect ends 6 pixels before it: for a 14-pixel badge the capsule is 20 wide,
  // sits 2 pixels in from the right, and the title stops 26 pixels short of the row's edge. The
  // capsule is as tall as the font, and a radius of half that height gives it round ends.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString badge = index.data(kBadgeRole).toString();
    if (badge.isEmpty()) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    const QFont font = tw::to_qfont(td::fonts::weighted(td::fonts::tiny, td::FontWeight::bold));
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(badge) + 6;
    const int height = metrics.height();
    QStyleOptionViewItem title = option;
    title.rect.setRight(option.rect.right() - width - 6);
    QStyledItemDelegate::paint(p, title, index);
    const QRect capsule(option.rect.right() - width - 2, option.rect.center().y() - height / 2, width, height);
    // option.widget can be null, and the light look is used then.
    const td::Appearance look =
        option.widget ? tw::appearance_of(*option.widget) : td::Appearance::light;
    // save and restore keep the pen, brush and font from leaking into the rows painted after this
    // one.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(tw::to_qcolor(td::color(td::ColorToken::well, look)));
    p->drawRoundedRect(capsule, height / 2.0, height / 2.0);
    p->setFont(font);
    p->setPen(tw::to_qcolor(td::color(td::ColorToken::textSecondary, look)));
    p->drawText(capsule, Qt::AlignCenter, badge);
    p->restore();
  }
};

// A one-pixel line in the hairline colour.
class DocsDivider final : public QWidget {
 public:
  // Vertical, the divider is a 9 by 14 box whose line is drawn at x 4, leaving room on both sides
  // in a toolbar row; horizontal, it is one pixel high and fills its width.
  explicit DocsDivider(QWidget* parent, bool vertical = false) : QWidget(parent) {
    if (vertical) {
      setFixedSize(9, 14);
    } else {
      setFixedHeight(1);
    }
    vertical_ = vertical;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor c = tw::token_color(td::ColorToken::hairline, *this);
    if (vertical_) {
      p.fillRect(QRect(4, 0, 1, height()), c);
    } else {
      p.fillRect(rect(), c);
    }
  }

 private:
  bool vertical_ = false;
};

// A strip on the well colour (the search bar, the toolbar).
class DocsWell final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), tw::token_color(td::ColorToken::well, *this));
  }
};

// A toolbar button whose key is the workspace's row of `command`: the window
// holds the key while the workspace shows and hands the command back here.
QToolButton* docs_button(std::string_view symbol, const QString& name, core::Command command, QWidget* parent) {
  // The tooltip shows the name with the command's key row, but the button itself holds no command:
  // run_workspace_command maps the command back to this button.
  auto* b = new ToolbarButton(symbol, parent);
  b->setAccessibleName(name);
  b->setToolTip(shortcut_help(name, core::command_row(command)));
  return b;
}

}  // namespace

// The sidebar reacts to a changed search index only after load has shown the manual, since before
// that the sidebar is not on screen.
DocumentationSpace::DocumentationSpace(Services services, QWidget* parent)
    : QWidget(parent), docs_(services.docs), ui_(services.ui), open_folder_(std::move(services.open_folder)) {
  // A visit starts with no history, at the chapter the settings name.
  docs_.reset();
  build();
  connect(&docs_, &models::DocumentationModel::indexChanged, this, [this] {
    if (shown_) refresh_sidebar();
  });
}

DocumentationSpace::~DocumentationSpace() {
  // The chapter's runner stops and cleans up while the view is whole.
  delete chapter_;
  chapter_ = nullptr;
}

// Page 0 is the empty state and page 1 the splitter; load switches to page 1, so without a manual
// the empty state stays in front.
void DocumentationSpace::build() {
  pages_ = new QStackedLayout(this);
  empty_ = new tw::EmptyState(docs_tr("The manual is not in this build"),
                              docs_tr("The documentation folder was not bundled with the application."),
                              QStringLiteral("book"), this);
  empty_->setObjectName(QStringLiteral("docs-empty"));
  pages_->addWidget(empty_);
  auto* split = new QSplitter(Qt::Horizontal, this);
  // Children that cannot collapse, with the minimum widths below, keep both panes visible; stretch
  // factor 1 gives any extra width to the chapter pane.
  split->setChildrenCollapsible(false);
  split->setHandleWidth(1);
  auto* sidebar = new QWidget(split);
  sidebar->setMinimumWidth(210);
  sidebar->setMaximumWidth(340);
  auto* content = new QWidget(split);
  content->setMinimumWidth(420);
  build_sidebar(sidebar);
  build_content(content);
  split->addWidget(sidebar);
  split->addWidget(content);
  split->setStretchFactor(1, 1);
  split->setSizes({250, 1000});
  pages_->addWidget(split);
  pages_->setCurrentIndex(0);
}

void DocumentationSpace::build_sidebar(QWidget* sidebar) {
  auto* col = new QVBoxLayout(sidebar);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  search_bar_ = new DocsWell(sidebar);
  search_bar_->setFixedHeight(30);
  auto* row = new QHBoxLayout(search_bar_);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(6);
  auto* glass = new QLabel(search_bar_);
  glass->setPixmap(tw::symbol_icon("magnifyingglass", tw::token_color(td::ColorToken::textTertiary, *this))
                       .pixmap(12, 12));
  row->addWidget(glass);
  search_ = new QLineEdit(search_bar_);
  search_->setObjectName(QStringLiteral("docs-search"));
  search_->setPlaceholderText(docs_tr("Search the manual"));
  // The toolbar's button is "Search the manual"; the field is where the
  // words go.
  search_->setAccessibleName(docs_tr("Search words"));
  search_->setFrame(false);
  // A transparent base lets the well colour behind the frameless field show through.
  QPalette clear = search_->palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  search_->setPalette(clear);
  row->addWidget(search_, 1);
  clear_ = new ToolbarButton("xmark.circle.fill", search_bar_);
  clear_->setAccessibleName(docs_tr("Clear search"));
  clear_->setToolTip(docs_tr("Clear search"));
  // Hidden until there is text; refresh_sidebar shows it whenever the field is not empty.
  clear_->setVisible(false);
  row->addWidget(clear_);
  col->addWidget(search_bar_);
  col->addWidget(new DocsDivider(sidebar));

  // The pages are added in a fixed order (contents 0, indexing 1, no result 2, results 3), and
  // refresh_sidebar picks the indexing page by its index 1.
  sidebar_modes_ = new QStackedWidget(sidebar);
  contents_ = new QTreeWidget(sidebar_modes_);
  contents_->setObjectName(QStringLiteral("docs-chapters"));
  contents_->setAccessibleName(docs_tr("Contents"));
  contents_->setHeaderHidden(true);
  contents_->setColumnCount(1);
  contents_->setRootIsDecorated(false);
  contents_->setFrameShape(QFrame::NoFrame);
  // One level: the sections head their chapters in one flat list, so that
  // a row's place among its siblings is its place in the list, by which
  // assistive technologies choose it.
  contents_->setIndentation(0);
  contents_->setItemDelegate(new ContentsRowDelegate(contents_));
  sidebar_modes_->addWidget(contents_);

  auto* indexing = new TokenLabel(docs_tr("Indexing the manual\u2026"), td::fonts::body,
                                  td::ColorToken::textSecondary, sidebar_modes_);
  indexing->setObjectName(QStringLiteral("docs-indexing"));
  indexing->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  indexing->setContentsMargins(tw::to_margins(td::metrics::pad));
  sidebar_modes_->addWidget(indexing);

  no_result_ = new TokenLabel({}, td::fonts::body, td::ColorToken::textSecondary, sidebar_modes_);
  no_result_->setObjectName(QStringLiteral("docs-no-result"));
  no_result_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  no_result_->setWordWrap(true);
  no_result_->setContentsMargins(tw::to_margins(td::metrics::pad));
  sidebar_modes_->addWidget(no_result_);

  results_ = new QListWidget(sidebar_modes_);
  results_->setObjectName(QStringLiteral("docs-results"));
  results_->setAccessibleName(docs_tr("Search results"));
  results_->setFrameShape(QFrame::NoFrame);
  results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  results_->setResizeMode(QListView::Adjust);
  // Resizes of the results' viewport reach eventFilter, which refits the hit rows to the new
  // width.
  results_->viewport()->installEventFilter(this);
  sidebar_modes_->addWidget(results_);
  col->addWidget(sidebar_modes_, 1);

  connect(search_, &QLineEdit::textChanged, this, [this] { refresh_sidebar(); });
  connect(clear_, &QToolButton::clicked, this, [this] { search_->clear(); });
  // Section rows carry no chapter id and are ignored. Choosing the chapter already shown does
  // nothing. Otherwise the chosen chapter opens at its top and is recorded in the history.
  on_row_chosen(*contents_, [this](const QModelIndex& row) {
    const QString id = row.data(kChapterRole).toString();
    if (!id.isEmpty() && docs_.navigation().current != id.toStdString()) go(id.toStdString(), std::nullopt, true);
  });
  // A hit without an anchor opens its chapter with no anchor. A click and an activation from the
  // keyboard open the hit alike.
  auto open_hit = [this](QListWidgetItem* item) {
    const std::string anchor = item->data(kAnchorRole).toString().toStdString();
    go(item->data(kChapterRole).toString().toStdString(),
       anchor.empty() ? std::nullopt : std::optional<std::string>(anchor), true);
  };
  connect(results_, &QListWidget::itemClicked, this, open_hit);
  connect(results_, &QListWidget::itemActivated, this, open_hit);
}

// The chapter host gets its layout here, because show_chapter adds each new ChapterView to that
// layout.
void DocumentationSpace::build_content(QWidget* content) {
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  toolbar_ = new DocsWell(content);
  toolbar_->setFixedHeight(30);
  auto* row = new QHBoxLayout(toolbar_);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(tw::to_px(td::metrics::gapSmall));
  back_ = docs_button("chevron.left", docs_tr("Back"), core::Command::manualBack, toolbar_);
  forward_ = docs_button("chevron.right", docs_tr("Forward"), core::Command::manualForward, toolbar_);
  previous_ = docs_button("arrow.up", docs_tr("Previous chapter"), core::Command::previousChapter, toolbar_);
  next_ = docs_button("arrow.down", docs_tr("Next chapter"), core::Command::nextChapter, toolbar_);
  find_ = docs_button("magnifyingglass", docs_tr("Search the manual"), core::Command::searchManual, toolbar_);
  row->addWidget(back_);
  row->addWidget(forward_);
  row->addWidget(new DocsDivider(toolbar_, true));
  row->addWidget(previous_);
  row->addWidget(next_);
  row->addWidget(find_);
  row->addStretch(1);
  title_ = new TokenLabel({}, td::fonts::label, td::ColorToken::textSecondary, toolbar_);
  title_->setObjectName(QStringLiteral("docs-title"));
  row->addWidget(title_);
  col->addWidget(toolbar_);
  col->addWidget(new DocsDivider(content));
  chapter_host_ = new QWidget(content);
  auto* host = new QVBoxLayout(chapter_host_);
  host->setContentsMargins(0, 0, 0, 0);
  col->addWidget(chapter_host_, 1);

  connect(back_, &QToolButton::clicked, this, [this] { go_back(); });
  connect(forward_, &QToolButton::clicked, this, [this] { go_forward(); });
  connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
  connect(next_, &QToolButton::clicked, this, [this] { step(1); });
  connect(find_, &QToolButton::clicked, this, [this] { search_->setFocus(Qt::ShortcutFocusReason); });
  // Run once before load, so the buttons and the title already match the model's navigation when
  // the workspace first appears.
  refresh_toolbar();
}

// Every show calls load, and load returns at once after it has succeeded.
void DocumentationSpace::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  load();
}

// Returns false when no button has this command, or when that button is hidden or disabled, so the
// caller can give the key its other meaning.
bool DocumentationSpace::run_workspace_command(const core::CommandRow& row) {
  const std::pair<core::Command, QToolButton*> buttons[] = {
      {core::Command::manualBack, back_},          {core::Command::manualForward, forward_},
      {core::Command::previousChapter, previous_}, {core::Command::nextChapter, next_},
      {core::Command::searchManual, find_},
  };
  const auto it = std::find_if(std::begin(buttons), std::end(buttons),
                               [&row](const auto& entry) { return entry.first == row.command; });
  // A key does what its button does, and only while the button can: without
  // the manual (the toolbar hidden) the search key is the window's "Find in
  // Project…" again.
  if (it == std::end(buttons) || !it->second->isVisibleTo(this) || !it->second->isEnabled()) return false;
  // Pressed for a moment, as a button's own key presses it, then acts.
  it->second->animateClick();
  return true;
}

// docs_.open() either fails with a message, holds false, or holds true. A failure puts its text in
// the empty state, and shown_ stays false so the next show tries again. False leaves the empty
// state as built. True fills the contents first, so that refresh_toolbar can select the current
// chapter's row in it. The launch search is set before the sidebar is refreshed, and only then is
// the split page shown.
void DocumentationSpace::load() {
  if (shown_) return;
  auto opened = docs_.open();
  if (!opened) {
    // A manual that is there but broken says why; it is tried again at the
    // next show.
    empty_->set_texts(qt_text(core::docs_texts::kManualNotOpened), qt_text(opened.error()));
    return;
  }
  if (!*opened) return;
  shown_ = true;
  fill_contents();
  if (auto query = docs_.launch_search()) search_->setText(qt_text(*query));
  show_chapter();
  refresh_toolbar();
  refresh_sidebar();
  pages_->setCurrentIndex(1);
}

void DocumentationSpace::fill_contents() {
  // The blocker keeps contents_ from signalling while its rows are removed and added.
  const QSignalBlocker quiet(contents_);
  contents_->clear();
  for (const core::ManualGroup& group : docs_.manual()->sections()) {
    // Sections and chapters are all top-level rows. A section row is only enabled, not selectable,
    // and carries no chapter id.
    auto* section = new QTreeWidgetItem(contents_, {qt_text(group.name)});
    section->setFlags(Qt::ItemIsEnabled);
    section->setFont(0, tw::to_qfont(td::fonts::weighted(td::fonts::label, td::FontWeight::semibold)));
    for (const core::ManualChapter& c : group.chapters) {
      auto* item = new QTreeWidgetItem(contents_, {qt_text(c.title)});
      item->setData(0, kChapterRole, qt_text(c.id));
      // Any language but "en" gets a badge of its first two letters in capitals, so "de" becomes
      // "DE". The badge is also the row's accessible description, because the delegate only paints
      // it.
      if (c.language != "en") {
        const QString badge = qt_text(c.language).left(2).toUpper();
        item->setData(0, kBadgeRole, badge);
        item->setData(0, Qt::AccessibleDescriptionRole, badge);
      }
      item->setFont(0, tw::to_qfont(td::fonts::body));
    }
  }
}

// The old view is deleted before anything else. The host stays empty when there is no manual, no
// current chapter, or no chapter with that id.
void DocumentationSpace::show_chapter() {
  delete chapter_;
  chapter_ = nullptr;
  const core::DocNavigation& nav = docs_.navigation();
  if (!docs_.manual() || !nav.current) return;
  const core::Manual& manual = *docs_.manual();
  const auto chapter = manual.chapter(*nav.current);
  if (!chapter) return;
  // Examples that fail to open are reported as a warning alert over this window.
  auto runner = docs_.make_runner([this](const std::string& text) {
    ui_.alert(window(), UiServices::AlertStyle::warning, docs_tr("The example could not be opened"), qt_text(text));
  });
  chapter_ = new ChapterView({manual, *chapter, docs_.font_size(), [this](const std::string& t) { follow(t); },
                              docs_.scheduler(), std::move(runner), docs_.launch_action(), open_folder_},
                             chapter_host_);
  chapter_host_->layout()->addWidget(chapter_);
  // Shown at once rather than on the layout's next pass, so that the page
  // builds its first views now.
  chapter_->show();
  chapter_->set_anchor(nav.anchor);
}

void DocumentationSpace::go(const std::string& id, std::optional<std::string> anchor, bool record) {
  // Whether the target is the chapter already shown is read before docs_.go, which changes the
  // current chapter. A move within the same chapter only re-anchors the existing view. If the
  // model refuses the move, nothing changes here.
  const bool same = chapter_ && docs_.navigation().current == id;
  if (!docs_.go(id, std::move(anchor), record)) return;
  if (same) {
    chapter_->set_anchor(docs_.navigation().anchor);
  } else {
    show_chapter();
  }
  refresh_toolbar();
}

// The offset is -1 or 1 from the toolbar. When the model accepts the step but stays on the same
// chapter, only the toolbar is refreshed.
void DocumentationSpace::step(int offset) {
  const auto before = docs_.navigation().current;
  if (!docs_.step(offset)) return;
  if (docs_.navigation().current != before) show_chapter();
  refresh_toolbar();
}

// Back and forward always rebuild the chapter view, even when the history entry is in the same
// chapter.
void DocumentationSpace::go_back() {
  if (!docs_.go_back()) return;
  show_chapter();
  refresh_toolbar();
}

void DocumentationSpace::go_forward() {
  if (!docs_.go_forward()) return;
  show_chapter();
  refresh_toolbar();
}

// The target is classified against the chapter now shown. The verdict and the raw target are
// captured by value because the lambda runs later. A web link opens the raw target text.
void DocumentationSpace::follow(const std::string& target) {
  if (!docs_.manual() || !chapter_) return;
  const core::DocFollow what = core::doc_follow(*docs_.manual(), chapter_->chapter(), target);
  // Done once the text view whose link it is has finished with the click or
  // key: going to another chapter deletes the page that view is in.
  QMetaObject::invokeMethod(
      this,
      [this, what, target] {
        switch (what.kind) {
          case core::DocFollow::Kind::navigate: go(what.target.chapter.id, what.target.anchor, true); return;
          case core::DocFollow::Kind::open_web: ui_.open_web_address(qt_text(target)); return;
          case core::DocFollow::Kind::ignore: return;
        }
      },
      Qt::QueuedConnection);
}

// The title reads the section, a "›" and the chapter title, or is empty without a chapter. With no
// chapter, the contents selection is left as it was.
void DocumentationSpace::refresh_toolbar() {
  const core::DocNavigation& nav = docs_.navigation();
  back_->setEnabled(!nav.back.empty());
  forward_->setEnabled(!nav.forward.empty());
  std::optional<core::ManualChapter> chapter;
  if (docs_.manual() && nav.current) chapter = docs_.manual()->chapter(*nav.current);
  title_->set_full_text(chapter ? qt_text(chapter->section + " \u203a " + chapter->title) : QString());
  // The contents follow whatever moved.
  const QSignalBlocker quiet(contents_);
  for (int i = 0; i < contents_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = contents_->topLevelItem(i);
    if (chapter && item->data(0, kChapterRole).toString() == qt_text(chapter->id)) contents_->setCurrentItem(item);
  }
}

// The checks run in this order. A query of only spaces shows the contents, while the clear button
// stays visible because the field is not empty. With no index yet, the indexing page shows. No
// hits show the no-result text with the query in quotes. Otherwise the hit list is rebuilt, with
// kSearchLimit as the most hits asked for.
void DocumentationSpace::refresh_sidebar() {
  const QString query = search_->text();
  clear_->setVisible(!query.isEmpty());
  const std::string typed = query.toStdString();
  if (core::trim_whitespace(typed).empty()) {
    sidebar_modes_->setCurrentWidget(contents_);
    return;
  }
  if (!docs_.index()) {
    sidebar_modes_->setCurrentIndex(1);
    return;
  }
  const auto hits = docs_.index()->search(typed, kSearchLimit);
  if (hits.empty()) {
    no_result_->set_full_text(docs_tr("No result for \u201c%1\u201d.").arg(query));
    sidebar_modes_->setCurrentWidget(no_result_);
    return;
  }
  results_->clear();
  for (const core::ManualSearchHit& hit : hits) {
    auto* item = new QListWidgetItem(results_);
    item->setData(kChapterRole, qt_text(hit.chapter));
    item->setData(kAnchorRole, qt_text(hit.anchor));
    // Screen readers hear the heading followed by ", in " and the chapter title, because the
    // visible card is a widget the list knows nothing of.
    item->setData(Qt::AccessibleTextRole, qt_text(hit.heading) + docs_tr(", in ") + qt_text(hit.chapter_title));
    auto* card = new QWidget;
    auto* col = new QVBoxLayout(card);
    // The card takes its row's width, however narrow the sidebar: its texts
    // wrap or elide to it.
    col->setSizeConstraint(QLayout::SetNoConstraint);
    col->setContentsMargins(tw::to_margins(td::metrics::gap, td::metrics::gapSmall));
    col->setSpacing(2);
    auto* heading = new TokenLabel(qt_text(hit.heading), td::fonts::weighted(td::fonts::body, td::FontWeight::semibold),
                                   td::ColorToken::text, card);
    heading->set_elide(Qt::ElideRight);
    col->addWidget(heading);
    col->addWidget(new TokenLabel(qt_text(hit.chapter_title), td::fonts::caption, td::ColorToken::accent, card));
    auto* snippet = new DocSnippet(qt_text(hit.snippet), td::fonts::detail, td::ColorToken::textSecondary,
                                   kSnippetLines, card);
    snippet->setObjectName(QStringLiteral("docs-snippet"));
    col->addWidget(snippet);
    // The card lets the mouse through, so clicks reach the list and fire itemClicked.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    results_->setItemWidget(item, card);
  }
  fit_results();
  sidebar_modes_->setCurrentWidget(results_);
}

void DocumentationSpace::fit_results() {
  // Each hit is as tall as its card at the list's width, whole snippet
  // lines included; a new width (the sidebar dragged, a scroll bar come or
  // gone) wraps the snippets anew.
  const int width = std::max(results_->viewport()->width(), 160);
  bool changed = false;
  for (int i = 0; i < results_->count(); ++i) {
    QListWidgetItem* item = results_->item(i);
    QWidget* card = results_->itemWidget(item);
    if (!card) continue;
    QLayout* layout = card->layout();
    // The height comes from the layout's height-for-width when it has one, otherwise from the
    // card's size hint. Rows whose size is already right are skipped, so a refit that changes
    // nothing queues no relayout.
    const QSize size(width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : card->sizeHint().height());
    if (item->sizeHint() == size) continue;
    item->setSizeHint(size);
    changed = true;
  }
  // A list lays its rows out anew only when it is told to, and its cards
  // follow their rows then. Once this resize has been handled.
  if (changed) {
    // The relayout is queued, and the QPointer drops it if the list is gone before it runs.
    QMetaObject::invokeMethod(
        results_, [list = QPointer<QListWidget>(results_)] {
          if (list) list->doItemsLayout();
        },
        Qt::QueuedConnection);
  }
}

bool DocumentationSpace::eventFilter(QObject* watched, QEvent* event) {
  // The event is always passed on, so the viewport still handles its own resize.
  if (watched == results_->viewport() && event->type() == QEvent::Resize) fit_results();
  return QWidget::eventFilter(watched, event);
}

void DocumentationSpace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::panel, *this));
}

// The manual's path is set only when bundled resources exist; otherwise the model gets no path.
std::unique_ptr<models::DocumentationModel> make_documentation_model(models::DocumentModel& model,
                                                                     models::SettingsStore& settings,
                                                                     models::WindowServices& window) {
  std::optional<std::filesystem::path> manual;
  if (auto resources = core::BundledExamples::resources()) manual = *resources / core::Manual::kResourceName;
  return std::make_unique<models::DocumentationModel>(models::DocumentationModel::Services{
      settings, model.scheduler(), model.executor(), model.audio(), std::move(manual), window});
}

}  // namespace tonvel_ui::views
