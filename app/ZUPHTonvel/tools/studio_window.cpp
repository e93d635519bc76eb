// ZUPHTonvelStudio: the studio workspace alone in a window, over a scratch
// document model of one source file. It lets the studio's timeline be tried
// and looked at before the application's windows host it.
//
//   ZUPHTonvelStudio [-appearance light|dark] [file.tonvel]
//
// `--quit-after-launch` quits once the event loop has run, for the smoke test.
// Sound stays off: the model plays into a null output.

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/qt_scheduler.hpp"
#include "tonvel_ui/models/qt_settings_store.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/views/piano_roll_view.hpp"
#include "tonvel_ui/views/studio_space.hpp"
#include "tonvel_ui/views/studio_timeline_view.hpp"

namespace {

constexpr const char* kBlankStudioSource = "tonvel 0.1\n\nimport std.music\n\n";

// The text of the first argument that is not an option's, or a blank source.
std::string studio_source(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--quit-after-launch") continue;
    if (arguments[i].startsWith('-')) {
      ++i;  // an option and its value
      continue;
    }
    QFile file(arguments[i]);
    if (file.open(QIODevice::ReadOnly)) return file.readAll().toStdString();
    qWarning("cannot read %s", qPrintable(arguments[i]));
  }
  return kBlankStudioSource;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tonvel_ui;
  QApplication app(argc, argv);
  QApplication::setApplicationName("ZUPH Tonvel");
  const QStringList arguments = QApplication::arguments();

  models::QtSettingsStore settings(arguments);
  auto* theme = tonvel_design::widgets::Theme::for_application(app);
  const QString appearance = settings.value("appearance").value_or(QVariant()).toString();
  if (appearance == "dark") theme->set_mode(tonvel_design::widgets::AppearanceMode::dark);
  if (appearance == "light") theme->set_mode(tonvel_design::widgets::AppearanceMode::light);

  models::QtScheduler scheduler;
  models::AudioService audio(
      std::make_unique<models::BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()), settings);
  models::UndoManager undo;
  models::ThreadPoolExecutor executor;
  models::DocumentModel model(studio_source(arguments), {audio, scheduler, executor});
  model.set_undo_manager(&undo);

  QMainWindow window;
  window.setObjectName("documentWindow");
  window.setWindowTitle("ZUPH Tonvel — Studio");
  auto* space = new views::StudioSpace(model, settings);
  // One window: its Fit refits itself.
  QObject::connect(space, &views::StudioSpace::fitRequested, space, &views::StudioSpace::refit);
  window.setCentralWidget(space);
  views::dock_piano_roll(*space, model);
  model.compile_cycle().compile(true);

  window.resize(1200, 800);
  window.show();
  space->timeline().setFocus();
  if (arguments.contains("--quit-after-launch")) QTimer::singleShot(0, &app, &QApplication::quit);
  const int code = QApplication::exec();
  model.close();
  return code;
}
