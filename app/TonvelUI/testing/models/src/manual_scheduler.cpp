#include "tonvel_ui/testing/manual_scheduler.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tonvel_ui::models {

class ManualScheduler::Handle final : public Timer {
 public:
  Handle(std::weak_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
  ~Handle() override {
    if (auto s = state_.lock()) s->entries.erase(id_);
  }

 private:
  std::weak_ptr<State> state_;
  std::uint64_t id_;
};

ManualScheduler::ManualScheduler() : state_(std::make_shared<State>()) {}
ManualScheduler::~ManualScheduler() = default;

TimerHandle ManualScheduler::add(double seconds, double period, std::function<void()> action) {
  const double delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
  const std::uint64_t id = state_->next_id++;
  state_->entries.emplace(id, Entry{state_->now + delay, period,
                                    std::make_shared<std::function<void()>>(std::move(action))});
  return std::make_unique<Handle>(state_, id);
}

TimerHandle ManualScheduler::after(double seconds, std::function<void()> action) {
  return add(seconds, 0, std::move(action));
}

TimerHandle ManualScheduler::every(double seconds, std::function<void()> action) {
  // A period of zero would fire forever within one advance.
  const double period = std::isfinite(seconds) && seconds > 0 ? seconds : 1e-3;
  return add(seconds, period, std::move(action));
}

void ManualScheduler::advance(double seconds) {
  const double target = state_->now + (std::isfinite(seconds) && seconds > 0 ? seconds : 0.0);
  for (;;) {
    // The earliest due entry; the lower id wins a tie.
    std::uint64_t id = 0;
    double due = std::numeric_limits<double>::infinity();
    for (const auto& [key, entry] : state_->entries) {
      if (entry.due < due) {
        due = entry.due;
        id = key;
      }
    }
    // A tiny tolerance so that 0.28 s made of 28 steps of 0.01 s still fires.
    if (!(due <= target + 1e-9)) break;
    state_->now = std::max(state_->now, due);
    Entry& entry = state_->entries.at(id);
    auto action = entry.action;
    if (entry.period > 0) {
      entry.due += entry.period;
    } else {
      state_->entries.erase(id);
    }
    (*action)();
  }
  // A timer fired within the tolerance may have set the clock a hair past
  // the target; time never goes back, or what it started would end before it.
  state_->now = std::max(state_->now, target);
}

}  // namespace tonvel_ui::models
