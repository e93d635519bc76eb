#pragma once
// The fixed numbers of the instrument lab's refresh and live audition.

#include <array>
#include <cstdint>

#include "tonvel_ui/core/instrument_lab/engine_browser.hpp"

namespace tonvel_ui::core {

// A change of the draft is compiled after this pause, restarted by every
// further change.
inline constexpr double kLabRefreshDelaySec = 0.22;
// The test note's pitch and the velocity of every live note, at the start.
inline constexpr std::int64_t kDefaultAnalysisPitch = 60;
inline constexpr double kDefaultLabVelocity = 0.8;
// Live notes go to the probe's only track.
inline constexpr std::uint32_t kLiveTrack = 0;

// "Play Scale": one octave of the major scale, each note held 0.26 s and
// followed by 0.04 s of silence.
inline constexpr std::array<int, 8> kScaleSteps = {0, 2, 4, 5, 7, 9, 11, 12};
inline constexpr double kScaleNoteSec = 0.26;
inline constexpr double kScaleGapSec = 0.04;

// The scale's first note: the analysis pitch, lowered so that the octave
// above still lies in the range when the range spans one;
// min(max(low, high − 12), max(pitch, low)).
std::int64_t scale_base(const NoteRange& range, std::int64_t analysis_pitch);

}  // namespace tonvel_ui::core
