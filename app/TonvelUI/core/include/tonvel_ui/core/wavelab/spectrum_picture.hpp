#pragma once
// The spectrum tool's plot and read-outs: the level lines and frequency
// guides, the averaged curve (one point per pixel column, the strongest bin
// it covers, so narrow peaks survive at any zoom) filled down to the floor,
// the hold curve, and the strongest peaks marked and named as notes.

#include <string>
#include <vector>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/wavelab/lab_readout.hpp"
#include "tonvel_ui/core/wavelab/spectrum_tick.hpp"

namespace tonvel_ui::core {

// The levels that get a guide: from 0 dB down to the floor, every 20 dB
// when the floor is at or below -120 dB, else every 10; none for a floor
// above 0 dB.
std::vector<double> spectrum_level_lines(double floor_db);

// The plot on a canvas of width × height points.
tonvel_design::core::DisplayList spectrum_display(const SpectrumFrame& frame, const SpectrumSettings& settings,
                                                  double width, double height,
                                                  tonvel_design::core::Appearance appearance);

// "Peak 1" … "Peak 4": "440.0 Hz · -6.0 dBFS · A4".
std::vector<LabReadout> spectrum_readouts(const SpectrumFrame& frame);

// "4096-point FFT · Hann · 48000 Hz · bin 11.72 Hz · main lobe 46.9 Hz ·
// dBFS, sine-calibrated".
std::string spectrum_analysis_line(const SpectrumFrame& frame, const SpectrumSettings& settings);

// "strongest peak 440.0 Hz at -6.0 dBFS", or "no peak above the floor".
std::string spectrum_accessible_value(const SpectrumFrame& frame);

// The averaging slider as assistive technologies read it: the amount in
// whole per cent, "95 percent".
std::string spectrum_averaging_spoken(double averaging);

}  // namespace tonvel_ui::core
