// One command, one effect: every command the palette lists does the same
// to a window whether it is chosen from its menu, from the palette or with
// its toolbar button, since all three run it through the window's one
// runner.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_ui/core/commands.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/palette_view.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"
#include "tonvel_ui/views/transport_controls.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::Command;
using tonvel_ui::core::CommandRow;

namespace {

enum class Path { menu, palette, toolbar };

const char* path_name(Path path) {
  switch (path) {
    case Path::menu:
      return "menu";
    case Path::palette:
      return "palette";
    case Path::toolbar:
      return "toolbar";
  }
  return "";
}

// The toolbar's button of a row, if it has one.
QAbstractButton* toolbar_button(DocumentWindow* w, const CommandRow& row) {
  auto* bar = w->root().toolbar();
  switch (row.command) {
    case Command::compile:
      return bar->compile_button();
    case Command::render:
      return bar->render_button();
    case Command::playPause:
      return bar->transport()->play_button();
    case Command::stop:
      return bar->transport()->stop_button();
    case Command::returnToStart:
      return bar->transport()->start_button();
    case Command::cycle:
      return bar->transport()->cycle_button();
    case Command::metronome:
      return bar->transport()->metronome_button();
    case Command::showSpace:
      return bar->picker_option(static_cast<int>(*row.space));
    default:
      return nullptr;
  }
}

// Runs the row as a person would along `path`; false when the path does
// not offer it.
bool choose(DocumentWindow* w, const CommandRow& row, Path path) {
  switch (path) {
    case Path::menu: {
      QAction* action = w->action(row.id);
      if (!action) return false;
      action->trigger();
      return true;
    }
    case Path::palette: {
      const auto rows = tonvel_ui::core::palette_rows();
      const auto at = std::find(rows.begin(), rows.end(), &row);
      if (at == rows.end()) return false;
      QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
      tonvel_ui::views::PaletteView* view = w->root().palette_host()->current();
      if (!view) return false;
      // Down to the row's entry of the unfiltered list, then Return.
      for (auto i = rows.begin(); i != at; ++i) QTest::keyClick(view->field(), Qt::Key_Down);
      QTest::keyClick(view->field(), Qt::Key_Return);
      return true;
    }
    case Path::toolbar: {
      QAbstractButton* button = toolbar_button(w, row);
      if (!button) return false;
      QTest::mouseClick(button, Qt::LeftButton);
      return true;
    }
  }
  return false;
}

// What a command may change in a window, as text.
QString effect(Shell& shell, DocumentWindow* w) {
  QCoreApplication::processEvents();
  auto& model = w->model();
  const auto& studio = model.project().studio();
  QStringList out;
  out << QStringLiteral("space %1 position %2").arg(static_cast<int>(model.space())).arg(model.transport().position());
  out << QStringLiteral("playing %1 loop %2 metronome %3 live %4")
             .arg(model.transport().is_playing())
             .arg(studio.loop_enabled)
             .arg(studio.metronome)
             .arg(model.compile_cycle().live_reload());
  out << QStringLiteral("note edits %1").arg(studio.overrides.notes.size());
  out << QStringLiteral("revision %1 undo %2").arg(model.project().revision()).arg(w->undo_manager().undo_action_name());
  out << QStringLiteral("render sheet %1 palette %2")
             .arg(w->root().render_sheet_open())
             .arg(w->root().palette_mode().value_or(QStringLiteral("none")));
  for (const std::string& call : shell.compilers.back()->calls) out << QString::fromStdString(call);
  for (const std::string& call : shell.audio.engine_record.calls) out << QString::fromStdString(call);
  return out.join(QLatin1Char('\n'));
}

// A compiled window in the studio, two seconds in, with one note edit, a
// source the formatter changes and the caret in it.
DocumentWindow* prepared_window(Shell& shell) {
  DocumentWindow* w = shell.window();
  shell.compilers.back()->answer_compile(tonvel_ui::models::testing::compiled());
  w->model().set_space(tonvel_ui::core::Space::studio);
  w->model().transport().seek(2);
  tonvel_ir::overrides::NoteOverride edit;
  edit.track = "piano";
  edit.index = 1;
  edit.original_pitch = 61;
  edit.pitch = 62;
  w->model().studio_edits().set_note_override(edit);
  shell.clock.advance(tonvel_ui::models::CompileCycle::kStudioDelay);
  shell.compilers.back()->answer_compile(tonvel_ui::models::testing::compiled());
  auto& sources = w->model().sources();
  sources.set_text("composition   \"Loose\"   {\n}\n", sources.selected_source());
  sources.set_cursor_offset(3);
  return w;
}

}  // namespace

class CommandPathsTest : public QObject {
  Q_OBJECT

 private slots:
  void everyPaletteCommandDoesWhatItsMenuItemAndButtonDo() {
    for (const CommandRow* row : tonvel_ui::core::palette_rows()) {
      std::optional<QString> first;
      Path first_path = Path::menu;
      int paths = 0;
      for (Path path : {Path::menu, Path::palette, Path::toolbar}) {
        Shell shell;
        DocumentWindow* w = prepared_window(shell);
        const QString before = effect(shell, w);
        if (!choose(w, *row, path)) continue;
        ++paths;
        const QString after = effect(shell, w);
        if (!first) {
          first = after;
          first_path = path;
          // Every command listed does something a window shows (but showing
          // the workspace already shown).
          if (row->space != tonvel_ui::core::Space::studio) {
            QVERIFY2(after != before, qPrintable(QString::fromUtf8(row->id.data(), row->id.size())));
          }
          continue;
        }
        const QByteArray what = QStringLiteral("%1: %2 against %3")
                                    .arg(QString::fromUtf8(row->id.data(), row->id.size()), path_name(path),
                                         path_name(first_path))
                                    .toUtf8();
        QVERIFY2(after == *first, what.constData());
      }
      // The palette lists it, and the menu or the palette-only row beside it.
      QVERIFY(paths >= (row->menu == tonvel_ui::core::Menu::none ? 1 : 2));
    }
  }
};

TONVEL_QT_TEST(CommandPathsTest)
#include "command_paths_test.moc"
