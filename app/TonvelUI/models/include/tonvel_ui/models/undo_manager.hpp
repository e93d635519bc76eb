#pragma once
// One window's undo history, shared in time order by the document model's
// steps and the code editor's typing. A step is a handler and a name. A
// handler run by undo may register a step of its own, which becomes the
// redo step (and one registered by redo becomes the next undo step), so an
// operation that re-registers itself alternates between undo and redo. A
// handler that registers nothing leaves no redo: a one-way step.
//
// Registering outside undo and redo clears the redo list. The action name is
// set after registering and names the newest entry of the list being built.

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace tonvel_ui::models {

class UndoManager final : public QObject {
  Q_OBJECT

 public:
  explicit UndoManager(QObject* parent = nullptr) : QObject(parent) {}

  void register_undo(std::function<void()> handler);
  // A step that belongs to `owner`, so that its owner can drop all of its
  // steps at once (the code editor's typing, when it loads another text).
  void register_undo(std::function<void()> handler, const void* owner);
  // Drops every undo and redo step of `owner`, keeping the others in order.
  void remove_steps(const void* owner);
  void set_action_name(const QString& name);

  bool can_undo() const { return !undo_.empty(); }
  // The owner of the newest undo step; null when there is none or it has
  // no owner.
  const void* newest_undo_owner() const { return undo_.empty() ? nullptr : undo_.back().owner; }
  bool can_redo() const { return !redo_.empty(); }
  QString undo_action_name() const { return undo_.empty() ? QString() : undo_.back().name; }
  QString redo_action_name() const { return redo_.empty() ? QString() : redo_.back().name; }
  bool is_undoing() const { return mode_ == Mode::Undoing; }
  bool is_redoing() const { return mode_ == Mode::Redoing; }

  void undo();
  void redo();
  // Forgets both lists (the editor's reload of a text).
  void clear();

 signals:
  void changed();

 private:
  struct Step {
    std::function<void()> handler;
    QString name;
    const void* owner = nullptr;
  };
  enum class Mode { Normal, Undoing, Redoing };

  void run(std::vector<Step>& from, Mode mode);

  std::vector<Step> undo_;
  std::vector<Step> redo_;
  Mode mode_ = Mode::Normal;
  // Where the last registration went, for the action name.
  std::vector<Step>* last_ = nullptr;
};

}  // namespace tonvel_ui::models
