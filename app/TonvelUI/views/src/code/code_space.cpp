/*
 * Builds the code workspace: a vertical splitter with the editor pane on top and the console
 * below. The pane stacks a scrollable strip of source tabs (plus a new-module button in projects),
 * the editor, and a footer showing the caret position and a theme and size menu. sync_tabs keeps
 * the tabs in step with the project's source paths. It rebuilds the buttons only when the path
 * list changes, and otherwise restyles them from the rows core::source_tabs computes. Theme and
 * font size live in the settings store: the menu writes them, and sync_settings pushes them into
 * the editor slot and the menu's marks. NewModulePopover passes a typed name to
 * SourceEdits::add_source and closes only when the model accepts it.
 */
#include "tonvel_ui/views/code/code_space.hpp"

#include <QActionGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_tabs.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"
#include "tonvel_ui/views/code/code_slot.hpp"
#include "tonvel_ui/views/code/console_view.hpp"
#include "tonvel_ui/views/code/source_tab.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/symbol_widgets.hpp"

namespace tonvel_ui::views {

namespace {

// The workspace's measures, points.
constexpr int kNameFieldWidth = 200;
constexpr int kAddPadding = 8;
constexpr int kFooterHeight = 22;
constexpr int kFooterSpacing = 12;
constexpr int kTabStripHeight = 30;

}  // namespace

// A Qt::Popup frame, which Qt closes when the pointer clicks outside it. sources_ is held by
// reference, so the SourceEdits must outlive the popover.
NewModulePopover::NewModulePopover(models::SourceEdits& sources, QWidget* parent)
    : QFrame(parent, Qt::Popup), sources_(sources) {
  setObjectName(QStringLiteral("new-module"));
  setFrameShape(QFrame::StyledPanel);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(tw::to_margins(td::metrics::pad));
  column->setSpacing(tw::to_px(td::metrics::gap));
  column->addWidget(new TokenLabel(tr("New module"), td::fonts::title, td::ColorToken::text, this));
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("new-module-name"));
  name_->setPlaceholderText(tr("name"));
  name_->setAccessibleName(tr("name"));
  name_->setFixedWidth(kNameFieldWidth);
  column->addWidget(name_);
  // Our own fixed text, with the import statement set as code.
  auto* caption = new TokenLabel(tr("Imported with <code>import name</code>."), td::fonts::caption,
                                 td::ColorToken::textSecondary, this);
  // Rich text, so the code tag is drawn as formatting rather than shown literally.
  caption->setTextFormat(Qt::RichText);
  column->addWidget(caption);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  create_ = new QPushButton(tr("Create"), this);
  create_->setObjectName(QStringLiteral("new-module-create"));
  create_->setDefault(true);
  create_->setEnabled(false);
  buttons->addWidget(create_);
  column->addLayout(buttons);

  // Create is enabled exactly while the field holds any text; a name of only spaces still counts,
  // and the model judges it.
  connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) { create_->setEnabled(!text.isEmpty()); });
  // Return runs the step even with nothing typed; the model refuses it.
  connect(name_, &QLineEdit::returnPressed, this, &NewModulePopover::create);
  connect(create_, &QPushButton::clicked, this, &NewModulePopover::create);
}

// Clears the last name and sizes the frame to its content first, because width() feeds the
// position. The frame's right edge lines up with the anchor's right edge, just below it.
void NewModulePopover::open_under(QWidget& anchor) {
  name_->clear();
  adjustSize();
  QPoint at = anchor.mapToGlobal(QPoint(anchor.width() - width(), anchor.height()));
  if (const QScreen* screen = anchor.screen()) {
    const QRect room = screen->availableGeometry();
    // Keeps the frame on screen horizontally. For example, with the available area spanning 0 to
    // 1919 and a width of 260, an x of 1800 becomes 1659. std::max keeps the upper bound no
    // smaller than the lower one when the frame is wider than the screen, as std::clamp requires.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
  }
  move(at);
  show();
  // Focus goes to the field, so typing starts at once.
  name_->setFocus(Qt::PopupFocusReason);
}

// Escape only hides the popover; every other key takes the frame's default handling.
void NewModulePopover::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QFrame::keyPressEvent(event);
}

// When add_source refuses the name, the popover stays open with the typed text, so it can be
// corrected.
void NewModulePopover::create() {
  // The name goes as typed: the model derives and checks the path.
  if (sources_.add_source(name_->text().toStdString())) hide();
}

// The order of steps matters: the slot needs the editor, and fill_menu must create the theme
// actions before sync_settings marks them. The final sync_tabs builds the tabs whenever the
// project's paths differ from tab_paths_.
CodeSpace::CodeSpace(models::DocumentModel& model, models::SettingsStore& settings, QWidget* parent)
    : QWidget(parent), model_(model), settings_(settings) {
  setObjectName(QStringLiteral("code-space"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setObjectName(QStringLiteral("code-split"));
  // Neither pane can be dragged down to nothing; each stops at the minimum height set on it.
  splitter_->setChildrenCollapsible(false);
  outer->addWidget(splitter_);

  // The editor pane.
  auto* pane = new QWidget(splitter_);
  pane->setMinimumHeight(static_cast<int>(core::kMinEditorPaneHeight));
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* strip = new TokenBand(td::ColorToken::well, pane);
  strip->setObjectName(QStringLiteral("source-tabs"));
  strip->setFixedHeight(kTabStripHeight);
  auto* strip_row = new QHBoxLayout(strip);
  strip_row->setContentsMargins(0, 0, 0, 0);
  strip_row->setSpacing(0);
  // Tabs can be wider than the strip. With both scroll bars off, the strip scrolls only through
  // ensureWidgetVisible in sync_tabs.
  tab_scroll_ = new QScrollArea(strip);
  tab_scroll_->setFrameShape(QFrame::NoFrame);
  tab_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tab_scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tab_scroll_->setWidgetResizable(true);
  // The tabs take the focus; the strip that scrolls them need not.
  tab_scroll_->setFocusPolicy(Qt::NoFocus);
  tab_scroll_->viewport()->setAutoFillBackground(false);
  tab_row_widget_ = new QWidget;
  tw::present_as_tab_list(*tab_row_widget_);
  tab_row_ = new QHBoxLayout(tab_row_widget_);
  tab_row_->setContentsMargins(0, 0, 0, 0);
  tab_row_->setSpacing(0);
  // The stretch goes in first. sync_tabs inserts each tab at index tabs_.size(), which places it
  // before the stretch, so the tabs pack to the left in path order.
  tab_row_->addStretch(1);
  tab_scroll_->setWidget(tab_row_widget_);
  // The strip's own colour shows through (setWidget turns filling on).
  tab_row_widget_->setAutoFillBackground(false);
  strip_row->addWidget(tab_scroll_, 1);
  // Only a project gets the add button. The connect below checks add_ before using it, while the
  // popover is created in every case.
  if (model_.project().is_project()) {
    add_ = new SymbolButton("plus", td::ColorToken::textSecondary, strip);
    add_->setObjectName(QStringLiteral("new-module-button"));
    add_->setToolTip(tr("New module"));
    add_->setAccessibleName(tr("New module"));
    add_->setFixedHeight(kTabStripHeight);
    add_->setContentsMargins(kAddPadding, 0, kAddPadding, 0);
    // The minimum width is the symbol's hint plus the padding on both sides, so the margins are
    // not eaten.
    add_->setMinimumWidth(add_->sizeHint().width() + 2 * kAddPadding);
    strip_row->addWidget(add_);
  }
  popover_ = new NewModulePopover(model_.sources(), this);
  if (add_) connect(add_, &QToolButton::clicked, this, [this] { popover_->open_under(*add_); });
  column->addWidget(strip);
  column->addWidget(new Hairline(pane));

  // The editor is created without a parent and then given the pane, which owns it from then on.
  editor_ = new CodeEditor(model_.scheduler());
  editor_->setParent(pane);
  editor_->set_undo_manager(model_.undo_manager());
  slot_ = new CodeSlot(model_, *editor_);
  // The workspace's focus is the editor's.
  setFocusProxy(editor_);
  column->addWidget(editor_, 1);
  column->addWidget(new Hairline(pane));

  auto* footer = new TokenBand(td::ColorToken::well, pane);
  footer->setObjectName(QStringLiteral("code-footer"));
  footer->setFixedHeight(kFooterHeight);
  auto* footer_row = new QHBoxLayout(footer);
  footer_row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  footer_row->setSpacing(kFooterSpacing);
  caret_ = new TokenLabel(qt_text(core::caret_text(1, 1)), td::fonts::value, td::ColorToken::textSecondary, footer);
  caret_->setObjectName(QStringLiteral("caret-position"));
  footer_row->addWidget(caret_);
  footer_row->addStretch(1);
  menu_button_ = new QToolButton(footer);
  menu_button_->setObjectName(QStringLiteral("theme-size-menu"));
  menu_button_->setAutoRaise(true);
  menu_button_->setPopupMode(QToolButton::InstantPopup);
  menu_button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  menu_button_->setFont(tw::to_qfont(td::fonts::value));
  menu_ = new QMenu(menu_button_);
  menu_button_->setMenu(menu_);
  footer_row->addWidget(menu_button_);
  auto* encoding = new TokenLabel(QStringLiteral("Tonvel 0.1 \u00b7 UTF-8"), td::fonts::value,
                                  td::ColorToken::textTertiary, footer);
  encoding->setObjectName(QStringLiteral("footer-version"));
  footer_row->addWidget(encoding);
  column->addWidget(footer);

  // The console, at least 90 pt high whatever the stored preference.
  console_ = new ConsoleView(model_, splitter_);
  console_->setMinimumHeight(static_cast<int>(core::kMinConsoleHeight));
  // When the splitter grows, the editor pane takes the extra height and the console keeps its own.
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  const double console_height = settings_.read(core::settings::kConsoleHeight);
  // Asks for the editor's minimum height and the stored console height, rounded to whole pixels
  // (180.6 becomes 181). QSplitter shares any space left over or missing by the weight of these
  // sizes, and each pane's minimum still holds.
  splitter_->setSizes({static_cast<int>(core::kMinEditorPaneHeight), static_cast<int>(std::lround(console_height))});

  // Every caret move rewrites the footer label through core::caret_text.
  slot_->set_cursor_observer([this](std::int64_t line, std::int64_t column) {
    caret_->set_full_text(qt_text(core::caret_text(line, column)));
  });
  auto& sources = model_.sources();
  // A change of selection restyles the tabs without rebuilding them, since the paths are
  // unchanged.
  connect(&sources, &models::SourceEdits::selectedSourceChanged, this, &CodeSpace::sync_tabs);
  // Typing changes the bundle too: the tabs are redone only when the set
  // of sources changed.
  connect(&model_.project(), &models::DocumentProject::bundleChanged, this, [this] {
    if (model_.project().bundle().sources.size() != tab_paths_.size() || model_.project().source_paths() != tab_paths_) {
      sync_tabs();
    }
  });
  // Diagnostics and the file's URL feed the tab rows, so a change in either restyles the tabs.
  connect(&model_.compile_cycle(), &models::CompileCycle::diagnosticsChanged, this, &CodeSpace::sync_tabs);
  connect(&model_.project(), &models::DocumentProject::fileUrlChanged, this, &CodeSpace::sync_tabs);
  connect(&settings_, &models::SettingsStore::valueChanged, this, &CodeSpace::setting_changed);
  fill_menu();
  sync_tabs();
  sync_settings();
}

// Returns a copy of the pointer list. The buttons belong to the tab row widget, and the pointers
// go stale once sync_tabs rebuilds the tabs.
std::vector<SourceTabButton*> CodeSpace::tabs() const { return tabs_; }

// The theme is looked up by the stored id each time; nothing is cached here.
const core::SyntaxTheme& CodeSpace::theme() const {
  return core::SyntaxTheme::with_id(settings_.read(core::settings::kEditorTheme).toStdString());
}

double CodeSpace::font_size() const {
  return core::font_size_or_default(settings_.read(core::settings::kEditorFontSize));
}

// Fills the whole workspace with the panel colour behind its children.
void CodeSpace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::panel, *this));
}

// The caller owns the returned menu. The main source gets an empty menu, which the caller deletes
// without showing it, so the main source cannot be removed this way.
QMenu* CodeSpace::tab_menu(const std::string& path, QWidget* parent) const {
  auto* menu = new QMenu(parent);
  if (path == model_.project().main_path()) return menu;
  QAction* remove = menu->addAction(tr("Remove from Project"));
  remove->setObjectName(QStringLiteral("remove-source"));
  // No confirmation: the window's undo puts the source back.
  connect(remove, &QAction::triggered, this, [this, path] { model_.sources().remove_source(path); });
  return menu;
}

// The rows are computed from the same path list that decides whether to rebuild. In the refresh
// branch they are indexed alongside tabs_, so there must be one row for each tab built from those
// paths.
void CodeSpace::sync_tabs() {
  const auto& project = model_.project();
  std::vector<std::string> paths = project.source_paths();
  const auto rows = core::source_tabs(paths, project.main_path(), model_.sources().selected_source(),
                                      model_.compile_cycle().diagnostics(), project.shown_source_names());
  if (paths != tab_paths_) {
    // The set of sources changed: the tabs are made again.
    for (SourceTabButton* tab : tabs_) delete tab;
    tabs_.clear();
    for (const core::SourceTab& row : rows) {
      auto* tab = new SourceTabButton(row, tab_row_widget_);
      tab_row_->insertWidget(static_cast<int>(tabs_.size()), tab);
      connect(tab, &QAbstractButton::clicked, this, [this, tab] {
        model_.sources().set_selected_source(tab->tab().path);
        // A click checks the button; the model says what is selected.
        sync_tabs();
      });
      connect(tab, &QWidget::customContextMenuRequested, this, [this, tab](const QPoint& at) {
        QMenu* menu = tab_menu(tab->tab().path, this);
        // A menu that is shown deletes itself when it closes. An empty one is never shown, so it
        // is deleted here.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (menu->isEmpty()) {
          delete menu;
          return;
        }
        menu->popup(tab->mapToGlobal(at));
      });
      tabs_.push_back(tab);
    }
    // After a rebuild the new buttons already carry their rows, and the function returns before
    // the scroll step below.
    tab_paths_ = std::move(paths);
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) tabs_[i]->set_tab(rows[i]);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Zero margins scroll the strip just enough to bring the selected tab fully into view.
    if (rows[i].selected) tab_scroll_->ensureWidgetVisible(tabs_[i], 0, 0);
  }
}

// Only the theme and font-size keys concern the workspace; any other setting is ignored.
void CodeSpace::setting_changed(const QString& key) {
  if (models::is_setting(key, core::settings::kEditorTheme) || models::is_setting(key, core::settings::kEditorFontSize)) {
    sync_settings();
  }
}

void CodeSpace::sync_settings() {
  const core::SyntaxTheme& current = theme();
  const double size = font_size();
  slot_->set_theme(current);
  slot_->set_font_size(size);
  // The menu button's text names the current theme and size, and it doubles as the accessible
  // name.
  menu_button_->setText(qt_text(core::theme_size_label(current, size)));
  menu_button_->setAccessibleName(menu_button_->text());
  // The picker marks the stored id only: an unknown one marks nothing.
  const std::optional<QString> id = settings_.picked(core::settings::kEditorTheme);
  for (QAction* action : menu_->actions()) {
    if (action->isCheckable()) action->setChecked(id && action->data().toString() == *id);
  }
}

// Writing the setting reaches sync_settings again through setting_changed, once the store emits
// valueChanged for the key.
void CodeSpace::set_font_size(double size) { settings_.write(core::settings::kEditorFontSize, size); }

void CodeSpace::fill_menu() {
  menu_->setObjectName(QStringLiteral("theme-size-items"));
  menu_->addSection(tr("Theme"));
  auto* group = new QActionGroup(menu_);
  // The group enforces no exclusivity, so sync_settings alone decides which theme is checked, and
  // that may be none.
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  for (const core::SyntaxTheme& theme : core::SyntaxTheme::all()) {
    QAction* pick = menu_->addAction(qt_text(theme.name));
    pick->setCheckable(true);
    pick->setData(qt_text(theme.id));
    group->addAction(pick);
    // The theme id is captured by value from the action's data when the action is created.
    connect(pick, &QAction::triggered, this, [this, id = pick->data().toString()] {
      settings_.write(core::settings::kEditorTheme, id);
      // The action flips its own mark; the setting says which is marked.
      sync_settings();
    });
  }
  menu_->addSeparator();
  QAction* larger = menu_->addAction(tr("Larger Text"));
  larger->setObjectName(QStringLiteral("larger-text"));
  // Both size steps start from the size read now, so repeated clicks build on each other.
  connect(larger, &QAction::triggered, this, [this] { set_font_size(core::larger_text(font_size())); });
  QAction* smaller = menu_->addAction(tr("Smaller Text"));
  smaller->setObjectName(QStringLiteral("smaller-text"));
  connect(smaller, &QAction::triggered, this, [this] { set_font_size(core::smaller_text(font_size())); });
}

}  // namespace tonvel_ui::views
