#pragma once
// Reading the strip meters of an engine. The library tells how many strips
// there are and fills the caller's records only when they all fit, so the
// reading starts with room for a typical program and asks again with the
// count it was told.

#include <cstddef>
#include <functional>
#include <vector>

#include "tonvel_bridge/engine_records.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_bridge::meters_detail {

// Records of the first attempt: enough for a typical program's strips.
inline constexpr std::size_t kFirstCapacity = 64;

// `fill(records, capacity)` is tonvel_engine_meters on one engine: it
// returns the strip count and fills the records only when that count fits.
// When the count outgrew the second attempt too (a program with more strips
// was loaded between the calls), one more attempt is made with the new
// count; when that also falls short, the tick has no readings rather than
// unfilled records passed off as silent tracks.
std::vector<MeterReading> read_meters(const std::function<std::size_t(TonvelMeter*, std::size_t)>& fill);

}  // namespace tonvel_bridge::meters_detail
