/*
 * Runs posted jobs one at a time, in the order posted, on one thread started by the constructor;
 * destroying the worker lets it finish every queued job before joining it.
 */
#include "tonvel_bridge/serial_worker.hpp"

namespace tonvel_bridge {

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SerialWorker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SerialWorker::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Returns only once stopping is set and the queue is empty, so jobs posted before
      // destruction still run.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run outside the lock, so post can queue further jobs while this one runs.
    job();
  }
}

}  // namespace tonvel_bridge
