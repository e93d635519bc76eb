#pragma once
// The wave editor's waveform: the selection band, one lane per channel with
// its centre line, and the samples drawn at the zoom of the view: a line
// through every sample (with a dot on each when a sample is wider than four
// points), or one stroke per point of width from the smallest to the
// largest sample it covers, read from the peaks from 512 frames per point
// on; a mark at the top of the lane wherever full scale is reached.

#include <optional>
#include <span>
#include <vector>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/wavelab/wave_edit.hpp"
#include "tonvel_ui/core/wavelab/wave_peaks.hpp"
#include "tonvel_ui/core/wavelab/wave_viewport.hpp"

namespace tonvel_ui::core {

// From this many frames per point the columns read the peaks.
inline constexpr double kPeaksFromFramesPerPoint = 512;

struct WaveEditorPicture {
  // The edited channels, left first.
  const WaveChannels* channels = nullptr;
  // One per channel, or none.
  const std::vector<WavePeaks>* peaks = nullptr;
  WaveViewport view;
  std::optional<FrameRange> selection;
};

tonvel_design::core::DisplayList wave_editor_display(const WaveEditorPicture& picture, double width, double height,
                                                     tonvel_design::core::Appearance appearance);

}  // namespace tonvel_ui::core
