#pragma once
// Runs a function on a thread with a 256 MiB stack, as the compiler's worker
// does, for tests that recurse as deep as the evaluator's limits allow.

#include <pthread.h>

#include <functional>
#include <stdexcept>

namespace tonvel_semantics::testing {

inline void on_big_stack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t{256} << 20);
  pthread_t thread;
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  int rc = pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&fn));
  pthread_attr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("could not start the large-stack thread");
  pthread_join(thread, nullptr);
}

}  // namespace tonvel_semantics::testing
