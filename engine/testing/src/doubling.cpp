#include "tonvel_testing/doubling.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace tonvel_testing {

namespace {

double best_seconds(const std::string& input, const std::function<void(const std::string&)>& work, int runs) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < std::max(runs, 1); ++i) {
    const auto start = std::chrono::steady_clock::now();
    work(input);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

std::string DoublingTimes::describe() const {
  return fmt::format("{} bytes: {:.3f} ms; {} bytes: {:.3f} ms ({:.2f} times)", size, single * 1e3, 2 * size,
                     twice * 1e3, single > 0 ? twice / single : 0.0);
}

std::string repeated_to(std::string_view piece, std::size_t bytes) {
  std::string text;
  if (piece.empty()) return text;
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
  times.single = best_seconds(single, work, runs);
  times.twice = best_seconds(twice, work, runs);
  return times;
}

}  // namespace tonvel_testing
