#pragma once
// The thread of an output device without hardware: it runs one step per
// period, at the pace a device would ask for its buffers, until stopped or
// until a step says there is nothing more. After a stall it carries on from
// now instead of rushing to catch up. The null outputs (the engine's and
// that of finished audio) drive their renderers with it.

#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tonvel_bridge {

class PacedThread {
 public:
  PacedThread() = default;
  ~PacedThread() { stop(); }
  PacedThread(const PacedThread&) = delete;
  PacedThread& operator=(const PacedThread&) = delete;

  // Stops any run, then calls `step` on a new thread once per `period`
  // (the first at once); a step that returns false ends the run. A thread
  // that cannot be made is the system's description.
  [[nodiscard]] std::expected<void, std::string> start(std::chrono::duration<double> period,
                                                      std::function<bool()> step);
  // Once this returns no step runs, nor will one until the next start.
  // Harmless when stopped.
  void stop();

 private:
  void run(std::chrono::steady_clock::duration period, const std::function<bool()>& step);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tonvel_bridge
