#pragma once
// Musical positions and tempos as the MIDI writer stores them.

#include <cstdint>

#include "tonvel_ir/time/rational.hpp"

namespace tonvel_interop::midi {

// 960 ticks per quarter note.
inline constexpr std::uint16_t kWriteDivision = 960;
inline constexpr std::int64_t kTicksPerWhole = 4 * kWriteDivision;
// Ticks are kept to what a signed 32-bit player counter holds.
inline constexpr std::uint32_t kMaxTick = 2'147'483'647;
// A Set Tempo event holds 24 bits of microseconds per quarter note.
inline constexpr std::uint32_t kMaxTempoValue = 16'777'215;

// 0 for a position at or before 0 (NaN too), else floor(p × 3840 + 0.5)
// held at kMaxTick.
std::uint32_t tick_of(double whole_notes);

// The same for an exact position, converted to a 64-bit float first.
inline std::uint32_t tick_of(tonvel_ir::time::Rational position) {
  return tick_of(position.to_double());
}

// Microseconds per quarter for a rate of quarter notes per minute (rates
// below 1 count as 1), rounded half away from zero, held in [1, 2^24 - 1].
std::uint32_t tempo_value(double quarters_per_minute);

}  // namespace tonvel_interop::midi
