/*
 * Builds the assistant workspace: a header naming the provider and where requests go, with the
 * mode picker, token counts and buttons; a stack of panels (key setup, off, consent, chat,
 * compose, nothing) of which update_panel() shows one; and a side column of proposal cards above
 * the journal of tools run. The agent comes from the window's AssistantModel on the first show,
 * and the model is reset when this view ends while it holds one. The agent's change signals drive
 * the sync_ methods, which rebuild their widgets from its current state, while settings changes
 * and key checks go through update_all(). Keys of the workspace's own commands arrive through
 * run_workspace_command().
 */
#include "tonvel_ui/views/assistant/assistant_space.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "tonvel_design/core/panels.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_tabs.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/panel.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/core/assistant/message_text.hpp"
#include "tonvel_ui/core/commands.hpp"
#include "tonvel_ui/core/unicode_text.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/models/assistant/assistant_model.hpp"
#include "tonvel_ui/models/assistant/assistant_settings.hpp"
#include "tonvel_ui/models/assistant/document_workspace.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/views/assistant/assistant_settings_sheet.hpp"
#include "tonvel_ui/views/assistant/chat_column_layout.hpp"
#include "tonvel_ui/views/assistant/compose_view.hpp"
#include "tonvel_ui/views/assistant/key_setup_view.hpp"
#include "tonvel_ui/views/assistant/message_bubble.hpp"
#include "tonvel_ui/views/assistant/proposal_card.hpp"
#include "tonvel_ui/views/check_binding.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"
#include "tonvel_ui/views/ui_services.hpp"

namespace tonvel_ui::views {

namespace {

using core::AssistantPanel;

// Padding around the centred consent column.
constexpr int kConsentPadding = 24;

// Translation context for the workspace's own texts; provider titles use the provider kinds'
// context below.
QString space_tr(const char* text) { return QCoreApplication::translate("AssistantSpace", text); }

QString space_kind_title(core::AssistantProviderKind kind) {
  return QCoreApplication::translate("AssistantProviderKind", core::provider_kind_info(kind).title.data());
}

// The provider's kind and model, as the header and the composer name it.
QString provider_line(const models::ProviderSettings& provider) {
  // A kind with an empty model reads as its title, a middle dot and "no model chosen".
  QString line = space_kind_title(provider.kind) + QStringLiteral(" \u00B7 ");
  line += provider.model.empty() ? space_tr("no model chosen") : qt_text(provider.model);
  return line;
}

// A scroll area whose bar shows only when its content is taller than it.
// The keyboard scrolls it, so a listener hears it by `name` when it stops
// there.
QScrollArea* space_scroll(QWidget* content, const QString& name, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setAccessibleName(name);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setWidget(content);
  // Content and viewport are left transparent so the panel's colour shows through behind them.
  area->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  return area;
}

TokenLabel* space_note(const QString& text, const td::FontSpec& font, td::ColorToken color, QWidget* parent) {
  auto* label = new TokenLabel(text, font, color, parent);
  label->setWordWrap(true);
  return label;
}

// A symbol and a text, as the consent panel lists what it sends.
QWidget* space_symbol_row(const char* symbol, const QString& text, const td::FontSpec& font, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* icon = new QLabel(row);
  // The icon is drawn slightly larger than the text's point size (font.size + 2) in the parent's
  // secondary text colour.
  icon->setPixmap(tw::symbol_icon(symbol, tw::token_color(td::ColorToken::textSecondary, *parent))
                      .pixmap(static_cast<int>(font.size + 2)));
  // An empty accessible name, so assistive tools read the row's text label and skip the icon.
  icon->setAccessibleName(QString());
  layout->addWidget(icon, 0, Qt::AlignTop);
  auto* label = new TokenLabel(text, font, td::ColorToken::text, row);
  label->setWordWrap(true);
  layout->addWidget(label, 1);
  return row;
}

// A row of the journal: the tool (in danger when it failed) and the time,
// the input unless it is empty or "{}", and the result; cut to two and
// three lines, the record itself unchanged.
QWidget* journal_row(const core::AssistantAction& action, const core::ShownSourceNames& names, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(tw::to_margins(0, td::metrics::gapSmall));
  column->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->addWidget(new TokenLabel(qt_text(action.tool),
                                td::fonts::weighted(td::fonts::code(11), td::FontWeight::semibold),
                                action.failed ? td::ColorToken::danger : td::ColorToken::text, row));
  top->addStretch(1);
  // The action's time point becomes milliseconds since the epoch so Qt can show its time of day in
  // the locale's short format.
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(action.date.time_since_epoch()).count());
  const QString time = QLocale().toString(when.time(), QLocale::ShortFormat);
  top->addWidget(new TokenLabel(time, td::fonts::caption, td::ColorToken::textTertiary, row));
  column->addLayout(top);
  auto clipped = [row](const std::string& text, const td::FontSpec& font, int lines) {
    auto* label = new TokenLabel(qt_text(text), font, td::ColorToken::textSecondary, row);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A maximum height of lines times line spacing hides whatever wraps past the limit, while the
    // label keeps the whole text.
    label->setMaximumHeight(lines * QFontMetrics(label->font()).lineSpacing());
    return label;
  };
  // The accessible name joins tool, shown input and result with commas, so the whole row is spoken
  // even where the labels are clipped.
  QString spoken = qt_text(action.tool);
  if (core::journal_shows_input(action.input)) {
    // The input shown names sources the way the project currently shows them.
    const std::string input = core::journal_input_shown(action, names);
    column->addWidget(clipped(input, td::fonts::code(10), 2));
    spoken += QStringLiteral(", ") + qt_text(input);
  }
  column->addWidget(clipped(action.result, td::fonts::caption, 3));
  spoken += QStringLiteral(", ") + qt_text(action.result);
  row->setAccessibleName(spoken);
  return row;
}

// "The assistant is off" as tall as its text at its width, so that the
// panel centres it with the Set Up button right below, not the text in the
// middle and the button at the bottom.
class AssistantOffState final : public tw::EmptyState {
 public:
  using EmptyState::EmptyState;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    namespace es = td::empty_state;
    // The message wraps at the width the empty state gives it for `width`, in a box tall enough
    // never to cut it off.
    const QRectF message_box = QFontMetricsF(tw::to_qfont(es::kMessageFont))
                                   .boundingRect(QRectF(0, 0, es::message_width(width), 1e6),
                                                 Qt::AlignHCenter | Qt::TextWordWrap, message());
    const double title = QFontMetricsF(tw::to_qfont(td::fonts::title)).height();
    // Symbol, gap, title line, gap, wrapped message and padding, stacked and rounded up to whole
    // pixels.
    return static_cast<int>(std::ceil(es::kSymbolSize + es::kSpacing + title + es::kSpacing +
                                      message_box.height() + es::kPadding));
  }
  // Its preferred size is the message's own width and the height that width needs.
  QSize sizeHint() const override { return {static_cast<int>(td::empty_state::kMessageWidth),
                                            heightForWidth(static_cast<int>(td::empty_state::kMessageWidth))}; }
};

// Takes a widget off the screen now and deletes it from the event loop: a
// card may be retired while its own button's click is still being handled.
void space_retire(QWidget* widget) {
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

// Retires the widgets of a column between its first item and its closing
// stretch.
void space_clear_between(QVBoxLayout& column) {
  // Item 0 is the column's empty-state note and the last item is the stretch; taking item 1 until
  // only two remain clears everything between them. A column of note, three cards and stretch has
  // count 5, so three passes run.
  while (column.count() > 2) {
    QLayoutItem* item = column.takeAt(1);
    // Spacer items have no widget; only their layout item is deleted.
    if (QWidget* widget = item->widget()) space_retire(widget);
    delete item;
  }
}

}  // namespace

std::unique_ptr<models::AssistantModel> make_assistant_model(models::DocumentModel& model,
                                                             models::SettingsStore& settings, UiServices& ui,
                                                             models::WindowServices& services) {
  // The model gets the document's assistant workspace, the settings, the secret store and the
  // window's services; the transport is made on request through `ui`, which the lambda captures by
  // reference, so `ui` must outlive the model.
  return std::make_unique<models::AssistantModel>(models::AssistantModel::Services{
      .workspace = model.assistant_workspace(),
      .settings = settings,
      .secrets = ui.secret_store(),
      .transport = [&ui] { return ui.make_transport(); },
      .window = services,
  });
}

AssistantSpace::AssistantSpace(const WindowParts& parts, QWidget* parent)
    : QWidget(parent), parts_(parts), assistant_(parts.assistant), settings_(&assistant_.settings()) {
  // Each visit starts a new conversation.
  assistant_.reset();
  setObjectName(QStringLiteral("workspace-assistant"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* split = new QSplitter(Qt::Horizontal, this);
  // Neither side may be dragged down to nothing.
  split->setChildrenCollapsible(false);
  outer->addWidget(split);

  auto* left = new TokenBand(td::ColorToken::panel, split);
  left->setMinimumWidth(380);
  auto* left_column = new QVBoxLayout(left);
  left_column->setContentsMargins(0, 0, 0, 0);
  left_column->setSpacing(0);
  left_column->addWidget(make_header());
  left_column->addWidget(new Hairline(left));
  panels_ = new QStackedWidget(left);
  left_column->addWidget(panels_, 1);

  // The key setup view is rebuilt whenever the provider kind changes, so the stack holds this
  // fixed holder and update_panel() swaps the view inside it.
  key_setup_holder_ = new QWidget(panels_);
  new QVBoxLayout(key_setup_holder_);
  key_setup_holder_->layout()->setContentsMargins(0, 0, 0, 0);
  off_ = make_off_panel();
  consent_ = make_consent_panel();
  chat_ = make_chat_panel();
  nothing_ = new QWidget(panels_);
  // The compose view is not among these: update_panel() adds it to the stack the first time it is
  // needed.
  for (QWidget* panel : {key_setup_holder_, off_, consent_, chat_, nothing_}) panels_->addWidget(panel);

  QWidget* side = make_side();
  split->addWidget(left);
  split->addWidget(side);
  // On resizing, the conversation side takes the change and the side column keeps its width; 800
  // and 380 are only the starting sizes.
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  split->setSizes({800, 380});

  connect(settings_, &models::AssistantSettings::changed, this, &AssistantSpace::update_all);
  // A lone file saved under a new name is named so on the cards and rows.
  connect(&parts_.model.project(), &models::DocumentProject::fileUrlChanged, this, [this] {
    sync_proposals();
    sync_journal();
  });
  // A different provider means a different stored key, so its presence is checked again.
  connect(settings_, &models::AssistantSettings::providerChanged, this, [this] { assistant_.refresh_key(); });
  connect(&assistant_, &models::AssistantModel::keyChecked, this, &AssistantSpace::update_all);
  // This runs before the first show, with no agent yet, so every sync shows its empty state.
  update_all();
}

AssistantSpace::~AssistantSpace() {
  // The conversation ends with its visit; a later visit has reset the
  // model already and made this agent go.
  if (agent_) assistant_.reset();
}

QWidget* AssistantSpace::make_header() {
  auto* header = new TokenBand(td::ColorToken::well, this);
  header->setFixedHeight(32);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(tw::to_px(td::metrics::gap));
  place_icon_ = new QLabel(header);
  row->addWidget(place_icon_);
  provider_title_ = new TokenLabel({}, td::fonts::label, td::ColorToken::textSecondary, header);
  row->addWidget(provider_title_);
  // Warning colour to begin with; update_header() turns it to ok when requests stay on this
  // computer.
  destination_ = new TokenLabel({}, td::fonts::caption, td::ColorToken::warning, header);
  row->addWidget(destination_);

  auto* mode = new QWidget(header);
  mode->setObjectName(QStringLiteral("assistant-mode"));
  mode->setAccessibleName(space_tr("Mode"));
  mode->setToolTip(space_tr("Chat about this project, or compose a new piece from a description. The assistant "
                            "compiles and measures the code as written, without installed packages or studio "
                            "edits."));
  // A segmented picker of two, read as a tab list like the window's other
  // pickers. A segment acts on its state, whatever changed it (a click, a
  // key, an accessibility action): checking one chooses its mode, and the
  // chosen one cannot be unchecked.
  tw::present_as_tab_list(*mode);
  auto* segments = new QHBoxLayout(mode);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  chat_mode_ = new QToolButton(mode);
  chat_mode_->setText(space_tr("Chat"));
  compose_mode_ = new QToolButton(mode);
  compose_mode_->setText(space_tr("Compose"));
  for (auto [segment, value] : {std::pair{chat_mode_, core::kChatMode}, std::pair{compose_mode_, core::kComposeMode}}) {
    segment->setCheckable(true);
    segment->setAutoRaise(false);
    tw::present_as_tab(*segment);
    segments->addWidget(segment);
    const bool compose = core::is_compose_mode(value);
    bind_check(
        *segment, [this, compose] { return settings_->is_compose() == compose; },
        [this, value](bool on) {
          // Unchecking does nothing: only checking the other segment changes the mode, and
          // update_header() then sets both segments from the settings.
          if (on) settings_->set_mode(value);
        });
  }
  row->addWidget(mode);
  row->addStretch(1);

  tokens_ = new TokenLabel({}, td::fonts::value, td::ColorToken::textTertiary, header);
  tokens_->setToolTip(space_tr("As reported by the provider for this conversation"));
  row->addWidget(tokens_);
  new_conversation_ = new QPushButton(space_tr("New Conversation"), header);
  auto* settings_button = new QPushButton(space_tr("Settings\u2026"), header);
  for (QPushButton* b : {new_conversation_, settings_button}) {
    b->setFont(tw::to_qfont(td::fonts::value));
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  connect(new_conversation_, &QPushButton::clicked, this, [this] {
    // With no agent yet the button does nothing; update_header() and sync_messages() keep it
    // disabled while the conversation is empty.
    if (agent_) agent_->reset();
  });
  connect(settings_button, &QPushButton::clicked, this, &AssistantSpace::open_settings);
  return header;
}

QWidget* AssistantSpace::make_off_panel() {
  auto* panel = new QWidget(panels_);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);
  auto* state = new AssistantOffState(
      space_tr("The assistant is off"),
      space_tr("It is optional: everything else in ZUPH Tonvel works without it, offline. To use it, choose a "
               "provider and store its key in the system keyring, or point it at a model server on this "
               "computer."),
      QStringLiteral("sparkles"), panel);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Height-for-width lets the layout ask AssistantOffState how tall its text wraps at the panel's
  // width.
  policy.setHeightForWidth(true);
  state->setSizePolicy(policy);
  column->addWidget(state);
  auto* set_up = new QPushButton(space_tr("Set Up\u2026"), panel);
  set_up->setAutoDefault(false);
  connect(set_up, &QPushButton::clicked, this, &AssistantSpace::open_settings);
  column->addWidget(set_up, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return panel;
}

QWidget* AssistantSpace::make_consent_panel() {
  auto* panel = new QWidget(panels_);
  auto* column = centred_column(panel, 520, kConsentPadding, 12);
  // The rows are parented to the centred column's own widget, taken from the layout's parent.
  QWidget* body = column->parentWidget();
  column->addStretch(1);
  column->addWidget(space_symbol_row("hand.raised.fill", space_tr("Before anything is sent"), td::fonts::title, body));
  consent_text_ = new QLabel(body);
  // Rich text only for the bold host; the host and the title are escaped.
  consent_text_->setTextFormat(Qt::RichText);
  consent_text_->setWordWrap(true);
  consent_text_->setFont(tw::to_qfont(td::fonts::body));
  column->addWidget(consent_text_);
  auto* list = new QVBoxLayout;
  list->setSpacing(tw::to_px(td::metrics::gapSmall));
  const std::pair<const char*, const char*> sent[] = {
      {"text.bubble", "your messages"},
      {"doc.text", "the Tonvel source files of this project, when it reads them"},
      {"book", "the description of the Tonvel language shipped with this app (specification, standard library, "
               "reference)"},
      {"number", "compiler diagnostics and measured numbers (levels, frequencies)"},
  };
  // Each of these four items is translated as it is added.
  for (const auto& [symbol, text] : sent) {
    list->addWidget(space_symbol_row(symbol, space_tr(text), td::fonts::body, body));
  }
  column->addLayout(list);
  consent_note_ = space_note({}, td::fonts::body, td::ColorToken::textSecondary, body);
  column->addWidget(consent_note_);
  auto* buttons = new QHBoxLayout;
  // Its text names the host and is set by update_consent_texts() each time the consent panel is
  // chosen.
  allow_ = new QPushButton(body);
  allow_->setDefault(true);
  auto* not_now = new QPushButton(space_tr("Not Now"), body);
  not_now->setAutoDefault(false);
  buttons->addWidget(allow_);
  buttons->addWidget(not_now);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addStretch(1);
  // The consent is stored in the settings, whose change signal runs update_all() and so moves past
  // this panel.
  connect(allow_, &QPushButton::clicked, this, [this] { settings_->allow(); });
  // Declining switches the window to the code workspace and stores no consent.
  connect(not_now, &QPushButton::clicked, this, [this] { parts_.model.set_space(core::Space::code); });
  return panel;
}

QWidget* AssistantSpace::make_chat_panel() {
  auto* panel = new QWidget(panels_);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // No parent yet: the scroll area made below takes this content widget.
  auto* content = new QWidget;
  chat_column_ = new ChatColumnLayout(content);
  chat_column_->setContentsMargins(tw::to_margins(td::metrics::pad));
  chat_column_->setSpacing(10);
  chat_hint_ = space_note(space_tr("Ask about a diagnostic, for a variation of a passage, a new instrument, or what a "
                                   "measurement means. The assistant reads this project and compiles what it "
                                   "writes; it changes nothing unless you accept a proposal."),
                          td::fonts::body, td::ColorToken::textSecondary, content);
  chat_hint_->setContentsMargins(0, tw::to_px(td::metrics::gap), 0, 0);
  chat_column_->insert_widget(-1, chat_hint_);
  working_row_ = new QWidget(content);
  auto* working = new QHBoxLayout(working_row_);
  working->setContentsMargins(0, 0, 0, 0);
  working->setSpacing(6);
  auto* spinner = new QProgressBar(working_row_);
  // A range of 0 to 0 makes the bar an indeterminate busy indicator.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(40, 6);
  working->addWidget(spinner);
  working_text_ = new TokenLabel({}, td::fonts::body, td::ColorToken::textSecondary, working_row_);
  working->addWidget(working_text_, 1);
  working_row_->setObjectName(QStringLiteral("working"));
  chat_column_->insert_widget(-1, working_row_);
  chat_area_ = space_scroll(content, space_tr("Conversation"), panel);
  chat_area_->setObjectName(QStringLiteral("assistant-chat"));
  QScrollBar* bar = chat_area_->verticalScrollBar();
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    // While following the end, each growth of the content moves the view to the new bottom,
    // including growth laid out after sync_messages() has returned.
    if (follow_end_) bar->setValue(maximum);
  });
  // actionTriggered fires when the bar is moved by the user, not by setValue, so only scrolling by
  // hand stops the following.
  connect(bar, &QScrollBar::actionTriggered, this, [this] { follow_end_ = false; });
  column->addWidget(chat_area_, 1);
  column->addWidget(new Hairline(panel));

  auto* input_row = new QHBoxLayout;
  input_row->setContentsMargins(tw::to_margins(td::metrics::inset));
  input_row->setSpacing(tw::to_px(td::metrics::gap));
  input_ = new QPlainTextEdit(panel);
  input_->setObjectName(QStringLiteral("assistant-input"));
  input_->setPlaceholderText(space_tr("Message the assistant"));
  input_->setAccessibleName(space_tr("Message the assistant"));
  // Tab moves the focus on instead of typing a tab.
  input_->setTabChangesFocus(true);
  // The event filter turns Return into sending and Shift+Return into a new line.
  input_->installEventFilter(this);
  input_row->addWidget(input_, 1, Qt::AlignBottom);
  send_ = new QPushButton(space_tr("Send"), panel);
  send_->setEnabled(false);
  stop_ = new QPushButton(space_tr("Stop"), panel);
  // The tooltip shows the key of the stopReply row, so it follows the command table.
  stop_->setToolTip(space_tr("Stop (%1)").arg(shortcut_text(core::command_row(core::Command::stopReply))));
  stop_->setVisible(false);
  input_row->addWidget(send_, 0, Qt::AlignBottom);
  input_row->addWidget(stop_, 0, Qt::AlignBottom);
  column->addLayout(input_row);
  connect(send_, &QPushButton::clicked, this, &AssistantSpace::submit);
  connect(stop_, &QPushButton::clicked, this, [this] {
    if (agent_) agent_->cancel();
  });
  connect(input_, &QPlainTextEdit::textChanged, this, [this] {
    // Send is enabled only while the draft holds something other than white space.
    send_->setEnabled(!core::trim_white_space(input_->toPlainText().toStdString()).empty());
    size_input();
  });
  size_input();
  return panel;
}

QWidget* AssistantSpace::make_side() {
  auto* side = new TokenBand(td::ColorToken::canvas, this);
  side->setMinimumWidth(300);
  side->setMaximumWidth(520);
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* proposals = new tw::Panel(space_tr("Proposed changes"), QStringLiteral("doc.badge.plus"), side);
  proposals_box_ = new QWidget;
  proposals_column_ = new QVBoxLayout(proposals_box_);
  proposals_column_->setContentsMargins(tw::to_margins(td::metrics::gap));
  proposals_column_->setSpacing(tw::to_px(td::metrics::gap));
  no_proposal_ = space_note(space_tr("No proposal. Edits suggested by the assistant appear here as diffs; nothing is "
                                     "applied until you accept."),
                            td::fonts::detail, td::ColorToken::textTertiary, proposals_box_);
  no_proposal_->setContentsMargins(tw::to_margins(td::metrics::gapSmall));
  proposals_column_->addWidget(no_proposal_);
  proposals_column_->addStretch(1);
  // The scroll area takes the panel's accessible name, so it is announced by the panel's title.
  proposals->set_content(space_scroll(proposals_box_, proposals->accessibleName(), proposals));
  auto* proposals_pad = new QVBoxLayout;
  proposals_pad->setContentsMargins(tw::to_margins(td::metrics::gap));
  proposals_pad->addWidget(proposals);
  // Proposals get three parts of the column's height to the journal's two.
  column->addLayout(proposals_pad, 3);

  auto* journal = new tw::Panel(space_tr("Journal"), QStringLiteral("list.bullet.rectangle"), side);
  journal_box_ = new QWidget;
  journal_column_ = new QVBoxLayout(journal_box_);
  journal_column_->setContentsMargins(tw::to_margins(td::metrics::gap, td::metrics::gapSmall));
  journal_column_->setSpacing(0);
  no_journal_ = space_note(space_tr("Every tool the assistant runs is listed here."), td::fonts::detail,
                           td::ColorToken::textTertiary, journal_box_);
  no_journal_->setContentsMargins(tw::to_margins(td::metrics::gapSmall));
  journal_column_->addWidget(no_journal_);
  journal_column_->addStretch(1);
  journal->set_content(space_scroll(journal_box_, journal->accessibleName(), journal));
  auto* journal_pad = new QVBoxLayout;
  const int gap = tw::to_px(td::metrics::gap);
  // No top margin, so the journal sits right under the proposals' bottom padding.
  journal_pad->setContentsMargins(gap, 0, gap, gap);
  journal_pad->addWidget(journal);
  column->addLayout(journal_pad, 2);
  return side;
}

void AssistantSpace::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show starts the agent and connects its signals; later shows return here.
  if (shown_once_) return;
  shown_once_ = true;
  if (!agent_) {
    agent_ = &assistant_.start();
    connect(agent_, &models::AssistantAgent::messagesChanged, this, &AssistantSpace::sync_messages);
    connect(agent_, &models::AssistantAgent::isWorkingChanged, this, &AssistantSpace::sync_working);
    // A new action also changes the working row's "last tool" text.
    connect(agent_, &models::AssistantAgent::actionsChanged, this, [this] {
      sync_journal();
      sync_working();
    });
    connect(agent_, &models::AssistantAgent::proposalsChanged, this, &AssistantSpace::sync_proposals);
    connect(agent_, &models::AssistantAgent::inputTokensChanged, this, &AssistantSpace::sync_tokens);
    connect(agent_, &models::AssistantAgent::outputTokensChanged, this, &AssistantSpace::sync_tokens);
  }
  // The key is checked again on this first show, and update_all() then picks the panel for the
  // current state.
  assistant_.refresh_key();
  update_all();
}

models::AssistantSettings& AssistantSpace::settings() const { return *settings_; }

bool AssistantSpace::key_present() const { return assistant_.key_present(); }

// Every part is rebuilt from the current settings and agent, so this can run after any change.
void AssistantSpace::update_all() {
  update_header();
  update_panel();
  sync_messages();
  sync_working();
  sync_tokens();
  sync_proposals();
  sync_journal();
}

void AssistantSpace::update_header() {
  const models::ProviderSettings provider = settings_->provider_settings();
  // On this computer the header shows a desktop icon and "stays on this computer" in the ok
  // colour; otherwise a network icon and the host in the warning colour.
  const bool here = provider.is_on_this_mac();
  place_icon_->setPixmap(tw::symbol_icon(here ? "desktopcomputer" : "network",
                                         tw::token_color(td::ColorToken::textSecondary, *this))
                             .pixmap(14));
  provider_title_->set_full_text(provider_line(provider));
  destination_->set_full_text(here ? space_tr("stays on this computer")
                                   : space_tr("sends to ") + qt_text(provider.host()));
  destination_->set_token(here ? td::ColorToken::ok : td::ColorToken::warning);
  const bool compose = settings_->is_compose();
  chat_mode_->setChecked(!compose);
  compose_mode_->setChecked(compose);
  new_conversation_->setEnabled(agent_ && !agent_->messages().empty());
}

void AssistantSpace::update_panel() {
  // The panel depends on whether the assistant is configured, whether consent was given, the mode,
  // and whether the agent exists yet.
  panel_ = core::choose_panel(assistant_.configured(), settings_->has_consent(), settings_->mode(), agent_ != nullptr);
  switch (panel_) {
    case AssistantPanel::KeySetup: {
      const core::AssistantProviderKind kind = settings_->kind();
      // A key setup view is kept while the provider kind stays the same and replaced when it
      // changes, so its texts always name the current provider.
      if (!key_setup_ || key_setup_->kind() != kind) {
        delete key_setup_;
        key_setup_ = new KeySetupView(
            kind, assistant_.secret_store(), [this] { assistant_.refresh_key(); }, [this] { open_settings(); },
            key_setup_holder_);
        key_setup_holder_->layout()->addWidget(key_setup_);
      }
      panels_->setCurrentWidget(key_setup_holder_);
      break;
    }
    case AssistantPanel::Off:
      panels_->setCurrentWidget(off_);
      break;
    case AssistantPanel::Consent:
      update_consent_texts();
      panels_->setCurrentWidget(consent_);
      break;
    case AssistantPanel::Compose:
      if (!compose_) {
        // The composer asks for a new client for every request, through
        // the provider the settings name at that moment.
        models::AssistantModel* assistant = &assistant_;
        // Made once and kept: the provider line passed here is the one current now, while the
        // client factory is asked again for each request.
        compose_ = make_compose_view(parts_, panels_,
                                     {provider_line(settings_->provider_settings()),
                                      [assistant] { return assistant->make_provider(); }});
        panels_->addWidget(compose_);
      }
      panels_->setCurrentWidget(compose_);
      break;
    case AssistantPanel::Chat:
      panels_->setCurrentWidget(chat_);
      break;
    case AssistantPanel::Nothing:
      panels_->setCurrentWidget(nothing_);
      break;
  }
}

void AssistantSpace::update_consent_texts() {
  const models::ProviderSettings provider = settings_->provider_settings();
  const QString host = qt_text(provider.host());
  // Host and title are escaped before going into the rich text, so a character such as < in them
  // shows as written.
  consent_text_->setText(space_tr("To answer, the assistant sends the following to <b>%1</b> (%2):")
                             .arg(host.toHtmlEscaped(), space_kind_title(provider.kind).toHtmlEscaped()));
  // The button shows plain text, so the host is not escaped here.
  allow_->setText(space_tr("Allow for %1").arg(host));
  // Only what the chosen provider itself does with a request.
  QString note = space_tr("Never sent: audio, files outside this project, your API key to anyone but the provider. "
                          "The provider's own data policy applies to what it receives.");
  const std::string_view retries = core::provider_kind_info(provider.kind).consent_note;
  // A provider kind with a note of its own has it translated and appended after the common note.
  if (!retries.empty()) note += QStringLiteral(" ") + space_tr(std::string(retries).c_str());
  consent_note_->set_full_text(note);
}

void AssistantSpace::sync_messages() {
  // Without an agent the list is empty, so every bubble is retired.
  const std::vector<core::AssistantMessage> none;
  const auto& messages = agent_ ? agent_->messages() : none;
  const std::size_t before = bubbles_.size();
  // Messages are only ever appended, or all dropped: keep the bubbles of
  // the prefix that still matches and draw the rest.
  std::size_t keep = 0;
  while (keep < bubbles_.size() && keep < messages.size() && bubbles_[keep]->id() == messages[keep].id) ++keep;
  // For bubbles with ids a, b, c and messages a, b, c, d, keep is 3 and only d is added; after a
  // reset to no messages keep is 0 and all three bubbles go.
  for (std::size_t i = keep; i < bubbles_.size(); ++i) space_retire(bubbles_[i]);
  bubbles_.resize(keep);
  for (std::size_t i = keep; i < messages.size(); ++i) {
    auto* bubble = new MessageBubble(messages[i], parts_.ui, chat_column_->parentWidget());
    // Before the working row.
    chat_column_->insert_widget(chat_column_->count() - 1, bubble);
    bubbles_.push_back(bubble);
  }
  chat_hint_->setVisible(messages.empty());
  new_conversation_->setEnabled(agent_ && !messages.empty());
  // Only when the number of bubbles changed and some remain; an unchanged list leaves the reader's
  // position alone.
  if (bubbles_.size() != before && !bubbles_.empty()) {
    // The new bubble is laid out later: the view follows the end as the
    // column grows, until the reader scrolls.
    follow_end_ = true;
    chat_area_->verticalScrollBar()->setValue(chat_area_->verticalScrollBar()->maximum());
  }
}

void AssistantSpace::sync_working() {
  const bool working = agent_ && agent_->is_working();
  working_row_->setVisible(working);
  if (working) {
    const auto& actions = agent_->actions();
    // The last action is the tool run most recently.
    working_text_->set_full_text(actions.empty() ? space_tr("Working\u2026")
                                                 : space_tr("Working\u2026 last tool: ") +
                                                       qt_text(actions.back().tool));
  }
  // Send and Stop share one place: Stop shows while the agent works, Send when it is idle.
  send_->setVisible(!working);
  stop_->setVisible(working);
}

void AssistantSpace::sync_tokens() {
  const std::int64_t in = agent_ ? agent_->input_tokens() : 0;
  const std::int64_t out = agent_ ? agent_->output_tokens() : 0;
  // Hidden until the provider has reported at least one token.
  tokens_->setVisible(in + out >= 1);
  tokens_->set_full_text(space_tr("%1 in \u00B7 %2 out tokens").arg(in).arg(out));
}

void AssistantSpace::sync_proposals() {
  // The cards are rebuilt from scratch on each change; diffs_ supplies each card's lines and is
  // cleared once no proposal remains.
  space_clear_between(*proposals_column_);
  const bool any = agent_ && !agent_->proposals().empty();
  no_proposal_->setVisible(!any);
  if (!any) {
    diffs_.clear();
    return;
  }
  const auto& proposals = agent_->proposals();
  const core::ShownSourceNames names = parts_.model.project().shown_source_names();
  int at = 1;
  // Reverse order puts the newest proposal at the top, right below the hidden note at index 0.
  for (auto it = proposals.rbegin(); it != proposals.rend(); ++it) {
    proposals_column_->insertWidget(at++, new ProposalCard(*it, diffs_.lines(*it), names, *agent_, proposals_box_));
  }
}

void AssistantSpace::sync_journal() {
  space_clear_between(*journal_column_);
  const bool any = agent_ && !agent_->actions().empty();
  no_journal_->setVisible(!any);
  if (!any) return;
  const auto& actions = agent_->actions();
  const core::ShownSourceNames names = parts_.model.project().shown_source_names();
  int at = 1;
  // Newest action first, as with the proposals.
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    journal_column_->insertWidget(at++, journal_row(*it, names, journal_box_));
  }
}

void AssistantSpace::size_input() {
  // From one to six lines as the text grows.
  const int lines = std::clamp(static_cast<int>(input_->document()->size().height()), 1, 6);
  const int line = QFontMetrics(input_->font()).lineSpacing();
  const QMargins m = input_->contentsMargins();
  const int frame = 2 * static_cast<int>(input_->document()->documentMargin()) + m.top() + m.bottom();
  // For example, 3 lines of 16 pixels with a document margin of 4 and no contents margins give 3 ×
  // 16 + 8 = 56 pixels.
  input_->setFixedHeight(lines * line + frame);
  // Past six lines the field scrolls.
  input_->setVerticalScrollBarPolicy(input_->document()->size().height() > 6 ? Qt::ScrollBarAsNeeded
                                                                              : Qt::ScrollBarAlwaysOff);
}

void AssistantSpace::submit() {
  // A blank draft, or one typed while the agent works, stays in the field.
  if (agent_ && assistant_.send(input_->toPlainText().toStdString())) input_->clear();
}

models::AssistantAgent* AssistantSpace::agent() const { return agent_.data(); }

AssistantSettingsSheet* AssistantSpace::settings_sheet() const { return sheet_.data(); }

void AssistantSpace::open_settings() {
  // One sheet at a time: while one is open this returns, and the sheet deletes itself when it
  // closes.
  if (sheet_) return;
  sheet_ = new AssistantSettingsSheet(*settings_, assistant_.secret_store(), this);
  sheet_->setAttribute(Qt::WA_DeleteOnClose);
  // Saved or cancelled, the stored key may have changed (Remove acts at once), so its presence is
  // checked again.
  connect(sheet_, &QDialog::finished, this, [this] { assistant_.refresh_key(); });
  sheet_->open();
}

bool AssistantSpace::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Return and the keypad's Enter both send.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (key->modifiers() & Qt::ShiftModifier) {
        input_->textCursor().insertText(QStringLiteral("\n"));
      } else {
        submit();
      }
      // The key is consumed either way, so the field never inserts its own newline for these keys.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool AssistantSpace::run_workspace_command(const core::CommandRow& row) {
  // The compose panel has the Compose key while it is the panel shown.
  if (compose_ && panels_->currentWidget() == compose_) {
    auto* compose = qobject_cast<ComposeView*>(compose_);
    // While compose shows, its answer is final: the chat's Stop is not tried.
    return compose && compose->run_workspace_command(row);
  }
  // Stop is visible only while the agent works, so stopReply with nothing running returns false
  // and the window runs its own row for that key.
  if (row.command == core::Command::stopReply && stop_->isVisibleTo(this)) {
    stop_->click();
    return true;
  }
  return false;
}

}  // namespace tonvel_ui::views
