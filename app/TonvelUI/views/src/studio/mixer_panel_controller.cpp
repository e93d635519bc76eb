#include "tonvel_ui/views/studio/mixer_panel_controller.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/views/studio/mixer_view.hpp"

namespace tonvel_ui::views {

MixerPanelController& MixerPanelController::shared() {
  static MixerPanelController controller;
  return controller;
}

QWidget* MixerPanelController::panel(const models::DocumentModel& model) const {
  return qobject_cast<QWidget*>(registry_.panel(model));
}

void MixerPanelController::toggle(models::DocumentModel& model, QWidget* window) {
  if (QWidget* open = panel(model)) {
    // Closing forgets it and deletes it.
    registry_.forget(model);
    open->close();
    return;
  }
  // A tool window over the document's window: it floats above it, goes
  // with it, and is deleted when closed.
  auto* panel = new QWidget(window, Qt::Tool);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setObjectName(QStringLiteral("mixer-panel"));
  // The title is data: window titles are plain text.
  panel->setWindowTitle(tr("Mixer — ") + QString::fromStdString(model.compile_cycle().title()));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new MixerView(model));
  panel->resize(kWidth, kHeight);
  // Centred on the screen of its window.
  QScreen* screen = window != nullptr && window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    QRect frame(QPoint(), panel->size());
    frame.moveCenter(screen->availableGeometry().center());
    panel->move(frame.topLeft());
  }
  registry_.record(model, panel);
  panel->show();
  panel->raise();
}

}  // namespace tonvel_ui::views
