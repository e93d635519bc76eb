#pragma once
// Every compile runs on a fresh worker thread with a large stack, while the
// caller waits: parsing and evaluation recurse over the syntax tree, and a
// deeply nested source must end with a diagnostic, not a stack overflow of
// whatever thread the caller happens to be on.

#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "tonvel_base/fault.hpp"

namespace tonvel_compiler {

// 256 MiB: room for the deepest nesting the evaluator allows, with margin.
inline constexpr std::size_t kWorkerStackBytes = 268435456;

// The worker's thread name (15 characters, the most Linux keeps).
inline constexpr const char* kWorkerThreadName = "tonvel-compiler";

namespace detail {

// Runs body(context) on a new joinable thread named kWorkerThreadName with a
// kWorkerStackBytes stack and waits for it. False when the thread could not
// be started; body has then not run.
bool run_on_worker_thread(void (*body)(void*), void* context);

// How a job is put on another thread; tests replace it to reach the fallback.
using WorkerRunner = bool (*)(void (*body)(void*), void* context);

[[noreturn]] void job_without_result();

template <typename Job>
std::invoke_result_t<Job&> on_big_stack_with(WorkerRunner run, Job job) {
  using Result = std::invoke_result_t<Job&>;
  static_assert(!std::is_reference_v<Result>, "a compile job returns a value");
  constexpr bool kVoid = std::is_void_v<Result>;
  using Stored = std::conditional_t<kVoid, bool, Result>;

  // The job waits in a slot that exactly one side takes it out of: the
  // worker, or the caller when the worker never ran.
  struct Shared {
    std::mutex mutex;
    std::optional<Job> slot;
    // Nothing yet, the job's value, or what it threw.
    std::variant<std::monostate, Stored, std::exception_ptr> outcome;

    std::optional<Job> take() {
      std::lock_guard lock(mutex);
      std::optional<Job> job = std::move(slot);
      slot.reset();
      return job;
    }
  } shared;
  shared.slot.emplace(std::move(job));

  auto body = [](void* context) {
    auto& s = *static_cast<Shared*>(context);
    try {
      std::optional<Job> taken = s.take();
      if (!taken) return;
      if constexpr (kVoid) {
        (*taken)();
        s.outcome.template emplace<1>(true);
      } else {
        s.outcome.template emplace<1>((*taken)());
      }
    } catch (...) {
      s.outcome.template emplace<2>(std::current_exception());
    }
  };
  run(body, &shared);

  if (auto* failure = std::get_if<2>(&shared.outcome)) std::rethrow_exception(*failure);
  if (auto* value = std::get_if<1>(&shared.outcome)) {
    if constexpr (kVoid) {
      return;
    } else {
      return std::move(*value);
    }
  }
  // The worker could not be started: run the job here, on the caller's stack.
  std::optional<Job> taken = shared.take();
  if (!taken) job_without_result();
  return (*taken)();
}

}  // namespace detail

// Runs `job` on a worker thread and returns its value. An exception thrown by
// the job is thrown again here, with its type and message. When no thread can
// be started, the job runs on the caller's own stack instead.
template <typename Job>
std::invoke_result_t<Job&> on_big_stack(Job job) {
  return detail::on_big_stack_with(detail::run_on_worker_thread, std::move(job));
}

}  // namespace tonvel_compiler
