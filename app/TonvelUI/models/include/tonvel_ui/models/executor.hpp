#pragma once
// Where the models run detached work (the test-note analysis, envelopes,
// effect responses, harmonic measurements): a pool of worker threads in the
// application, a queue that a test runs by hand. Work never touches a model
// directly; it hands its result back to the main thread with
// QMetaObject::invokeMethod(context, …, Qt::QueuedConnection), which drops
// the result when the context is gone.

#include <functional>

namespace tonvel_ui::models {

class Executor {
 public:
  virtual ~Executor() = default;
  // Runs `work` some time later, on some thread; never inside this call.
  virtual void post(std::function<void()> work) = 0;
};

}  // namespace tonvel_ui::models
