/*
 * Times one piece of work on an input of some size and on one twice as large, keeping the fastest
 * of several runs of each, so a test can judge from the ratio whether the cost grows linearly.
 */
#include "tonvel_testing/doubling.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace tonvel_testing {

namespace {

// Times one call of the work on the steady clock, in seconds.
double seconds(const std::string& input, const std::function<void(const std::string&)>& work) {
  const auto start = std::chrono::steady_clock::now();
  work(input);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

}  // namespace

std::string DoublingTimes::describe() const {
  return fmt::format("{} bytes: {:.3f} ms; {} bytes: {:.3f} ms ({:.2f} times)", size, single * 1e3, 2 * size,
                     twice * 1e3, single > 0 ? twice / single : 0.0);
}

std::string repeated_to(std::string_view piece, std::size_t bytes) {
  std::string text;
  // An empty piece would never reach the length, so the text stays empty.
  if (piece.empty()) return text;
  // Whole pieces are appended until the length is reached, overshooting by less than one piece,
  // which the reserve covers: ("ab", 5) gives "ababab".
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

DoublingTimes time_doubling(std::size_t size, const std::function<std::string(std::size_t)>& make,
                            const std::function<void(const std::string&)>& work, int runs) {
  DoublingTimes times;
  times.size = size;
  const std::string single = make(size);
  const std::string twice = make(2 * size);
  // Starting at infinity lets the first measurement win each minimum.
  times.single = std::numeric_limits<double>::infinity();
  times.twice = std::numeric_limits<double>::infinity();
  const int least = std::max(runs, 1);
  // There are at least `runs` runs (one when `runs` is below 1), and up to four times as many
  // while the times do not look linear: with runs 2 and quadratic work, all 8 runs happen.
  for (int run = 0; run < 4 * least; ++run) {
    if (run >= least && times.grows_linearly()) break;
    times.single = std::min(times.single, seconds(single, work));
    times.twice = std::min(times.twice, seconds(twice, work));
  }
  return times;
}

}  // namespace tonvel_testing
