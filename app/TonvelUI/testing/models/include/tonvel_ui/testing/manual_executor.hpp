#pragma once
// An executor for tests: posted work waits in a queue until the test runs
// it, on the test's own thread, one item at a time or all of it. Work posted
// while the queue runs joins its end.

#include <cstddef>
#include <deque>

#include "tonvel_ui/models/executor.hpp"

namespace tonvel_ui::models {

class ManualExecutor final : public Executor {
 public:
  void post(std::function<void()> work) override;

  std::size_t pending() const { return queue_.size(); }
  // Runs the oldest item; false when there was none.
  bool run_next();
  // Runs items until the queue is empty (including those they post); the
  // number run.
  std::size_t run_all();

 private:
  std::deque<std::function<void()>> queue_;
};

}  // namespace tonvel_ui::models
