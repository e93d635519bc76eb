/*
 * Tests on_big_stack. It must run each job on a separate thread named `tonvel-compiler` with a
 * stack of at least kWorkerStackBytes. It must hand back move-only results, run jobs with no
 * result, and rethrow whatever the job throws with its type and message. When the thread starter
 * refuses to start a thread, it must fall back to the caller's thread, and exceptions must still
 * reach the caller there.
 */
#include "tonvel_compiler/big_stack.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace tonvel_compiler {
namespace {

std::string current_thread_name() {
  // Zeroed first, so the result is an empty string if pthread_getname_np fills nothing in.
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(OnBigStack, RunsOnANamedWorkerWithTheLargeStack) {
  const auto caller = std::this_thread::get_id();
  struct Seen {
    std::string name;
    std::thread::id id;
    std::size_t stack = 0;
  };
  Seen seen = on_big_stack([] {
    Seen s;
    s.name = current_thread_name();
    s.id = std::this_thread::get_id();
    pthread_attr_t attr;
    // The size is read from the running thread's own attributes. If pthread_getattr_np fails, it
    // stays 0.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &s.stack);
      pthread_attr_destroy(&attr);
    }
    return s;
  });
  EXPECT_EQ(seen.name, "tonvel-compiler");
  EXPECT_NE(seen.id, caller);
  EXPECT_GE(seen.stack, kWorkerStackBytes);
  // Only the worker thread is named; the caller's thread keeps its own name.
  EXPECT_NE(current_thread_name(), "tonvel-compiler");
}

TEST(OnBigStack, ReturnsMoveOnlyValuesAndRunsVoidJobs) {
  auto p = on_big_stack([] { return std::make_unique<int>(7); });
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, 7);

  int runs = 0;
  on_big_stack([&runs] { ++runs; });
  EXPECT_EQ(runs, 1);
}

// Deep recursion that would overflow a default 8 MiB stack.
int depth(int n) {
  // The volatile 4096-byte array keeps each frame from being optimised away. Depth 10000 therefore
  // needs about 40 MB of stack. At depth 0 it returns frame[0], which is 0, so depth(n) is n.
  volatile char frame[4096];
  frame[0] = static_cast<char>(n);
  return n == 0 ? frame[0] : 1 + depth(n - 1);
}

TEST(OnBigStack, DeepRecursionFits) {
  EXPECT_EQ(on_big_stack([] { return depth(10000); }), 10000);
}

TEST(OnBigStack, RethrowsTheJobsExceptionWithTypeAndMessage) {
  try {
    on_big_stack([]() -> int { throw std::out_of_range("index 9 is past the end"); });
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "index 9 is past the end");
  }

  try {
    on_big_stack([] { tonvel_base::internal_fault("broken invariant"); });
    FAIL() << "no exception";
  } catch (const tonvel_base::InternalFault& e) {
    EXPECT_STREQ(e.what(), "broken invariant");
  }

  // Anything may be thrown, not only standard exceptions.
  EXPECT_THROW(on_big_stack([] { throw 42; }), int);
}

// A thread starter that never starts a thread, which forces the fallback path.
bool refuse_to_start(void (*)(void*), void*) { return false; }

TEST(OnBigStack, RunsOnTheCallersThreadWhenNoWorkerStarts) {
  const auto caller = std::this_thread::get_id();
  auto id = detail::on_big_stack_with(refuse_to_start, [] { return std::this_thread::get_id(); });
  EXPECT_EQ(id, caller);

  EXPECT_THROW(detail::on_big_stack_with(refuse_to_start,
                                         []() -> int { throw std::runtime_error("late"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace tonvel_compiler
