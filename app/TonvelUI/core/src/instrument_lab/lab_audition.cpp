/*
 * Clamps the analysis pitch to [low, high − 12], or to low when the range spans under twelve
 * steps.
 */
#include "tonvel_ui/core/instrument_lab/lab_audition.hpp"

#include <algorithm>

namespace tonvel_ui::core {

std::int64_t scale_base(const NoteRange& range, std::int64_t analysis_pitch) {
  return std::min(std::max(range.low, range.high - 12), std::max(analysis_pitch, range.low));
}

}  // namespace tonvel_ui::core
