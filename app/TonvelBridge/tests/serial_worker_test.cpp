/*
 * Tests SerialWorker, which runs submitted jobs on one thread, one at a time and in submission
 * order. Each job's result or exception is handed back through a std::future.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tonvel_bridge/serial_worker.hpp"

namespace tonvel_bridge {
namespace {

TEST(SerialWorker, RunsJobsOneAtATimeInSubmissionOrder) {
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::future<void>> done;
  {
    SerialWorker worker;
    for (int i = 0; i < 50; ++i) {
      done.push_back(worker.submit([&, i] {
        // fetch_add returning non-zero means another job was still running when this one began.
        if (running.fetch_add(1) != 0) overlapped = true;
        order.push_back(i);
        running.fetch_sub(1);
      }));
    }
    // Leaving the scope runs what is queued before the thread ends.
  }
  // get() rethrows any exception from a job and waits for it to finish.
  for (auto& d : done) d.get();
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(order.size(), 50U);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(SerialWorker, ResultsAndExceptionsReachTheCaller) {
  SerialWorker worker;
  EXPECT_EQ(worker.submit([] { return 42; }).get(), 42);
  auto failing = worker.submit([]() -> int { throw std::runtime_error("no"); });
  EXPECT_THROW(failing.get(), std::runtime_error);
  // The worker goes on after a failed job.
  EXPECT_EQ(worker.submit([] { return std::this_thread::get_id(); }).get(),
            worker.submit([] { return std::this_thread::get_id(); }).get());
}

}  // namespace
}  // namespace tonvel_bridge
