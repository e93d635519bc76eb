/*
 * Runs a job on a new pthread whose stack is kWorkerStackBytes and waits for it to end, so the
 * caller blocks as if the job ran inline. It returns false, with the job not run, when the thread
 * cannot be set up or started.
 */
#include "tonvel_compiler/big_stack.hpp"

#include <pthread.h>

namespace tonvel_compiler::detail {
namespace {

struct Start {
  void (*body)(void*);
  void* context;
};

void* worker_main(void* arg) {
  const Start& start = *static_cast<const Start*>(arg);
  // Named before the job runs, so debuggers and profilers show it throughout.
  pthread_setname_np(pthread_self(), kWorkerThreadName);
  start.body(start.context);
  return nullptr;
}

}  // namespace

bool run_on_worker_thread(void (*body)(void*), void* context) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool started = false;
  if (pthread_attr_setstacksize(&attr, kWorkerStackBytes) == 0) {
    // Start lives in this frame; the join below keeps it alive until the worker has finished with
    // it.
    Start start{body, context};
    pthread_t thread;
    if (pthread_create(&thread, &attr, worker_main, &start) == 0) {
      started = true;
      pthread_join(thread, nullptr);
    }
  }
  pthread_attr_destroy(&attr);
  return started;
}

void job_without_result() {
  tonvel_base::internal_fault(
      "internal error: entered unreachable code: the compilation job ran without producing a "
      "result");
}

}  // namespace tonvel_compiler::detail
