#pragma once
// A measured note envelope beside the envelope an instrument's parameters
// promise: the theoretical ADSR, and the plot of the measured curve with the
// note-off instant and the ideal linear ADSR dashed over it. Time zero is the
// first sample of the measured buffer; level 1 of the ideal curve is the
// measured peak.

#include <optional>
#include <string>

#include "tonvel_bridge/lab.hpp"
#include "tonvel_design/core/display_list.hpp"

namespace tonvel_ui::core {

struct ADSRSpec {
  // Seconds of the linear rise from 0 to 1.
  double attack = 0;
  // Seconds of the linear fall from 1 to the sustain level.
  double decay = 0;
  // A fraction of the peak.
  double sustain = 0;
  // Seconds from the note-off level down to 0.
  double release = 0;

  bool operator==(const ADSRSpec&) const = default;
};

// The ideal level `t` seconds into a note released at `gate_off` seconds.
// An attack of 0 starts at the top of the decay (or at the sustain level
// without one); a release of 0 drops to 0 right after note-off; a note-off
// during the attack releases from the level reached.
double adsr_level(const ADSRSpec& spec, double t, double gate_off);

// The plot on a canvas of width × height points: frame, level and time
// guides, the dashed note-off marker with its label (left unclipped, so a
// late note-off shows right of the plot), then, clipped to the plot, the
// filled measured curve, its line and the dashed ideal curve.
tonvel_design::core::DisplayList envelope_plot_display(const tonvel_bridge::EnvelopeMeasurement& measurement,
                                                       double gate_off, const std::optional<ADSRSpec>& theory,
                                                       double width, double height,
                                                       tonvel_design::core::Appearance appearance);

// What assistive technologies read: "attack 12 milliseconds, release not
// measured".
std::string envelope_plot_value(const tonvel_bridge::EnvelopeMeasurement& measurement);

}  // namespace tonvel_ui::core
