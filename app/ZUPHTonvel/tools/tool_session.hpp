#pragma once
// What a tool window works with: the settings from the command line (with
// "-appearance light|dark" applied to the application's theme), a scheduler
// on the event loop, an audio service playing into a null output, an undo
// history, a worker pool, and a scratch document model over the source file
// named on the command line (the first argument that is neither an option
// nor an option's value), or a blank source when there is none or it
// cannot be read. The window closes the model once its event loop ends.

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <memory>
#include <string>

#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/qt_scheduler.hpp"
#include "tonvel_ui/models/qt_settings_store.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/models/undo_manager.hpp"

namespace zuph::tools {

inline std::string source_from(const QStringList& arguments) {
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
  return "tonvel 0.1\n\nimport std.music\n\n";
}

struct ToolSession {
  explicit ToolSession(QApplication& app)
      : arguments(QApplication::arguments()),
        settings(arguments),
        audio(std::make_unique<tonvel_ui::models::BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()),
              settings),
        model(source_from(arguments), {audio, scheduler, executor}) {
    namespace tw = tonvel_design::widgets;
    auto* theme = tw::Theme::for_application(app);
    const QString appearance = settings.value("appearance").value_or(QVariant()).toString();
    if (appearance == "dark") theme->set_mode(tw::AppearanceMode::dark);
    if (appearance == "light") theme->set_mode(tw::AppearanceMode::light);
    model.set_undo_manager(&undo);
  }
  QStringList arguments;
  tonvel_ui::models::QtSettingsStore settings;
  tonvel_ui::models::QtScheduler scheduler;
  tonvel_ui::models::AudioService audio;
  tonvel_ui::models::UndoManager undo;
  tonvel_ui::models::ThreadPoolExecutor executor;
  tonvel_ui::models::DocumentModel model;
};

}  // namespace zuph::tools
