#pragma once
// A doubling test: whether the time a piece of work takes grows in step with
// its input. The work runs on an input of some size and on one twice as
// large; linear work takes about twice as long there, quadratic work four
// times as long. The two sizes run in turns, several times each, and each
// size's best time counts, so that a moment when a shared machine is busy
// elsewhere does not; while the best times still look worse than linear, the
// turns go on a while longer (a busy spell passes, quadratic work stays
// quadratic however often it runs).
//
//   const auto times = tonvel_testing::time_doubling(1'000'000, make_text, [](const std::string& t) { scan(t); });
//   EXPECT_TRUE(times.grows_linearly()) << times.describe();

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tonvel_testing {

// How many times as long twice the input may take and still count as linear.
inline constexpr double kLinearBound = 3.0;

struct DoublingTimes {
  // The input sizes and the best times in seconds at each.
  std::size_t size = 0;
  double single = 0;
  double twice = 0;

  // Whether twice the input took less than `bound` times as long; the
  // default leaves linear work room for a noisy machine and catches
  // quadratic work.
  bool grows_linearly(double bound = kLinearBound) const { return twice < bound * single; }
  // "1000000 bytes: 12.345 ms; 2000000 bytes: 25.012 ms (2.03 times)".
  std::string describe() const;
};

// `piece` repeated until the text holds at least `bytes` bytes: the inputs
// of a doubling test are usually one shape over and over.
std::string repeated_to(std::string_view piece, std::size_t bytes);

// Times `work` on `make(size)` and on `make(2 * size)`, in turns, each the
// best of `runs` runs, or of up to four times as many while the ratio is not
// below `kLinearBound`. The inputs are made before the clock starts.
DoublingTimes time_doubling(std::size_t size, const std::function<std::string(std::size_t)>& make,
                            const std::function<void(const std::string&)>& work, int runs = 5);

}  // namespace tonvel_testing
