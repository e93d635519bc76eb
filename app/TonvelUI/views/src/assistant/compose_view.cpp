/*
 * Builds a scrolling form where the user describes music, asks a composer model for a piece, and
 * then shows the compiled piece with readouts, a waveform, warnings, its source and actions to
 * listen, open it as a new document, replace the main source or copy it. The ComposerModel holds
 * the shared state. Its phase and prompt signals call refresh(), which brings the editor, buttons
 * and failure line in line with the model. A new piece rebuilds the result block through
 * refresh_result() before refresh(). Listening runs through a SoundPlayer whose end is scheduled
 * and guarded by a generation counter.
 */
#include "tonvel_ui/views/assistant/compose_view.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/assistant/language_knowledge.hpp"
#include "tonvel_ui/core/commands.hpp"
#include "tonvel_ui/core/unicode_text.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/sound_player.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/window_services.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_ui/views/assistant/compose_widgets.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/symbol_widgets.hpp"
#include "tonvel_ui/views/ui_services.hpp"
#include "tonvel_ui/views/waveform_view.hpp"

namespace tonvel_ui::views {

namespace {

// Looks up text under the ComposeView context; the example prompts are translated again at each
// use, both for the link and when it is clicked.
QString compose_tr(const char* text) { return QCoreApplication::translate("ComposeView", text); }

// The render plays to its end; the state ends a little after it.
constexpr double kListenTail = 0.1;
// The form grows no wider than this; on a wide window the stretch placed after it takes the rest.
constexpr int kFormWidth = 820;
constexpr int kFormPadding = 16;

// A symbol beside a wrapping text, both in one colour.
QWidget* symbol_line(const char* symbol, const QString& text, const td::FontSpec& font, td::ColorToken color,
                     QWidget* parent, TokenLabel** label = nullptr) {
  auto* line = new QWidget(parent);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // The symbol is one point larger than the text and aligned to the top, so it stays beside the
  // first line when the text wraps.
  row->addWidget(new SymbolLabel(symbol, color, static_cast<int>(font.size) + 1, line), 0, Qt::AlignTop);
  auto* words = new TokenLabel(text, font, color, line);
  words->setWordWrap(true);
  row->addWidget(words, 1);
  line->setAccessibleName(text);
  // The out-parameter lets a caller change the text later, as the failure line does when a phase
  // fails.
  if (label) *label = words;
  return line;
}

QString db_text(double db) { return qt_text(td::format::db(db, -120, 1)); }

}  // namespace

// Every widget exists after build(), so the connections below never reach a null member.
ComposeView::ComposeView(Services services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      // The measurement's render is decoded on the window's executor.
      composer_(std::make_unique<models::ComposerModel>(
          models::ComposerModel::Services{services_.window, nullptr, &services_.model.executor()})) {
  setAccessibleName(compose_tr("Compose"));
  build();
  connect(composer_.get(), &models::ComposerModel::phaseChanged, this, [this] { refresh(); });
  connect(composer_.get(), &models::ComposerModel::promptChanged, this, [this] { refresh(); });
  // The result is rebuilt before refresh(), so refresh() can then show or hide the new block
  // according to the working state.
  connect(composer_.get(), &models::ComposerModel::pieceChanged, this, [this] {
    refresh_result();
    refresh();
  });
  // No signal has come yet, so the model's starting state is drawn once by hand.
  refresh_result();
  refresh();
}

// The handle of the pending end-of-listening callback, which refers to this view, is released
// before the player it follows.
ComposeView::~ComposeView() {
  listen_end_.reset();
  player_.reset();
}

void ComposeView::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the bar always shown, the viewport keeps one width whether or not the form overflows, so
  // the text does not reflow when scrolling starts.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  outer->addWidget(scroll);
  // What it holds is read where it is; the area takes no keyboard focus.
  scroll->setFocusPolicy(Qt::NoFocus);

  auto* page = new QWidget(scroll);
  page->setAutoFillBackground(false);
  auto* across = new QHBoxLayout(page);
  across->setContentsMargins(0, 0, 0, 0);
  auto* form = new QWidget(page);
  form->setMaximumWidth(kFormWidth);
  // Aligned to the top, so any extra height of the page stays below the form.
  across->addWidget(form, 1, Qt::AlignTop);
  across->addStretch(0);
  scroll->setWidget(page);

  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(kFormPadding, kFormPadding, kFormPadding, kFormPadding);
  column->setSpacing(14);

  column->addWidget(new TokenLabel(compose_tr("Describe the music"), td::fonts::title, td::ColorToken::text, form));

  prompt_ = new QPlainTextEdit(form);
  prompt_->setObjectName(QStringLiteral("compose-prompt"));
  prompt_->setAccessibleName(compose_tr("Description of the piece"));
  prompt_->setFont(tw::to_qfont(td::fonts::weighted(td::fonts::title, td::FontWeight::regular)));
  prompt_->setFrameShape(QFrame::NoFrame);
  // Tab moves the focus on instead of typing a tab into the description.
  prompt_->setTabChangesFocus(true);
  prompt_->viewport()->setAutoFillBackground(false);
  auto* prompt_well = new ComposeWell(ComposeWell::Border::focus, form);
  prompt_well->hold(prompt_, 6);
  // The well keeps between 84 and 160 pixels; a longer description scrolls inside the editor.
  prompt_well->setMinimumHeight(84);
  prompt_well->setMaximumHeight(160);
  column->addWidget(prompt_well);
  // Each edit goes to the model. Its promptChanged then reaches refresh(), which finds the same
  // text and leaves the editor and its cursor alone.
  connect(prompt_, &QPlainTextEdit::textChanged, this, [this] {
    composer_->set_prompt(prompt_->toPlainText().toStdString());
  });

  examples_ = new QWidget(form);
  auto* examples = new QVBoxLayout(examples_);
  examples->setContentsMargins(0, 0, 0, 0);
  examples->setSpacing(tw::to_px(td::metrics::gapSmall));
  examples->addWidget(new TokenLabel(compose_tr("For example"), td::fonts::caption, td::ColorToken::textTertiary,
                                     examples_));
  for (const char* example : kExamples) {
    auto* link = new ComposeLink(compose_tr(example), examples_);
    // Clicking an example sets the model's prompt; refresh() then writes it into the editor and
    // hides the examples, since the prompt is no longer empty.
    connect(link, &QAbstractButton::clicked, this, [this, example] {
      composer_->set_prompt(compose_tr(example).toStdString());
    });
    examples->addWidget(link, 0, Qt::AlignLeft);
  }
  column->addWidget(examples_);

  auto* compose_row = new QWidget(form);
  // The rows keep their height; a long form scrolls rather than squeezing
  // them.
  compose_row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(compose_row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  stop_ = new QPushButton(compose_tr("Stop"), compose_row);
  // Stop cancels the running request, and Compose goes through start(), which first builds a
  // provider.
  connect(stop_, &QPushButton::clicked, this, [this] { composer_->cancel(); });
  row->addWidget(stop_);
  compose_ = new QPushButton(compose_tr("Compose"), compose_row);
  compose_->setObjectName(QStringLiteral("compose-button"));
  connect(compose_, &QPushButton::clicked, this, [this] { start(); });
  row->addWidget(compose_);
  // The badge colour is read from the appearance now; changeEvent() sets it again when the palette
  // changes.
  working_ = new tw::StatusBadge(QString(), td::color(td::ColorToken::textSecondary, tw::appearance_of(*this)), true,
                                 compose_row);
  row->addWidget(working_);
  row->addStretch(1);
  row->addWidget(new TokenLabel(services_.provider.title, td::fonts::caption, td::ColorToken::textTertiary,
                                compose_row));
  column->addWidget(compose_row);

  // The limit shown comes from core::Composer::kMaxAttempts, so the sentence follows that
  // constant.
  auto* notice = new TokenLabel(
      compose_tr("The model receives your description and the description of the Tonvel language shipped with this "
                 "app \u2014 not your project. What it writes is compiled here; if the compiler rejects it, the "
                 "errors are sent back for correction, at most %1 requests in all.")
          .arg(core::Composer::kMaxAttempts),
      td::fonts::caption, td::ColorToken::textTertiary, form);
  notice->setWordWrap(true);
  column->addWidget(notice);

  // Shown only when some of the bundled language description could not be found; the missing paths
  // are listed with commas.
  if (!services_.missing_knowledge.empty()) {
    QStringList paths;
    for (const std::string& path : services_.missing_knowledge) paths << qt_text(path);
    column->addWidget(symbol_line("exclamationmark.triangle.fill",
                                  compose_tr("Part of the language description is missing from this build (%1); the "
                                             "model will know less.")
                                      .arg(paths.join(QStringLiteral(", "))),
                                  td::fonts::detail, td::ColorToken::warning, form));
  }

  // Built with no text; refresh() shows it and fills failure_text_ only when the phase is Failed.
  failure_ = symbol_line("exclamationmark.octagon.fill", QString(), td::fonts::body, td::ColorToken::danger, form,
                         &failure_text_);
  column->addWidget(failure_);

  // The slot where refresh_result() adds each new result block, between the failure line and the
  // closing stretch.
  result_host_ = new QVBoxLayout();
  result_host_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(result_host_);
  column->addStretch(1);
}

void ComposeView::refresh() {
  const models::ComposerPhase& phase = composer_->phase();
  const bool working = composer_->is_working();
  const std::string& prompt = composer_->prompt();
  // The editor is written only when its text differs from the model's, and with its signals
  // blocked, so the write does not come back through textChanged as another set_prompt.
  if (prompt_->toPlainText().toStdString() != prompt) {
    const QSignalBlocker quiet(prompt_);
    prompt_->setPlainText(qt_text(prompt));
    prompt_->moveCursor(QTextCursor::End);
  }
  // The description cannot change while a request runs.
  prompt_->setEnabled(!working);
  examples_->setVisible(prompt.empty());
  // A prompt of only white space, such as "  \n", trims to empty and leaves Compose disabled.
  compose_->setEnabled(!core::trim_white_space(prompt).empty());
  if (working) working_->set_text(qt_text(phase.text));
  // What goes is hidden before what comes is shown: showing a widget lays
  // out its row at once, which would otherwise keep room for both.
  if (working) {
    compose_->hide();
    stop_->show();
    working_->show();
  } else {
    stop_->hide();
    working_->hide();
    compose_->show();
  }
  // The failure line appears only for the Failed kind; its text and accessible name both take the
  // phase text.
  const bool failed = phase.kind == models::ComposerPhase::Kind::Failed;
  failure_->setVisible(failed);
  if (failed) {
    failure_text_->set_full_text(qt_text(phase.text));
    failure_->setAccessibleName(qt_text(phase.text));
  }
  // While a new piece is being composed, the previous result is out of view.
  if (result_) result_->setVisible(!working);
}

void ComposeView::refresh_result() {
  // The old block is hidden at once so it leaves the layout now, and deleted later. The pointers
  // to its children are cleared so that set_note() and set_listening() stop touching them.
  if (result_) {
    result_->hide();
    result_->deleteLater();
    result_ = nullptr;
    listen_ = nullptr;
    note_label_ = nullptr;
  }
  const std::optional<core::ComposedPiece>& shown = composer_->piece();
  // Without a piece, no result block exists.
  if (!shown) return;
  const core::ComposedPiece& piece = *shown;
  result_ = new QWidget(this);
  result_->setObjectName(QStringLiteral("compose-result"));
  // A Minimum vertical policy keeps the layout from squeezing the block below its hint; the form
  // scrolls instead.
  result_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  result_->setAccessibleName(compose_tr("Composed piece"));
  auto* column = new QVBoxLayout(result_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(new Hairline(result_));

  auto* title_row = new QHBoxLayout();
  title_row->addWidget(new TokenLabel(qt_text(piece.title), td::FontSpec{16, td::FontWeight::semibold},
                                      td::ColorToken::text, result_),
                       0, Qt::AlignBaseline);
  title_row->addStretch(1);
  auto* compiles = new QWidget(result_);
  auto* compiles_row = new QHBoxLayout(compiles);
  compiles_row->setContentsMargins(0, 0, 0, 0);
  compiles_row->setSpacing(tw::to_px(td::metrics::gapSmall));
  compiles_row->addWidget(new SymbolLabel("checkmark.circle.fill", td::ColorToken::ok, 12, compiles));
  compiles_row->addWidget(new TokenLabel(compose_tr("compiles"), td::fonts::label, td::ColorToken::ok, compiles));
  title_row->addWidget(compiles, 0, Qt::AlignBaseline);
  column->addLayout(title_row);

  auto* readouts = new QHBoxLayout();
  readouts->setSpacing(22);
  const auto readout = [&](const char* caption, const QString& value) {
    readouts->addWidget(new tw::Readout(compose_tr(caption), value, result_));
  };
  readout("Length", qt_text(td::format::time(piece.duration_sec)));
  readout("Tracks", QString::number(piece.tracks));
  readout("Notes", QString::number(piece.notes));
  // Peak and loudness are shown only when the piece carries them.
  if (piece.peak_db) readout("Peak", db_text(*piece.peak_db));
  if (piece.lufs) readout("Loudness", qt_text(tonvel_base::fixed_number_text(*piece.lufs, 1) + " LUFS"));
  readout("Requests", QString::number(piece.attempts));
  if (!piece.model.empty()) readout("Model", qt_text(piece.model));
  readouts->addStretch(1);
  column->addLayout(readouts);

  if (piece.preview) {
    auto* wave = new WaveformView(result_);
    const double rate = piece.preview->sample_rate();
    // The length in seconds is frames over rate, for example 441000 frames at 44100 Hz is 10 s; a
    // zero rate gives 0.
    const double duration = rate > 0 ? static_cast<double>(piece.preview->frames()) / rate : 0;
    wave->set_audio(piece.preview, 0, duration, true);
    wave->set_color(td::dynamic_color(td::ColorToken::accent));
    wave->setToolTip(compose_tr("Offline render of the piece as written (real audio, measured above)"));
    auto* well = new ComposeWell(ComposeWell::Border::none, result_);
    well->hold(wave, 0);
    well->setFixedHeight(70);
    column->addWidget(well);
  }

  // At most kShownWarnings warnings are listed, in their order; any after that are not shown.
  const std::size_t warnings = std::min(piece.warnings.size(), kShownWarnings);
  for (std::size_t i = 0; i < warnings; ++i) {
    column->addWidget(
        symbol_line("exclamationmark.triangle.fill", qt_text(piece.warnings[i]), td::fonts::detail,
                    td::ColorToken::warning, result_));
  }

  auto* actions = new QHBoxLayout();
  if (piece.preview) {
    listen_ = new QPushButton(result_);
    listen_->setObjectName(QStringLiteral("compose-listen"));
    // Listen is enabled only when the session's audio device is on, and the tooltip gives the
    // reason when it is not.
    const bool device = services_.model.audio().device_enabled();
    listen_->setEnabled(device);
    listen_->setToolTip(device ? compose_tr("Plays the offline render at the monitor level")
                               : compose_tr("The audio output is disabled in this session"));
    connect(listen_, &QPushButton::clicked, this, [this] { toggle_listening(); });
    actions->addWidget(listen_);
  }
  auto* open_button = new QPushButton(compose_tr("Open as a New Document"), result_);
  open_button->setObjectName(QStringLiteral("compose-open"));
  open_button->setDefault(true);
  open_button->setToolTip(
      compose_tr("Saves the piece in your Compositions folder and opens it: press Play there to hear it"));
  connect(open_button, &QPushButton::clicked, this, [this] { open(); });
  actions->addWidget(open_button);
  auto* replace_button = new QPushButton(compose_tr("Replace This Document's Code"), result_);
  replace_button->setToolTip(compose_tr("Replaces the main source of this document. Undo with %1.")
                                 .arg(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)));
  connect(replace_button, &QPushButton::clicked, this, [this] { replace(); });
  actions->addWidget(replace_button);
  auto* copy_button = new QPushButton(compose_tr("Copy Code"), result_);
  connect(copy_button, &QPushButton::clicked, this, [this] { copy(); });
  actions->addWidget(copy_button);
  // The label starts from note_, so a note such as "Saved as …" survives the rebuild of the block.
  note_label_ = new TokenLabel(note_.value_or(QString()), td::fonts::caption, td::ColorToken::textSecondary, result_);
  note_label_->setVisible(note_.has_value());
  actions->addWidget(note_label_);
  actions->addStretch(1);
  column->addLayout(actions);

  auto* source = new QLabel(result_);
  // Plain text, so the source is never read as markup.
  source->setTextFormat(Qt::PlainText);
  source->setText(qt_text(piece.source));
  source->setFont(tw::to_qfont(td::fonts::code(12)));
  source->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  source->setWordWrap(true);
  source->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  source->setAccessibleName(compose_tr("Tonvel source of the composed piece"));
  auto* source_well = new ComposeWell(ComposeWell::Border::none, result_);
  source_well->hold(source, 10);
  column->addWidget(source_well);

  result_host_->addWidget(result_);
  // The new Listen button takes its caption from the current listening state.
  set_listening(listening_);
}

void ComposeView::start() {
  std::shared_ptr<models::AssistantProvider> provider =
      services_.provider.make ? services_.provider.make() : nullptr;
  // Without a factory, or if it makes no provider, nothing starts.
  if (!provider) return;
  // The previous note is cleared before the new request.
  set_note(std::nullopt);
  composer_->compose(std::move(provider), services_.knowledge);
}

void ComposeView::toggle_listening() {
  if (listening_) {
    if (player_) player_->stop();
    set_listening(false);
    return;
  }
  const std::optional<core::ComposedPiece>& piece = composer_->piece();
  // The Listen button exists only when a preview does, but the piece may have changed since the
  // click.
  if (!piece || !piece->preview) {
    set_note(compose_tr("The render could not be played."));
    return;
  }
  // The monitor gain as it is now; a later change does not reach this
  // render.
  auto made = models::SoundPlayer::start(services_.window.sound_output(), models::SoundBuffer::of(*piece->preview),
                                         services_.model.audio().monitor_gain_db());
  if (!made) {
    // Said beside Listen, with the output's reason.
    set_note(compose_tr("The render could not be played: %1").arg(qt_text(made.error())));
    return;
  }
  // A new player replaces any earlier one.
  player_ = std::move(*made);
  set_listening(true);
  // Each start takes a new number. A callback from an earlier start, say number 3 after a restart
  // made it 4, finds a different number and leaves the state alone.
  const int generation = ++listen_generation_;
  // Listening ends kListenTail seconds (0.1) after the render's length, for example 10.1 s for a
  // 10 s render.
  listen_end_ = services_.model.scheduler().after(player_->duration() + kListenTail, [this, generation] {
    if (generation == listen_generation_) set_listening(false);
  });
}

void ComposeView::open() {
  const std::optional<core::ComposedPiece>& piece = composer_->piece();
  if (!piece) return;
  // The piece is saved first; when saving fails, its error becomes the note and nothing is opened.
  const auto saved = models::ComposerModel::save(*piece, services_.compositions_folder);
  if (!saved) {
    set_note(qt_text(saved.error()));
    return;
  }
  const auto opened = services_.window.document_opener().open_document(*saved);
  // The note names the saved file even when opening fails, since the file exists by then; the
  // failure to open is reported in an alert.
  set_note(compose_tr("Saved as %1.").arg(qt_text(saved->filename().string())));
  if (!opened) {
    services_.ui.alert(window(), UiServices::AlertStyle::warning, compose_tr("The piece could not be opened"),
                       qt_text(opened.error()));
  }
}

void ComposeView::replace() {
  const std::optional<core::ComposedPiece>& piece = composer_->piece();
  if (!piece) return;
  models::DocumentModel& model = services_.model;
  // The replacement is recorded under a named step on the main source, which is what the Undo in
  // the button's tooltip refers to.
  model.sources().replace_text(piece->source, model.project().main_path(),
                               compose_tr("Replace with Composed Piece"));
  model.sources().set_selected_source(model.project().main_path());
  // The main source is selected and the code space shown, so the new text is in view.
  model.set_space(core::Space::code);
}

void ComposeView::copy() {
  const std::optional<core::ComposedPiece>& piece = composer_->piece();
  if (!piece) return;
  services_.ui.set_clipboard_text(qt_text(piece->source));
  set_note(compose_tr("Copied."));
}

void ComposeView::set_note(std::optional<QString> note) {
  // The note is kept even while no label exists, so the next result block shows it.
  note_ = std::move(note);
  if (!note_label_) return;
  note_label_->set_full_text(note_.value_or(QString()));
  note_label_->setVisible(note_.has_value());
}

void ComposeView::set_listening(bool listening) {
  listening_ = listening;
  // With no preview there is no button; only the state is kept.
  if (listen_) listen_->setText(listening ? compose_tr("Stop") : compose_tr("Listen"));
}

void ComposeView::keyPressEvent(QKeyEvent* event) {
  // Open is the default action: Return anywhere in the view but in the
  // description, which takes its own line breaks.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && result_ &&
      result_->isVisible()) {
    open();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ComposeView::changeEvent(QEvent* event) {
  // Recolours the badge for the new light or dark appearance, which was read only once at build
  // time.
  if (event->type() == QEvent::PaletteChange) {
    working_->set_color(
        td::color(td::ColorToken::textSecondary, tw::appearance_of(*this)));
  }
  QWidget::changeEvent(event);
}

bool ComposeView::run_workspace_command(const core::CommandRow& row) {
  // Returning false leaves the command to other handlers.
  if (row.command != core::Command::compose) return false;
  // Hidden while composing, disabled without a prompt: then the key is
  // Play/Pause's.
  if (!isVisible() || !compose_->isVisibleTo(this) || !compose_->isEnabled()) return false;
  // Pressed for a moment, as a button's own key presses it, then composes.
  compose_->animateClick();
  return true;
}

QWidget* make_compose_view(const WindowParts& parts, QWidget* parent, ComposeProvider provider) {
  // The bundled description supplies both the text sent to the model and the list of missing parts
  // that build() warns about.
  const core::LanguageKnowledge& knowledge = core::LanguageKnowledge::bundled();
  return new ComposeView(
      {
          .model = parts.model,
          .window = parts.services,
          .ui = parts.ui,
          .provider = std::move(provider),
          .knowledge = knowledge.text,
          .missing_knowledge = knowledge.missing,
          .compositions_folder = models::ComposerModel::compositions_directory(),
      },
      parent);
}

}  // namespace tonvel_ui::views
