#pragma once
// The floating mixer of each document window: a tool window over the
// document's window, titled "Mixer — " and the composition's title, showing
// a MixerView over the same model. `toggle` opens it, or closes it when it
// is open. A panel closed by its own button is forgotten at once, and a
// panel goes with its window and its model.

#include <QObject>

#include "tonvel_ui/models/studio/mixer_panel_registry.hpp"

class QWidget;

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class MixerPanelController final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kWidth = 760;
  static constexpr int kHeight = 430;

  // The application's one controller.
  static MixerPanelController& shared();

  // Opens the model's panel over `window`, or closes the open one.
  void toggle(models::DocumentModel& model, QWidget* window);
  // The model's open panel, or null.
  QWidget* panel(const models::DocumentModel& model) const;

 private:
  models::MixerPanelRegistry registry_;
};

}  // namespace tonvel_ui::views
