// ZUPHTonvelCompiler: the compiler workspace beside the code editor in one
// window, over a scratch document model of one source file, so that the
// inspector's pages can be tried and looked at before the application's
// windows host them; "Show in the code" selects the span in the editor.
//
//   ZUPHTonvelCompiler [-appearance light|dark] [-compilerArtefact diagram] [file.tonvel]
//
// `--quit-after-launch` quits once the event loop has run, for the smoke test.
// Sound stays off: the model plays into a null output.

#include <QApplication>
#include <QMainWindow>
#include <QSplitter>
#include <QTimer>

#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/shared_setting.hpp"
#include "tonvel_ui/views/code/code_slot.hpp"
#include "tonvel_ui/views/compiler_space.hpp"
#include "tool_session.hpp"

int main(int argc, char** argv) {
  using namespace tonvel_ui;
  QApplication app(argc, argv);
  QApplication::setApplicationName("ZUPH Tonvel");
  zuph::tools::ToolSession session(app);
  models::DocumentModel& model = session.model;
  models::SharedSetting page(session.settings, views::CompilerSpace::kPageKey, views::CompilerSpace::kDefaultPage);

  QMainWindow window;
  window.setObjectName("documentWindow");
  window.setWindowTitle("ZUPH Tonvel — Compiler");
  auto* split = new QSplitter(Qt::Horizontal);
  auto* editor = new views::CodeEditor(session.scheduler);
  editor->set_undo_manager(&session.undo);
  new views::CodeSlot(model, *editor);  // the editor owns it
  split->addWidget(editor);
  split->addWidget(new views::CompilerSpace(model, page));
  split->setSizes({420, 1180});
  window.setCentralWidget(split);
  model.compile_cycle().compile(false);

  window.resize(1600, 960);
  window.show();
  if (session.arguments.contains("--quit-after-launch")) QTimer::singleShot(0, &app, &QApplication::quit);
  const int code = QApplication::exec();
  model.close();
  return code;
}
