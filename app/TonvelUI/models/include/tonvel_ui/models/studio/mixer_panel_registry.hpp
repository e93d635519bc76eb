#pragma once
// The floating mixer panels of the open documents: at most one per document
// model. The registry owns no panel. An entry goes whenever its panel goes
// (toggled off, closed by its own close button, or taken down with its
// window), so the next request for that document opens a new panel; and
// when a model goes, its panel is destroyed with it, so no panel outlives
// its document.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <vector>

namespace tonvel_ui::models {

class DocumentModel;

class MixerPanelRegistry final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~MixerPanelRegistry() override;

  // The model's panel, or null.
  QObject* panel(const DocumentModel& model) const;
  // Records `panel` as the model's, replacing any earlier one. The entry
  // goes as soon as the panel is asked to close, or is destroyed.
  void record(DocumentModel& model, QObject* panel);
  void forget(const DocumentModel& model) { erase(&model); }
  std::size_t size() const { return entries_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    const DocumentModel* model;
    QPointer<QObject> panel;
    QMetaObject::Connection panel_gone;
    QMetaObject::Connection model_gone;
  };
  void erase(const DocumentModel* model);

  std::vector<Entry> entries_;
};

}  // namespace tonvel_ui::models
