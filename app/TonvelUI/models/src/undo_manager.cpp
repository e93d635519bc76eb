/*
 * Keeps two stacks of undo steps as closures. A handler registered while an undo runs goes onto
 * the redo stack, and one registered during a redo goes onto the undo stack, so each run records
 * its own inverse. last_ points at whichever stack got the newest step so set_action_name can
 * label it. Running, clearing or removing steps resets last_.
 */
#include "tonvel_ui/models/undo_manager.hpp"

namespace tonvel_ui::models {

void UndoManager::register_undo(std::function<void()> handler) { register_undo(std::move(handler), nullptr); }

void UndoManager::register_undo(std::function<void()> handler, const void* owner) {
  switch (mode_) {
    case Mode::Undoing:
      redo_.push_back({std::move(handler), {}, owner});
      last_ = &redo_;
      break;
    case Mode::Redoing:
      undo_.push_back({std::move(handler), {}, owner});
      last_ = &undo_;
      break;
    case Mode::Normal:
      undo_.push_back({std::move(handler), {}, owner});
      // A fresh edit made outside undo or redo discards every step that could have been redone.
      redo_.clear();
      last_ = &undo_;
      break;
  }
  emit changed();
}

void UndoManager::remove_steps(const void* owner) {
  if (owner == nullptr) return;
  const auto owned = [owner](const Step& step) { return step.owner == owner; };
  const std::size_t removed = std::erase_if(undo_, owned) + std::erase_if(redo_, owned);
  if (removed == 0) return;
  last_ = nullptr;
  emit changed();
}

void UndoManager::set_action_name(const QString& name) {
  if (last_ == nullptr || last_->empty()) return;
  last_->back().name = name;
  emit changed();
}

void UndoManager::run(std::vector<Step>& from, Mode mode) {
  // Refuses re-entry: a handler that calls undo() or redo() itself does nothing, because mode_ is
  // not Normal while it runs.
  if (from.empty() || mode_ != Mode::Normal) return;
  Step step = std::move(from.back());
  from.pop_back();
  mode_ = mode;
  last_ = nullptr;
  step.handler();
  mode_ = Mode::Normal;
  last_ = nullptr;
  emit changed();
}

void UndoManager::undo() { run(undo_, Mode::Undoing); }
void UndoManager::redo() { run(redo_, Mode::Redoing); }

void UndoManager::clear() {
  undo_.clear();
  redo_.clear();
  last_ = nullptr;
  emit changed();
}

}  // namespace tonvel_ui::models
