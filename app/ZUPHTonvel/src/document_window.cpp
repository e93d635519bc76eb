/*
 * One document's window: it owns the document and a DocumentModel built over it, gives the model
 * the window's single undo history before any workspace exists, and sets a RootView over the model
 * and its assistant, documentation, instrument lab and wave lab parts. Its menus and keys come
 * from the shared command table: each row becomes a QAction stored by id, run sends a row's
 * command to the controller, the model, the focused widget or the shown workspace, and
 * refresh_commands rewrites every action's text, enabled state and check from a CommandContext
 * read off the model. Keys are reassigned whenever the shown space changes. Saving and the close
 * question go through the shell's UI services, and the window leaves its controller's list when
 * destroyed.
 */
#include "zuph/document_window.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStyle>

#include "tonvel_ui/core/file_names.hpp"
#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/models/assistant/assistant_model.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/scratch_folder.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"
#include "tonvel_ui/views/examples_menu.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/studio/mixer_panel_controller.hpp"
#include "tonvel_ui/views/ui_services.hpp"
#include "tonvel_ui/views/workspace_commands.hpp"
#include "zuph/document_controller.hpp"

namespace zuph {

namespace {

using tonvel_ui::core::Command;
using tonvel_ui::core::CommandRow;
using tonvel_ui::core::Menu;
using tonvel_ui::views::UiServices;
using tonvel_ui::views::qt_text;

// The menus in bar order; the examples menu follows them.
constexpr Menu kMenus[] = {Menu::file, Menu::edit, Menu::view, Menu::composition, Menu::transport};

tonvel_ui::models::DocumentModel::Services model_services(const tonvel_ui::views::ShellServices& s) {
  // s.compiler() is called here once per model; new_compiler asks the services for further ones.
  return {s.audio, s.scheduler, s.executor, s.compiler()};
}

// The standard editing commands go to the focused widget of this window,
// when it has the slot (a text field, the editor).
void edit_focused(QWidget* window, const char* slot) {
  QWidget* focus = QApplication::focusWidget();
  // Nothing happens when the focus is in another window or nowhere, so one window's menu command
  // never edits another window's field.
  if (!focus || focus->window() != window) return;
  // invokeMethod finds the slot by name; a focused widget without it makes the call fail and
  // nothing is done.
  QMetaObject::invokeMethod(focus, slot);
}

}  // namespace

DocumentWindow::DocumentWindow(std::unique_ptr<tonvel_ui::models::TonvelDocument> document,
                               std::optional<std::filesystem::path> file,
                               const tonvel_ui::views::ShellServices& services, DocumentController& controller)
    : document_(std::move(document)),
      file_(std::move(file)),
      controller_(controller),
      model_(std::make_unique<tonvel_ui::models::DocumentModel>(*document_, model_services(services))) {
  setObjectName(QStringLiteral("documentWindow"));
  // Closing deletes the window, and its destructor removes it from the controller.
  setAttribute(Qt::WA_DeleteOnClose);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int title = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  // With no primary screen, the default size stands in as the free area; the title bar height is
  // taken off by first_size.
  resize(first_size(screen ? screen->availableSize() : QSize(kDefaultWidth, kDefaultHeight), QSize(0, title)));
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  auto& model = *model_;
  // Before the first workspace is made: the code editor records its typing
  // in the window's one undo history.
  model.set_undo_manager(&undo_);
  // file_ is empty for a new document and the resolved key for an opened one.
  model.project().set_file_url(file_);
  // Read once per window, never written.
  if (const auto space =
          tonvel_ui::core::space_from_raw(services.settings.read(tonvel_ui::core::settings::kSpace).toStdString())) {
    model.set_space(*space);
  }
  // The four parts are made before RootView, which takes references to all of them.
  assistant_ = tonvel_ui::views::make_assistant_model(model, services.settings, services.ui, *this);
  documentation_ = tonvel_ui::views::make_documentation_model(model, services.settings, *this);
  instrument_lab_ = tonvel_ui::views::make_instrument_lab_workspace(model, services.settings, *this);
  wave_lab_ = std::make_unique<tonvel_ui::models::WaveLabVisit>(model, services.settings);
  root_ = std::make_unique<tonvel_ui::views::RootView>(
      tonvel_ui::views::WindowParts{model, undo_, *this, services.settings, services.hub, services.ui, *this,
                                    *assistant_, *documentation_, *instrument_lab_, *wave_lab_},
      document_->open_warnings(), this);
  setCentralWidget(root_.get());
  // The examples menu's callbacks use root_, which is set by now.
  build_menus();

  // A space change moves keys; playing, live reload, bundle and undo changes alter command titles,
  // enabled states or marks; modified and timeline changes alter the title.
  connect(&model, &tonvel_ui::models::DocumentModel::spaceChanged, this, &DocumentWindow::assign_keys);
  connect(&model.transport(), &tonvel_ui::models::Transport::isPlayingChanged, this,
          &DocumentWindow::refresh_commands);
  connect(&model.compile_cycle(), &tonvel_ui::models::CompileCycle::liveReloadChanged, this,
          &DocumentWindow::refresh_commands);
  connect(&model.project(), &tonvel_ui::models::DocumentProject::bundleChanged, this,
          &DocumentWindow::refresh_commands);
  connect(&undo_, &tonvel_ui::models::UndoManager::changed, this, &DocumentWindow::refresh_commands);
  connect(&model.project(), &tonvel_ui::models::DocumentProject::modifiedChanged, this,
          &DocumentWindow::refresh_title);
  connect(&model.compile_cycle(), &tonvel_ui::models::CompileCycle::timelineChanged, this,
          &DocumentWindow::refresh_title);
  // No signal has fired yet, so each refresh runs once here.
  assign_keys();
  refresh_commands();
  refresh_title();
}

QSize DocumentWindow::first_size(QSize available, QSize frame) {
  // For example, 1366×744 free with a 24-pixel title bar gives room 1366×720; the 1280×820 default
  // is cut to 1280×720, above the 880×560 least size. Free 800×500 gives 800×476, which is raised
  // to 880×560.
  const QSize room = available - frame;
  return QSize(kDefaultWidth, kDefaultHeight)
      .boundedTo(room)
      .expandedTo(QSize(kMinimumWidth, kMinimumHeight));
}

// The controller erases this window, and also any guarded pointers already cleared.
DocumentWindow::~DocumentWindow() { controller_.forget(this); }

std::unique_ptr<tonvel_ui::models::CompilerPort> DocumentWindow::new_compiler() {
  // Each call asks the services for a new compiler, which the caller then owns.
  return controller_.services().compiler();
}

tonvel_bridge::SoundOutput& DocumentWindow::sound_output() { return controller_.services().audio.sound_output(); }

std::filesystem::path DocumentWindow::temporary_folder() const {
  return tonvel_ui::models::ScratchFolder::system_temporary_folder();
}

std::expected<void, std::string> DocumentWindow::open_document(const std::filesystem::path& path) {
  // A path already open raises that window and counts as success; a failure comes back as text for
  // the caller instead of as an alert.
  auto opened = controller_.try_open(path);
  if (!opened) return std::unexpected(opened.error().toStdString());
  return {};
}

QAction* DocumentWindow::action(std::string_view command_id) const {
  auto it = actions_.find(command_id);
  // Null for a row given no action: one in no listed menu and with no workspace.
  return it == actions_.end() ? nullptr : it->second;
}

void DocumentWindow::build_menus() {
  auto* bar = new QMenuBar(this);
  for (Menu menu : kMenus) {
    QMenu* items = bar->addMenu(tr(tonvel_ui::core::menu_title(menu).data()));
    for (const CommandRow& row : tonvel_ui::core::command_table()) {
      if (row.menu != menu) continue;
      QAction* action = add_command_action(row);
      // Only rows with a check mark are checkable.
      action->setCheckable(row.check != tonvel_ui::core::Check::none);
      items->addAction(action);
      if (row.separator_after) items->addSeparator();
    }
  }
  // The workspaces' own keys: in no menu, live while their workspace shows.
  for (const CommandRow& row : tonvel_ui::core::command_table()) {
    // These actions sit on the window only, so their keys work without a menu entry.
    if (row.workspace) add_command_action(row);
  }
  // The shipped examples, after the commands' menus.
  const ExampleShelf& shelf = controller_.examples();
  tonvel_ui::views::ExampleServices services{
      *this,
      [this](const QString& text) {
        // A failed example opening alerts over this window; a folder request is shown through the
        // UI services.
        root_->parts().ui.alert(this, UiServices::AlertStyle::warning, tr("The example could not be opened"), text);
      },
      [this](const std::filesystem::path& folder) { root_->parts().ui.show_in_folder(folder); },
  };
  // The menu bar is the examples menu's parent and so owns it.
  bar->addMenu(new tonvel_ui::views::ExamplesMenu(shelf.examples, shelf.folder, shelf.copies, std::move(services), bar));
  setMenuBar(bar);
}

QAction* DocumentWindow::add_command_action(const CommandRow& row) {
  auto* action = new QAction(tr(row.title.data()), this);
  action->setObjectName(QStringLiteral("command-") + qt_text(row.id));
  // The lambda keeps the row's address, so it relies on the command table's rows staying in place
  // for the window's life.
  const CommandRow* command = &row;
  connect(action, &QAction::triggered, this, [this, command] { run(*command); });
  // Shortcuts work wherever the focus is in the window, menus closed.
  addAction(action);
  // A later action for the same id replaces the earlier one in the map.
  actions_[row.id] = action;
  return action;
}

void DocumentWindow::assign_keys() {
  // Each key goes to the one row that holds it in the workspace shown: two
  // live shortcuts with one sequence would both stay silent.
  const tonvel_ui::core::Space shown = model_->space();
  for (const CommandRow& row : tonvel_ui::core::command_table()) {
    QAction* a = action(row.id);
    // Rows with no key are left alone; a key not live in the shown space gets an empty sequence,
    // so each sequence is held by one action at a time.
    if (!a || row.shortcut.empty()) continue;
    a->setShortcut(tonvel_ui::core::key_live(row, shown) ? QKeySequence(qt_text(row.shortcut), QKeySequence::PortableText)
                                                         : QKeySequence());
  }
}

void DocumentWindow::run_in_workspace(const CommandRow& row) {
  // The view of the row's workspace performs it while it shows; when it
  // declines, or shows no more, the window's row with the key runs.
  auto* view = dynamic_cast<tonvel_ui::views::WorkspaceCommands*>(root_->workspace());
  if (row.workspace == model_->space() && view && view->run_workspace_command(row)) return;
  // With no row shadowed by this one, the command does nothing.
  if (const CommandRow* shadowed = tonvel_ui::core::shadowed_row(row)) run(*shadowed);
}

tonvel_ui::core::CommandContext DocumentWindow::command_context() const {
  const auto& model = *model_;
  const auto& undo = undo_;
  tonvel_ui::core::CommandContext c;
  // A window always has a model, so this is set unconditionally.
  c.has_model = true;
  c.playing = model.transport().is_playing();
  c.live_reload = model.compile_cycle().live_reload();
  // The loop and metronome flags feed the check marks of the cycle and metronome rows.
  c.cycle = model.project().studio().loop_enabled;
  c.metronome = model.project().studio().metronome;
  c.can_undo = undo.can_undo();
  c.can_redo = undo.can_redo();
  c.undo_name = undo.undo_action_name().toStdString();
  c.redo_name = undo.redo_action_name().toStdString();
  return c;
}

void DocumentWindow::refresh_commands() {
  const tonvel_ui::core::CommandContext c = command_context();
  for (const CommandRow& row : tonvel_ui::core::command_table()) {
    QAction* a = action(row.id);
    if (!a) continue;  // a row the palette alone lists
    // Titles are rebuilt from the context, so undo and redo can carry the name of the action they
    // would take back.
    a->setText(tr(tonvel_ui::core::command_title(row, c).c_str()));
    a->setEnabled(tonvel_ui::core::command_enabled(row, c));
    // A checkable action flips its own mark when triggered: set it back
    // from the model every time.
    if (const auto checked = tonvel_ui::core::command_checked(row, c)) a->setChecked(*checked);
  }
}

void DocumentWindow::refresh_title() {
  const QString name = file_ ? QString::fromStdString(file_->filename().string()) : tr("Untitled");
  // [*] is where Qt shows the modified mark, which setWindowModified turns on or off.
  setWindowTitle(name + QStringLiteral("[*]"));
  setWindowModified(model_->project().is_modified());
}

void DocumentWindow::run(const CommandRow& row) {
  auto& model = *model_;
  auto& hub = root_->parts().hub;
  // Posts a palette request for this model with its mode: commands, open or search.
  const auto palette = [&](const char* mode) {
    hub.post(tonvel_ui::models::kShowPalette, &model, {{QStringLiteral("mode"), QString::fromLatin1(mode)}});
  };
  // Commands that close the window, show settings, quit or go to the workspace return without
  // refreshing; the rest refresh afterwards so titles, enabled states and marks match the model.
  switch (row.command) {
    case Command::newProject:
      controller_.new_document(true);
      break;
    case Command::newSource:
      controller_.new_document(false);
      break;
    case Command::open:
      controller_.open_dialog(this);
      break;
    case Command::save:
      save();
      break;
    case Command::saveAs:
      save_as();
      break;
    case Command::close:
      close();
      return;
    case Command::settings:
      controller_.show_settings();
      return;
    case Command::quit:
      controller_.quit();
      return;
    case Command::undo:
      undo_.undo();
      break;
    case Command::redo:
      undo_.redo();
      break;
    case Command::cut:
      edit_focused(this, "cut");
      break;
    case Command::copy:
      edit_focused(this, "copy");
      break;
    case Command::paste:
      edit_focused(this, "paste");
      break;
    case Command::selectAll:
      edit_focused(this, "selectAll");
      break;
    case Command::commandPalette:
      palette("commands");
      break;
    case Command::openQuickly:
      palette("open");
      break;
    case Command::findInProject:
      palette("search");
      break;
    case Command::showSpace:
      // A showSpace row with no space does nothing.
      if (row.space) model.set_space(*row.space);
      break;
    case Command::detachMixer:
      tonvel_ui::views::MixerPanelController::shared().toggle(model, this);
      break;
    case Command::compile:
      // Whether the transport is playing is passed to the compile.
      model.compile_cycle().compile(model.transport().is_playing());
      break;
    case Command::formatSource:
      model.sources().format_selected_source();
      break;
    case Command::jumpToDefinition:
      model.sources().jump_to_definition();
      break;
    case Command::liveReload:
      // Live reload, loop and metronome flip from their current values in the model.
      model.compile_cycle().set_live_reload(!model.compile_cycle().live_reload());
      break;
    case Command::render:
      hub.post(tonvel_ui::models::kShowRender, &model);
      break;
    case Command::exportMidi:
      export_file("midi", "mid", tr("MIDI (*.mid)"));
      break;
    case Command::exportMusicXml:
      export_file("musicxml", "musicxml", tr("MusicXML (*.musicxml)"));
      break;
    case Command::playPause:
      model.transport().toggle_play();
      break;
    case Command::stop:
      model.transport().stop();
      break;
    case Command::returnToStart:
      model.transport().return_to_start();
      break;
    case Command::cycle:
      model.studio_edits().set_loop(!model.project().studio().loop_enabled, std::nullopt, std::nullopt);
      break;
    case Command::metronome:
      model.studio_edits().set_metronome(!model.project().studio().metronome);
      break;
    case Command::discardNoteEdits:
      model.studio_edits().remove_note_overrides(std::nullopt);
      break;
    case Command::manualBack:
    case Command::manualForward:
    case Command::previousChapter:
    case Command::nextChapter:
    case Command::searchManual:
    case Command::compose:
    case Command::stopReply:
      run_in_workspace(row);
      return;
  }
  refresh_commands();
}

void DocumentWindow::export_file(const char* format, const char* extension, const QString& filter) {
  auto& model = *model_;
  UiServices& ui = root_->parts().ui;
  const std::string title = model.compile_cycle().title();
  const auto path = ui.save_path(this, tr("Export"),
                                 QString::fromStdString(tonvel_ui::core::suggested_file_name(title, extension)), filter);
  // A cancelled dialog exports nothing.
  if (!path) return;
  // The answer may arrive after the window is gone; the guarded pointer then makes the callback
  // return before touching ui.
  QPointer<DocumentWindow> self(this);
  model.preview_export().export_file(
      format, *path, [self, &ui](tonvel_ui::models::PreviewExport::ExportAnswer answer) {
        if (!self) return;
        if (!answer || !answer->ok) {
          // With no answer the error's description is shown; with a failed answer its own error
          // text, or a general message when it gives none.
          const std::string why = !answer ? answer.error().description()
                                          : answer->error.value_or(tr("The export failed.").toStdString());
          ui.alert(self, UiServices::AlertStyle::warning, tr("The export failed"), QString::fromStdString(why));
          return;
        }
        // A clean export is silent; warnings are shown one per line.
        if (answer->warnings.empty()) return;
        QStringList lines;
        for (const std::string& w : answer->warnings) lines << QString::fromStdString(w);
        ui.alert(self, UiServices::AlertStyle::informational, tr("Exported with approximations"),
                 lines.join(QLatin1Char('\n')));
      });
}

// A document with no file asks for a path through save_as.
bool DocumentWindow::save() { return file_ ? save_to(*file_) : save_as(); }

bool DocumentWindow::save_as() {
  auto& model = *model_;
  const bool project = model.project().is_project();
  // The stem comes from the current file, song.tonvel giving song, or from the composition's title
  // for a new document.
  const std::string stem = file_ ? file_->stem().string() : model.compile_cycle().title();
  const char* extension = project ? "tonvelproject" : "tonvel";
  const QString filter = project ? tr("Tonvel project (*.tonvelproject)") : tr("Tonvel source (*.tonvel)");
  auto path = root_->parts().ui.save_path(
      this, tr("Save"), QString::fromStdString(tonvel_ui::core::suggested_file_name(stem, extension)), filter);
  if (!path) return false;
  // The extension is added when missing: song becomes song.tonvel and song.txt becomes
  // song.txt.tonvel.
  if (path->extension() != std::string(".") + extension) *path += std::string(".") + extension;
  // file_ changes only after a successful write, so a failed Save As keeps the old file and title.
  if (!save_to(*path)) return false;
  file_ = *path;
  model.project().set_file_url(file_);
  refresh_title();
  return true;
}

bool DocumentWindow::save_to(const std::filesystem::path& path) {
  auto& model = *model_;
  // The flag is true for a lone source, which is saved as one file.
  const auto saved = document_->save(path, !model.project().is_project());
  if (!saved) {
    root_->parts().ui.alert(this, UiServices::AlertStyle::warning, tr("The document could not be saved"),
                            QString::fromStdString(saved.error()));
    return false;
  }
  // Clears the modified state, so the close question won't ask again.
  model.project().mark_saved();
  refresh_title();
  return true;
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
  // Only a modified document asks; closed_ keeps a second close event from asking again after the
  // model was closed.
  if (!closed_ && model_->project().is_modified()) {
    const QString name = file_ ? QString::fromStdString(file_->filename().string()) : tr("Untitled");
    switch (root_->parts().ui.ask_to_save(this, name)) {
      case UiServices::SaveAnswer::save:
        if (!save()) {
          // A failed save or a cancel ignores the event, so the window stays open and close_all
          // stops there.
          event->ignore();
          return;
        }
        break;
      case UiServices::SaveAnswer::dontSave:
        break;
      case UiServices::SaveAnswer::cancel:
        event->ignore();
        return;
    }
  }
  if (!closed_) {
    closed_ = true;
    // The model stops its work, and the shared engine when it holds it.
    model_->close();
  }
  event->accept();
}

}  // namespace zuph
