#pragma once
// The one clock and timer facility of the models. Every timed rule (compile
// and preview debounces, the playback ticker, meter falls) goes through a
// Scheduler, so tests drive time by hand with ManualScheduler and the
// application uses QtScheduler (QTimer on the event loop, steady clock).
//
// A timer lives as long as its Timer handle: destroying the handle cancels
// it, so a model that replaces or drops its handle never sees a stale shot.
// Callbacks run on the thread that owns the scheduler (the main thread).

#include <functional>
#include <memory>

namespace tonvel_ui::models {

class Timer {
 public:
  virtual ~Timer() = default;
};

using TimerHandle = std::unique_ptr<Timer>;

class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Seconds on a monotonic clock; only differences mean anything.
  virtual double now() const = 0;
  // Runs `action` once, `seconds` from now.
  virtual TimerHandle after(double seconds, std::function<void()> action) = 0;
  // Runs `action` every `seconds` until the handle is dropped.
  virtual TimerHandle every(double seconds, std::function<void()> action) = 0;
};

}  // namespace tonvel_ui::models
