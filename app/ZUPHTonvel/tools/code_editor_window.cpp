// ZUPHTonvelCodeEditor: the code workspace's editor alone in a window, over
// a scratch document model of one source file, with the window's undo
// history and the command keys the editor leaves to the window. It lets the
// editor be tried and looked at before the application's windows host it.
//
//   ZUPHTonvelCodeEditor [-appearance light|dark] [-syntaxTheme graphite] [file.tonvel]
//
// `--quit-after-launch` quits once the event loop has run, for the smoke test.
// Sound stays off: the model plays into a null output.

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/studio_edits.hpp"
#include "tonvel_ui/views/code/code_slot.hpp"
#include "tool_session.hpp"

namespace {

QAction* add_action(QMenu* menu, const QString& name, const QKeySequence& keys) {
  QAction* action = menu->addAction(name);
  action->setShortcut(keys);
  return action;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tonvel_ui;
  QApplication app(argc, argv);
  QApplication::setApplicationName("ZUPH Tonvel");
  zuph::tools::ToolSession session(app);
  const QStringList& arguments = session.arguments;
  auto& settings = session.settings;
  auto& scheduler = session.scheduler;
  auto& undo = session.undo;
  auto& model = session.model;

  QMainWindow window;
  window.setObjectName("documentWindow");
  window.setWindowTitle("ZUPH Tonvel — Code");
  auto* editor = new views::CodeEditor(scheduler);
  editor->set_undo_manager(&undo);
  auto* slot = new views::CodeSlot(model, *editor);
  const QString syntax = settings.value("syntaxTheme").value_or(QVariant()).toString();
  slot->set_theme(core::SyntaxTheme::with_id(syntax.toStdString()));
  window.setCentralWidget(editor);

  QMenu* edit = window.menuBar()->addMenu("Edit");
  QAction* undo_action = add_action(edit, "Undo", QKeySequence::Undo);
  QAction* redo_action = add_action(edit, "Redo", QKeySequence("Ctrl+Shift+Z"));
  QObject::connect(undo_action, &QAction::triggered, [&undo] { undo.undo(); });
  QObject::connect(redo_action, &QAction::triggered, [&undo] { undo.redo(); });
  QMenu* control = window.menuBar()->addMenu("Control");
  QAction* metronome = add_action(control, "Metronome", QKeySequence("Ctrl+K"));
  metronome->setCheckable(true);
  QObject::connect(metronome, &QAction::toggled, [&model](bool on) { model.studio_edits().set_metronome(on); });

  // The compile's outcome, as the window's status bar will show it.
  const auto show_status = [&model, &window] {
    if (const auto& error = model.compile_cycle().last_error()) {
      window.statusBar()->showMessage(QString::fromStdString(*error));
      return;
    }
    const std::size_t count = model.compile_cycle().diagnostics().size();
    window.statusBar()->showMessage(count == 0 ? QString("No problems")
                                               : QString::number(count) + (count == 1 ? " problem" : " problems"));
  };
  QObject::connect(&model.compile_cycle(), &models::CompileCycle::diagnosticsChanged, &window, show_status);
  QObject::connect(&model.compile_cycle(), &models::CompileCycle::lastErrorChanged, &window, show_status);
  show_status();
  model.compile_cycle().compile(false);

  window.resize(1200, 800);
  window.show();
  editor->setFocus();
  if (arguments.contains("--quit-after-launch")) QTimer::singleShot(0, &app, &QApplication::quit);
  const int code = QApplication::exec();
  model.close();
  return code;
}
