#pragma once
// The application's executor: a QThreadPool of its own, whose workers run
// the posted work in order of arrival as threads come free. Destroying the
// executor waits for the work already started and drops the rest, so no
// work outlives the objects it was posted with.

#include <QThreadPool>

#include "tonvel_ui/models/executor.hpp"

namespace tonvel_ui::models {

class ThreadPoolExecutor final : public Executor {
 public:
  // At most `threads` workers; 0 takes the number of processor cores.
  explicit ThreadPoolExecutor(int threads = 0);
  ~ThreadPoolExecutor() override;

  void post(std::function<void()> work) override;

 private:
  QThreadPool pool_;
};

}  // namespace tonvel_ui::models
