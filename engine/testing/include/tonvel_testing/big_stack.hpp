#pragma once
// Runs a test body on a thread with a large stack, as the compiler runs its
// jobs: deep-nesting tests need room that the default 8 MiB (and the larger
// frames of sanitizer builds) do not give. The body's value comes back to
// the caller, and so does whatever it throws, with its type; GoogleTest
// assertions made inside count as usual.
//
//   const Parsed p = tonvel_testing::on_big_stack([&] { return parse(deep, 0); });

#include <cstddef>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace tonvel_testing {

// 256 MiB, the compiler worker's stack.
inline constexpr std::size_t kBigStackBytes = std::size_t{256} << 20;

namespace detail {
// Runs body(context) on a new thread with a kBigStackBytes stack and waits
// for it; throws std::runtime_error when no thread can be started.
void run_on_big_stack_thread(void (*body)(void*), void* context);
}  // namespace detail

template <typename Job>
std::invoke_result_t<Job&> on_big_stack(Job&& job) {
  using Result = std::invoke_result_t<Job&>;
  struct Shared {
    Job* job;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> value{};
    std::exception_ptr error;
  } shared{&job, {}, {}};
  detail::run_on_big_stack_thread(
      [](void* context) {
        auto& s = *static_cast<Shared*>(context);
        try {
          if constexpr (std::is_void_v<Result>) {
            (*s.job)();
          } else {
            s.value.emplace((*s.job)());
          }
        } catch (...) {
          s.error = std::current_exception();
        }
      },
      &shared);
  if (shared.error) std::rethrow_exception(shared.error);
  if constexpr (!std::is_void_v<Result>) return std::move(*shared.value);
}

}  // namespace tonvel_testing
