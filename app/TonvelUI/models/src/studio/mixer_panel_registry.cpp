#include "tonvel_ui/models/studio/mixer_panel_registry.hpp"

#include <algorithm>

#include "tonvel_ui/models/document_model.hpp"

namespace tonvel_ui::models {

MixerPanelRegistry::~MixerPanelRegistry() {
  while (!entries_.empty()) erase(entries_.back().model);
}

QObject* MixerPanelRegistry::panel(const DocumentModel& model) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.model == &model; });
  return it == entries_.end() ? nullptr : it->panel.data();
}

void MixerPanelRegistry::record(DocumentModel& model, QObject* panel) {
  erase(&model);
  if (panel == nullptr) return;
  const DocumentModel* key = &model;
  Entry entry{key, panel, {}, {}};
  entry.panel_gone = connect(panel, &QObject::destroyed, this, [this, key] { erase(key); });
  // The model is going: its panel goes now, before anything in it can
  // reach the model again.
  entry.model_gone = connect(&model, &QObject::destroyed, this, [this, key] {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.model == key; });
    if (it == entries_.end()) return;
    QPointer<QObject> doomed = it->panel;
    erase(key);
    delete doomed.data();
  });
  panel->installEventFilter(this);
  entries_.push_back(std::move(entry));
}

bool MixerPanelRegistry::eventFilter(QObject* watched, QEvent* event) {
  // A window closed by its own button is deleted only later; it is
  // forgotten now, so that the next request opens a new one.
  if (event->type() == QEvent::Close) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.panel == watched; });
    if (it != entries_.end()) erase(it->model);
  }
  return QObject::eventFilter(watched, event);
}

void MixerPanelRegistry::erase(const DocumentModel* model) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.model == model; });
  if (it == entries_.end()) return;
  disconnect(it->panel_gone);
  disconnect(it->model_gone);
  if (it->panel) it->panel->removeEventFilter(this);
  entries_.erase(it);
}

}  // namespace tonvel_ui::models
