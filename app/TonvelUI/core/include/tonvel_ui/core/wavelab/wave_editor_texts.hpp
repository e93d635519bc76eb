#pragma once
// The wave editor's limits, the values its controls offer, and the texts it
// shows: the info bar, the edit list rows, the waveform's accessible value
// and the messages of loading and exporting.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/wavelab/wave_edit.hpp"
#include "tonvel_ui/core/wavelab/wave_viewport.hpp"

namespace tonvel_ui::core {

// Thirty minutes at 48 kHz, whatever the signal's own rate: the source and
// its edited copy of two channels at this length take about 1.4 GB.
inline constexpr std::int64_t kWaveEditorMaxFrames = 86'400'000;
inline constexpr std::int64_t kWaveEditorMaxChannels = 2;

// The steppers: the next gain edit's level and normalise's target peak.
inline constexpr double kWaveEditorGainDefault = -6;
inline constexpr double kWaveEditorGainMin = -60;
inline constexpr double kWaveEditorGainMax = 24;
inline constexpr double kWaveEditorNormalizeDefault = -1;
inline constexpr double kWaveEditorNormalizeMin = -24;
inline constexpr double kWaveEditorNormalizeMax = 0;
inline constexpr double kWaveEditorDbStep = 0.5;
// Export depths: 16 and 24-bit integers, or 0 for 32-bit float.
inline constexpr std::array<std::int64_t, 3> kWaveEditorDepths{16, 24, 0};
inline constexpr std::int64_t kWaveEditorDepthDefault = 24;
inline constexpr std::string_view kWaveEditorExportName = "edited.wav";

namespace wave_editor_text {
inline constexpr std::string_view kTooLong =
    "The file is longer than 30 minutes at 48 kHz; the editor does not load it.";
inline constexpr std::string_view kFlacFloat = "FLAC stores 16 or 24-bit integers; choose another depth.";
inline constexpr std::string_view kOutOfMemory = "There is not enough memory to load this signal.";
inline constexpr std::string_view kNoSelection = "No selection: operations apply to the whole file";
}  // namespace wave_editor_text

// The frames an edit button acts on: the selection, else the whole signal.
FrameRange wave_edit_target(const std::optional<FrameRange>& selection, std::int64_t frames);

// "48000 frames · 0:01.000 · 48000 Hz · 2 ch".
std::string wave_signal_facts(std::int64_t frames, double sample_rate, std::int64_t channels);

// "Selection 100 – 580 (10.0 ms)".
std::string wave_selection_text(const FrameRange& selection, double sample_rate);

// "4.0 points per sample" below one frame per point, else "100.0 samples
// per point".
std::string wave_zoom_text(double frames_per_point);

// "1. Fade in · 48000 frames" for the first edit.
std::string wave_edit_row(std::size_t index, const WaveEdit& edit);

// "48000 frames, 2 edits, selection of 480 frames" (or "no selection").
std::string wave_editor_accessible_value(std::int64_t frames, std::size_t edits,
                                         const std::optional<FrameRange>& selection);

// An export of 32-bit float to a FLAC file (the extension in any case) is
// refused: FLAC holds integers only.
bool wave_export_refused(std::string_view file_name, std::int64_t depth);

// "Exported edited.wav: 48000 frames", with ", 12 samples clipped at full
// scale" when any were.
std::string wave_export_message(std::string_view file_name, std::int64_t frames, std::int64_t clipped);

}  // namespace tonvel_ui::core
