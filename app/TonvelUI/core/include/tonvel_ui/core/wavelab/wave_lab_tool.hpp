#pragma once
// The wave lab's twelve tools in the order its list shows them, each with its
// stored name (also its identity), its title, its symbol and whether the
// source bar offers the source controls for it; and the refresh period the
// workspace hands to its live displays.

#include <array>
#include <cstdint>
#include <string_view>

namespace tonvel_ui::core {

enum class WaveLabTool {
  scope,
  spectrum,
  spectrogram,
  waterfall,
  vector,
  harmonics,
  envelope,
  filter,
  editor,
  graph,
  loudness,
  spatial,
};

struct WaveLabToolRow {
  WaveLabTool tool;
  std::string_view raw;
  std::string_view title;
  std::string_view symbol;
  bool shows_source = false;
};

inline constexpr std::array<WaveLabToolRow, 12> kWaveLabTools{{
    {WaveLabTool::scope, "scope", "Oscilloscope", "waveform.path", true},
    {WaveLabTool::spectrum, "spectrum", "Spectrum", "chart.bar.xaxis", true},
    {WaveLabTool::spectrogram, "spectrogram", "Spectrogram", "square.grid.3x3.fill", true},
    {WaveLabTool::waterfall, "waterfall", "Waterfall 3D", "cube.transparent", true},
    {WaveLabTool::vector, "vector", "Vectorscope", "scope", true},
    {WaveLabTool::harmonics, "harmonics", "Harmonic Lab", "chart.bar.fill", true},
    {WaveLabTool::envelope, "envelope", "Envelope Lab", "waveform.path.ecg", false},
    {WaveLabTool::filter, "filter", "Filter Lab", "line.diagonal.arrow", false},
    {WaveLabTool::editor, "editor", "Wave Editor", "scissors", true},
    {WaveLabTool::graph, "graph", "DSP Graph", "point.3.connected.trianglepath.dotted", false},
    {WaveLabTool::loudness, "loudness", "Loudness", "speaker.wave.3", false},
    {WaveLabTool::spatial, "spatial", "Spatial Lab", "dot.radiowaves.left.and.right", false},
}};

// The rows stand in the order of the enumeration, which indexes them.
constexpr bool wave_lab_tools_in_order() {
  for (std::size_t i = 0; i < kWaveLabTools.size(); ++i)
    if (static_cast<std::size_t>(kWaveLabTools[i].tool) != i) return false;
  return true;
}
static_assert(wave_lab_tools_in_order());

const WaveLabToolRow& wave_lab_tool_row(WaveLabTool tool);

// The tool a stored name selects: a name of no tool selects the spectrum
// (the stored text itself stays until the user picks a tool).
WaveLabTool wave_lab_tool_from_raw(std::string_view raw);

// The refresh rates the source bar offers, frames per second; the first is
// the default, the last the energy-saving one.
inline constexpr std::array<std::int64_t, 3> kWaveLabRates{60, 30, 15};
// Reduce Motion keeps the live displays at most this fast.
inline constexpr std::int64_t kReducedMotionRate = 15;

// Seconds between redraws of the live displays: 1 / the stored rate, the
// rate raised to at least 1 and, under Reduce Motion, lowered to at most 15.
double wave_lab_refresh_period(std::int64_t stored_rate, bool reduce_motion);

}  // namespace tonvel_ui::core
