#pragma once
// A document model brought to play for the meter benchmarks, and the engine
// readings they alternate: loud and quiet in turn, so that levels both rise
// and fall.

#include <QCoreApplication>
#include <cstdint>
#include <utility>
#include <vector>

#include "tonvel_ui/models/transport.hpp"

namespace tonvel_bench {

namespace tm = tonvel_ui::models;

// Plays, letting the compile and the load answer on the next turns of the
// event loop; whether the transport plays.
inline bool start_playing(tm::Transport& transport) {
  bool started = false;
  transport.play([&] { started = true; });
  for (int i = 0; i < 100 && !started; ++i) QCoreApplication::processEvents();
  return started && transport.is_playing();
}

// Readings of the master and tracks 1 … strips − 1, loud then quiet.
inline std::pair<std::vector<tm::MeterReading>, std::vector<tm::MeterReading>> loud_and_quiet(std::uint32_t strips) {
  std::vector<tm::MeterReading> loud;
  std::vector<tm::MeterReading> quiet;
  loud.push_back({tm::StripID::master(), 0.9f, 0.8f, 0.5f, 0.4f});
  quiet.push_back({tm::StripID::master(), 0.1f, 0.1f, 0.05f, 0.05f});
  for (std::uint32_t id = 1; id < strips; ++id) {
    const float level = static_cast<float>(id) / static_cast<float>(strips);
    loud.push_back({tm::StripID{tm::StripKind::track, id}, level, level, level / 2, level / 2});
    quiet.push_back({tm::StripID{tm::StripKind::track, id}, level / 8, level / 8, level / 16, level / 16});
  }
  return {std::move(loud), std::move(quiet)};
}

}  // namespace tonvel_bench
