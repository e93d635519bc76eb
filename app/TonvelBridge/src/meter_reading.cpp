#include "meter_reading.hpp"

#include <algorithm>
#include <array>

namespace tonvel_bridge::meters_detail {

namespace {

std::vector<MeterReading> readings(const TonvelMeter* records, std::size_t count) {
  std::vector<MeterReading> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(meter_reading(records[i]));
  return out;
}

}  // namespace

std::vector<MeterReading> read_meters(const std::function<std::size_t(TonvelMeter*, std::size_t)>& fill) {
  std::array<TonvelMeter, kFirstCapacity> first{};
  const std::size_t n = fill(first.data(), first.size());
  if (n <= first.size()) return readings(first.data(), n);

  // Two attempts with the count just told: the first for a larger program,
  // the second in case it grew again in between.
  std::size_t capacity = n;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::vector<TonvelMeter> records(capacity, TonvelMeter{});
    const std::size_t m = fill(records.data(), records.size());
    if (m <= capacity) return readings(records.data(), m);
    capacity = m;
  }
  return {};
}

}  // namespace tonvel_bridge::meters_detail
