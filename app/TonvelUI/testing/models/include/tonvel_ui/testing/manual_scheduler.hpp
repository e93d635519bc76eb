#pragma once
// A scheduler whose time moves only when a test says so. advance() fires
// every due timer in time order (ties in the order they were set), each at
// its own due time, so a repeating timer fires once per period crossed.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "tonvel_ui/models/scheduler.hpp"

namespace tonvel_ui::models {

class ManualScheduler final : public Scheduler {
 public:
  ManualScheduler();
  ~ManualScheduler() override;

  double now() const override { return state_->now; }
  TimerHandle after(double seconds, std::function<void()> action) override;
  TimerHandle every(double seconds, std::function<void()> action) override;

  // Moves time forward by `seconds`, firing what falls due on the way.
  void advance(double seconds);
  // How many timers are set.
  std::size_t pending() const { return state_->entries.size(); }

 private:
  struct Entry {
    double due = 0;
    double period = 0;  // 0 for a single shot
    std::shared_ptr<std::function<void()>> action;
  };
  struct State {
    double now = 0;
    std::uint64_t next_id = 0;
    std::map<std::uint64_t, Entry> entries;
  };
  class Handle;

  TimerHandle add(double seconds, double period, std::function<void()> action);

  std::shared_ptr<State> state_;
};

}  // namespace tonvel_ui::models
