#pragma once
// A description of a note's amplitude envelope from its block peak envelope:
// peak, 10%-90% attack, sustain level, decay time and the release time to
// -60 dB.

#include <cstddef>
#include <optional>
#include <span>

namespace tonvel_dsp::analysis::measure {

struct EnvelopeMeasure {
  float peak;          // linear
  float peak_time;     // seconds
  float attack_time;   // seconds from 10% to 90% of the peak
  float sustain_level; // linear
  float decay_time;    // seconds from the peak to 90% of the way down to sustain
  // Seconds to fall 60 dB below sustain after the release (measured, or three
  // times the 20 dB time); absent when the buffer ends first or the note was
  // released after the buffer's end.
  std::optional<float> release_t60;
};

// block: samples per envelope point (0 counts as 1); rate in Hz; release_start
// in seconds (>= 0). Absent for an empty or silent buffer.
std::optional<EnvelopeMeasure> measure_envelope(std::span<const float> samples, size_t block,
                                                float rate, float release_start);

}  // namespace tonvel_dsp::analysis::measure
