#pragma once
// The application's scheduler: QTimer on the calling thread's event loop
// (precise timers, so a 0.01 s debounce is not rounded up to coarse ticks;
// QTimer also fires inside menu and modal loops) and the steady clock.

#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class QtScheduler final : public Scheduler {
 public:
  double now() const override;
  TimerHandle after(double seconds, std::function<void()> action) override;
  TimerHandle every(double seconds, std::function<void()> action) override;
};

}  // namespace tonvel_ui::models
