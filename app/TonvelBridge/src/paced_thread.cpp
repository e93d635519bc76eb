/*
 * Runs PacedThread's loop. stopping_ is guarded by mutex_ and signalled through wake_, so stop can
 * cut a wait short at once instead of waiting out the period.
 */
#include "paced_thread.hpp"

#include <algorithm>
#include <system_error>

namespace tonvel_bridge {

std::expected<void, std::string> PacedThread::start(std::chrono::duration<double> period, std::function<bool()> step) {
  stop();
  const auto tick = std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
  // Cleared only after stop() has joined any earlier thread, so no old loop can see the reset.
  stopping_ = false;
  try {
    thread_ = std::thread([this, tick, step = std::move(step)] { run(tick, step); });
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  return {};
}

void PacedThread::stop() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so the waiting thread cannot miss it between checking its predicate and
    // starting to wait.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PacedThread::run(std::chrono::steady_clock::duration period, const std::function<bool()>& step) {
  auto due = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    const bool more = step();
    lock.lock();
    if (!more) return;
    // For example, with a 10 ms period and a step that took 35 ms, due + period is already past,
    // so due becomes now and the next step runs at once without replaying the missed ones.
    due = std::max(due + period, std::chrono::steady_clock::now());
    wake_.wait_until(lock, due, [this] { return stopping_; });
  }
}

}  // namespace tonvel_bridge
