/*
 * Records which EngineHolder has the engine and, when a holder borrows from another holder in the
 * same window, remembers that one so that give_back can return the engine to it. Holders are told
 * of each change through engine_taken, engine_given_back and engine_replaced.
 */
#include "tonvel_ui/models/engine_lender.hpp"

namespace tonvel_ui::models {

void EngineLender::borrow(EngineHolder& holder) {
  if (holder_ == &holder) return;
  EngineHolder* before = holder_;
  holder_ = &holder;
  // Only a previous holder in the same window is remembered. After a borrow across windows, a
  // later give_back leaves the engine unheld.
  returns_to_ = before != nullptr && before->engine_window() == holder.engine_window() ? before : nullptr;
  if (before) before->engine_taken(holder);
}

void EngineLender::give_back(EngineHolder& holder) {
  if (holder_ != &holder) return;
  EngineHolder* back = returns_to_;
  holder_ = back;
  returns_to_ = nullptr;
  if (back) back->engine_given_back();
}

void EngineLender::forget(const EngineHolder& holder) {
  if (returns_to_ == &holder) returns_to_ = nullptr;
  if (holder_ != &holder) return;
  holder_ = nullptr;
  returns_to_ = nullptr;
}

void EngineLender::replaced() {
  if (holder_) holder_->engine_replaced();
}

DocumentModel* EngineLender::window() const { return holder_ ? holder_->engine_window() : nullptr; }

bool EngineLender::lent_within(const DocumentModel& window) const {
  return holder_ != nullptr && holder_->engine_window() == &window;
}

bool EngineLender::lent_outside(const DocumentModel& window) const {
  return holder_ != nullptr && holder_->engine_window() != &window;
}

}  // namespace tonvel_ui::models
