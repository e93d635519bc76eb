/*
 * Wraps a Qt thread pool sized by the constructor (zero or less means the ideal thread count);
 * post queues work on it.
 */
#include "tonvel_ui/models/thread_pool_executor.hpp"

#include <QThread>

namespace tonvel_ui::models {

ThreadPoolExecutor::ThreadPoolExecutor(int threads) {
  pool_.setMaxThreadCount(threads > 0 ? threads : QThread::idealThreadCount());
}

ThreadPoolExecutor::~ThreadPoolExecutor() {
  // Queued tasks are dropped first, so the wait covers only tasks already running.
  pool_.clear();
  pool_.waitForDone();
}

void ThreadPoolExecutor::post(std::function<void()> work) { pool_.start(std::move(work)); }

}  // namespace tonvel_ui::models
