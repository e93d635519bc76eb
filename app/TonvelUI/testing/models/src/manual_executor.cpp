#include "tonvel_ui/testing/manual_executor.hpp"

#include <utility>

namespace tonvel_ui::models {

void ManualExecutor::post(std::function<void()> work) { queue_.push_back(std::move(work)); }

bool ManualExecutor::run_next() {
  if (queue_.empty()) return false;
  // Taken off the queue first: the work may post more.
  std::function<void()> work = std::move(queue_.front());
  queue_.pop_front();
  if (work) work();
  return true;
}

std::size_t ManualExecutor::run_all() {
  std::size_t ran = 0;
  while (run_next()) ++ran;
  return ran;
}

}  // namespace tonvel_ui::models
