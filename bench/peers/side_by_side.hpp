#pragma once
// Times of one piece of work done by Tonvel and by its peers, side by side
// in one benchmark: every iteration runs every side once, in turn, so a
// load on the shared machine weighs on all of them alike. Each side's
// figure is the median of its runs, which a run stretched by the scheduler
// handing the processor to another program does not move, where the mean
// would follow it. Side 0 is Tonvel's.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tonvel_bench {

class SideBySide {
 public:
  enum class Clock {
    // Wall time from the steady clock: cheap enough to read around a
    // transform of a few microseconds.
    kWall,
    // The thread's processor time: a system call to read, for runs of
    // milliseconds, which it measures without the time spent waiting for
    // the processor on a busy machine.
    kThreadCpu,
  };

  // Names of the sides as the counters show them, Tonvel's first.
  explicit SideBySide(std::vector<std::string> names, Clock clock = Clock::kWall)
      : names_(std::move(names)), samples_(names_.size()), clock_(clock) {}

  // Runs `work` as side `side`, records its time and returns it in seconds.
  template <class Work>
  double time(size_t side, Work&& work) {
    const double start = now();
    work();
    const double s = now() - start;
    samples_[side].push_back(s);
    return s;
  }

  // The median time of a side's runs so far, in seconds.
  double median(size_t side) const {
    std::vector<double> s = samples_[side];
    if (s.empty()) return 0;
    const auto middle = s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2);
    std::nth_element(s.begin(), middle, s.end());
    return *middle;
  }

  // Tonvel's time over a peer's for the same work: above 1, Tonvel is
  // slower.
  double ratio(size_t peer) const { return median(0) / median(peer); }

  // Per side, the median time as `<name>_<unit>` (`scale` units to the
  // second); per peer, `ratio_<name>`.
  void add_counters(benchmark::State& state, double scale, const std::string& unit) const {
    for (size_t side = 0; side < names_.size(); ++side) {
      state.counters[names_[side] + "_" + unit] = median(side) * scale;
      if (side > 0) state.counters["ratio_" + names_[side]] = ratio(side);
    }
  }

 private:
  double now() const {
    if (clock_ == Clock::kWall) {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }

  std::vector<std::string> names_;
  std::vector<std::vector<double>> samples_;
  Clock clock_;
};

}  // namespace tonvel_bench
