/*
 * Runs a function and its context on a new thread with a stack of kBigStackBytes, and waits for
 * that thread to finish before returning.
 */
#include "tonvel_testing/big_stack.hpp"

#include <pthread.h>

#include <stdexcept>

namespace tonvel_testing::detail {

void run_on_big_stack_thread(void (*body)(void*), void* context) {
  // The pair lives on the caller's stack, and the join below keeps it alive until the thread is
  // done with it.
  struct Call {
    void (*body)(void*);
    void* context;
  } call{body, context};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kBigStackBytes);
  pthread_t thread;
  const int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* c = static_cast<Call*>(p);
        c->body(c->context);
        return nullptr;
      },
      &call);
  pthread_attr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("could not start the big-stack thread");
  pthread_join(thread, nullptr);
}

}  // namespace tonvel_testing::detail
