#pragma once
// One thread that runs submitted jobs one at a time, in submission order.
// A compiler session owns one, so that calls from anywhere in the
// application reach its library handle one after another and never block
// the user interface. Destroying the worker runs the jobs already queued,
// then joins the thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace tonvel_bridge {

class SerialWorker {
 public:
  SerialWorker();
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues `job`; its result (or exception) arrives through the future.
  template <typename F>
  auto submit(F job) -> std::future<std::invoke_result_t<F&>> {
    using Result = std::invoke_result_t<F&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    std::future<Result> result = task->get_future();
    post([task] { (*task)(); });
    return result;
  }

  // Queues `job`, which answers nobody.
  void post(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  // Last: started once everything above exists.
  std::thread thread_;
};

}  // namespace tonvel_bridge
